// Drawer: the one drawing interface. Both OpenGL drawers implement it; all calls on the main thread
// with the GL context current. Coordinates are drawing-area units, origin top-left, y down; angles in
// radians, positive clockwise; colours are multiplied by alpha before they reach OpenGL.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/drawing/FontAtlas.h"
#include "Orbwell/drawing/TextLayout.h"
#include "Orbwell/drawing/TextureAtlas.h"
#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class AppSettings;

class Drawer {
public:
  // The public part of every registered image.
  struct Image {
    TwoFloats size;             // pixels (drawing-area units at scale 1)
    TwoFloats texturePosition;  // texture coordinates of the top-left corner
    TwoFloats textureSize;      // extent in texture coordinates
  };

  enum GraphicsCapabilities { Shaders = 0, FrameBuffer = 1, VertexArrayObjects = 2 };

  // A blend mode registered by id; not owned by the drawer.
  class CustomBlendMode {
  public:
    virtual ~CustomBlendMode() {}
    virtual void apply() = 0;
  };

  virtual ~Drawer() {}

  // Pixel buffers passed to the load operations are width x height x 4 bytes, RGBA, premultiplied,
  // top row first; the drawer takes ownership and frees them with delete[] on every path.

  // 1. Stores the window size, fits the drawing area, sets up projection, blending, the off-screen
  //    target and "-default-line-". Once, with the GL context current.
  virtual void initialise(int windowWidth, int windowHeight, const AppSettings& settings) = 0;
  // 2. Accepted and ignored: fonts are always built by FreetypeFontAtlas::creator.
  virtual void setFontRenderer(FontAtlas::Creator& creator) = 0;
  // 3. One texture from the buffer, registered under the name (the first registration wins).
  virtual void loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) = 0;
  // 4. One texture from the buffer; every AtlasImage of the atlas registered as an image on it.
  virtual void loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) = 0;
  // 5. Deletes the image's texture and forgets every image on that texture.
  virtual void releaseImage(const std::wstring& name) = 0;
  // 6. Compiles and links a program; false when shaders are unsupported or no program was made.
  virtual bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                          const std::wstring& name) = 0;
  // 7. Remembers the location of a float uniform of the current shader.
  virtual void registerShaderParam(const std::wstring& name) = 0;
  // 8. Deletes the program and forgets it.
  virtual void releaseShader(const std::wstring& name) = 0;
  // 9. Finds the font file by face name, renders its glyph atlas at the size, registers the font.
  virtual void loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) = 0;
  // 10. Releases the font's glyph images, each with its whole texture (so every atlas texture made
  //     for the font goes, from its first glyph's on), and forgets the font.
  virtual void releaseFont(const std::wstring& name) = 0;
  // 11. Clears colour and depth of the whole window; resets the current transform.
  virtual void beginDrawing() = 0;
  // 12. Ends a frame.
  virtual void endDrawing() = 0;
  // 13. The whole window as RGB bytes, bottom row first, no row padding.
  virtual void getScreenPixels(std::vector<unsigned char>& pixels) = 0;
  // 14. Makes a registered shader current; "" selects the default path.
  virtual void useShader(const std::wstring& name) = 0;
  // 15. Sets a registered float uniform of the current shader.
  virtual void setShaderParam(const std::wstring& name, float value) = 0;
  // 16. 0 alpha blending, 1 additive, other ids a registered CustomBlendMode.
  virtual void setBlendMode(int mode) = 0;
  // 17. The first registration of an id wins.
  virtual void registerCustomBlendMode(int id, CustomBlendMode* mode) = 0;
  // 18. The named image with its top-left corner at the position.
  virtual void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                         const ThreeFloats& colour, float alpha) = 0;
  // 19. As drawImage, turned by the angle about the pivot (in the image's own pixels).
  virtual void drawRotImage(const std::wstring& name, const TwoFloats& position, float angle,
                            const TwoFloats& pivot, const TwoFloats& scale, const ThreeFloats& colour,
                            float alpha) = 0;
  // 20. A rectangle of the image given as fractions of it.
  virtual void drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                            const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                            float alpha) = 0;
  // 21. A rectangle filled with the image's texture under explicit, repeating texture coordinates.
  virtual void drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                              const TwoFloats& textureOffset, const TwoFloats& textureSize,
                              const ThreeFloats& colour, float alpha) = 0;
  // 22. Lays the text out in the drawer's scratch layout and draws its glyphs.
  virtual void drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position,
                        float lineWidth, TextLayout::Justification justification, float size,
                        const ThreeFloats& colour, float alpha) = 0;
  // 23. As 22 with a caller-owned layout used as a cache: laid out only when empty.
  virtual void drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout,
                        const TwoFloats& position, float lineWidth, TextLayout::Justification justification,
                        float size, const ThreeFloats& colour, float alpha) = 0;
  // 24. A textured band from start to end ("-default-line-" when the image is not registered).
  virtual void drawLine(const std::wstring& image, const TwoFloats& start, const TwoFloats& end,
                        const ThreeFloats& colour, float alpha) = 0;
  // 25. A textured band along a polyline with per-point half-width, colour and alpha; nothing with
  //     fewer than four points. Uses the shortest of the four vectors' lengths.
  virtual void drawConnectedLine(const std::wstring& image, const std::vector<TwoFloats>& points,
                                 const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                                 const std::vector<float>& alphas) = 0;
  // 26. An untextured rectangle in one colour.
  virtual void fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour,
                        float alpha) = 0;
  // 27. An untextured rectangle shaded from top to bottom.
  virtual void fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                            const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) = 0;
  // 28-30. Multiply onto the current transform until the next beginDrawing (or, in GLESDrawer,
  //        startFrameBufferDrawing).
  virtual void translate(const TwoFloats& offset) = 0;
  virtual void scale(const TwoFloats& factors) = 0;
  virtual void rotate(float angle, const TwoFloats& pivot) = 0;
  // 31. Restricts drawing to a rectangle of the drawing area with its own coordinates.
  virtual void setViewport(const TwoFloats& position, const TwoFloats& size) = 0;
  // 32. Restores the viewport and projection of initialise.
  virtual void resetViewport() = 0;
  // 33. Redirects drawing into "-frame-buffer-image-". GLESDrawer also resets the current transform;
  //     GLImmediateDrawer keeps it.
  virtual void startFrameBufferDrawing() = 0;
  // 34. Returns drawing to the window and calls resetViewport.
  virtual void endFrameBufferDrawing() = 0;
  // 35. "-frame-buffer-image-".
  virtual std::wstring getFrameBufferImage() const = 0;
  // 36. Whether the drawer supports the capability; logs the answer.
  virtual bool canSupport(GraphicsCapabilities capability) const = 0;
  // 37. The drawing area's size after initialise.
  virtual const TwoFloats& getDrawingAreaSize() const = 0;
  // 38. The window size in pixels given to initialise.
  virtual const TwoFloats& getWindowSize() const = 0;
  // 39. The named image's record, or null.
  virtual const Image* getInternalImageData(const std::wstring& name) const = 0;
};
