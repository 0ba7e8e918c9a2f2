// GLImmediateDrawer: the Drawer on fixed-function OpenGL (immediate-mode quads, EXT frame buffers).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/DrawingArea.h"
#include "Orbwell/drawing/FontRegistry.h"
#include "Orbwell/drawing/ImageRegistry.h"

struct GLExtensions;

class GLImmediateDrawer : public Drawer, public TextLayout::MissingGlyphCallback {
public:
  // OpenGL names are held as unsigned int (GLuint) and int (GLint), so this header needs no GL header.
  struct ImmediateImage : public Drawer::Image {
    unsigned int texture = 0;  // several images share one texture when they come from one atlas
  };
  struct ShaderInternal {
    unsigned int program = 0;
    int baseLocation = -1;                // the sampler uniform "base"; -1 when there is none
    std::map<std::wstring, int> params;   // float uniforms by name
  };
  using FontInternal = FontRegistry::Font;

  // The compiled-in line image (an 8 x 8 white PNG, soft at the left and right edges).
  static const unsigned char* line_png;

  // No OpenGL call: a 1280 x 720 area until initialise.
  GLImmediateDrawer();
  // Frees the records; deletes no OpenGL object (the context goes with the window).
  ~GLImmediateDrawer() override;
  GLImmediateDrawer(const GLImmediateDrawer&) = delete;
  GLImmediateDrawer& operator=(const GLImmediateDrawer&) = delete;

  void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override;
  void setFontRenderer(FontAtlas::Creator& creator) override;
  void loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) override;
  void loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) override;
  void releaseImage(const std::wstring& name) override;
  bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                  const std::wstring& name) override;
  void registerShaderParam(const std::wstring& name) override;
  // Releasing the current shader makes the default path ("") current again.
  void releaseShader(const std::wstring& name) override;
  // A name already registered keeps its first font (the second load is logged and dropped).
  void loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) override;
  void releaseFont(const std::wstring& name) override;
  void beginDrawing() override;
  void endDrawing() override;
  void getScreenPixels(std::vector<unsigned char>& pixels) override;
  void useShader(const std::wstring& name) override;
  void setShaderParam(const std::wstring& name, float value) override;
  void setBlendMode(int mode) override;
  void registerCustomBlendMode(int id, CustomBlendMode* mode) override;
  void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                 const ThreeFloats& colour, float alpha) override;
  void drawRotImage(const std::wstring& name, const TwoFloats& position, float angle, const TwoFloats& pivot,
                    const TwoFloats& scale, const ThreeFloats& colour, float alpha) override;
  void drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                    const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                    float alpha) override;
  // Sets the texture's wrap mode to repeat on its first tiled draw; it keeps that mode afterwards.
  void drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                      const TwoFloats& textureOffset, const TwoFloats& textureSize, const ThreeFloats& colour,
                      float alpha) override;
  void drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position, float lineWidth,
                TextLayout::Justification justification, float size, const ThreeFloats& colour,
                float alpha) override;
  void drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout,
                const TwoFloats& position, float lineWidth, TextLayout::Justification justification, float size,
                const ThreeFloats& colour, float alpha) override;
  // A band 8 units wide; a zero-length line draws nothing.
  void drawLine(const std::wstring& image, const TwoFloats& start, const TwoFloats& end,
                const ThreeFloats& colour, float alpha) override;
  void drawConnectedLine(const std::wstring& image, const std::vector<TwoFloats>& points,
                         const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                         const std::vector<float>& alphas) override;
  void fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour, float alpha) override;
  void fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                    const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) override;
  void translate(const TwoFloats& offset) override;
  void scale(const TwoFloats& factors) override;
  void rotate(float angle, const TwoFloats& pivot) override;
  void setViewport(const TwoFloats& position, const TwoFloats& size) override;
  void resetViewport() override;
  void startFrameBufferDrawing() override;
  void endFrameBufferDrawing() override;
  std::wstring getFrameBufferImage() const override;
  // Shaders and FrameBuffer as the context offers them (known after initialise); VertexArrayObjects
  // always (this drawer needs none).
  bool canSupport(GraphicsCapabilities capability) const override;
  const TwoFloats& getDrawingAreaSize() const override { return drawingAreaSize; }
  const TwoFloats& getWindowSize() const override { return windowSize; }
  const Image* getInternalImageData(const std::wstring& name) const override;

  // Renders a glyph the font lacks into its atlas texture (or a new one) and registers its image;
  // the metrics' end when the glyph cannot be had.
  std::map<wchar_t, GlyphMetrics>::iterator loadMissingGlyph(wchar_t character,
                                                             std::map<wchar_t, GlyphMetrics>& metrics,
                                                             const std::wstring& fontName) override;

  // The texture name behind a registered image, 0 when none (a test and diagnostics aid).
  unsigned int getTexture(const std::wstring& name) const;
  // The font record, or null.
  const FontInternal* getFont(const std::wstring& name) const;
  // The viewport as fitted by initialise, in window pixels from the bottom left.
  const DrawingArea::Viewport& getViewport() const { return viewport; }

private:
  class FontTextures;

  // The steps of initialise that are this drawer's own.
  void loadEntryPoints();       // the GL entry points, then the texture limits logged
  void makeOffScreenTarget();   // the frame buffer and its image "-frame-buffer-image-"
  void setProjectionAndState(); // the fixed-function projection, shading, texturing and blending

  void bindTexture(unsigned int texture, bool selectUnit);
  void setSampler();
  void setColour(const ThreeFloats& colour, float alpha);
  // Binds the image's texture and draws its quad at the origin of the current transform.
  void drawImageQuad(const ImmediateImage& image, const ThreeFloats& colour, float alpha);
  // Deletes a texture and forgets it as bound or repeating.
  void deleteTexture(unsigned int texture);
  const ImmediateImage* findLineImage(const std::wstring& name) const;
  void loadOrthoProjection(float left, float right, float bottom, float top);

  TwoFloats drawingAreaSize;
  TwoFloats windowSize;
  DrawingArea::Viewport viewport;
  ImageRegistry<ImmediateImage> images;
  std::map<std::wstring, ShaderInternal> shaders;
  FontRegistry fonts;
  TextLayout textLayout;
  unsigned int frameBuffer = 0;
  unsigned int boundTexture = 0;
  std::wstring currentShader;
  FontAtlas::Creator* fontRenderer = nullptr;
  std::map<int, CustomBlendMode*> customBlendModes;
  bool linearFiltering = true;
  int linePngSize = 0;
  std::unique_ptr<GLExtensions> gl;  // entry points beyond OpenGL 1.1; loaded by initialise
  std::set<unsigned int> repeatingTextures;  // textures whose wrap mode drawTiledImage set to repeat
};
