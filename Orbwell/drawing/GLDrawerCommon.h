// GLDrawerCommon: what both OpenGL drawers share: the reserved image names, the capability messages,
// the steps of initialise, loading and releasing that do not depend on how a drawer draws, and the
// drawing operations that are the same in both.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/DrawingArea.h"
#include "Orbwell/drawing/FontAtlas.h"
#include "Orbwell/drawing/FontRegistry.h"
#include "Orbwell/drawing/GLTexture.h"
#include "Orbwell/drawing/ImageRegistry.h"
#include "Orbwell/helper/DebugLogFile.h"

struct GLExtensions;

// The compiled-in 8 x 8 line PNG that both drawers' line_png point at (embedded by the build).
extern const unsigned char orbwell_line_png[];
extern const int orbwell_line_png_size;

struct GLDrawerCommon {
  // The compiled-in line image, which drawLine and drawConnectedLine fall back to.
  static constexpr const wchar_t* lineImage = L"-default-line-";
  // The off-screen target's image, as large as the drawing area.
  static constexpr const wchar_t* frameBufferImage = L"-frame-buffer-image-";

  // "Shaders", "FrameBuffer" or "VertexArrayObjects"; "" for any other value.
  static const char* capabilityName(Drawer::GraphicsCapabilities capability);
  // Logs logPrefix, "canSupport(", the name, "): " and the answer as 1 or 0, and returns the answer;
  // a value outside the three capabilities answers false without a message.
  static bool reportCapability(const wchar_t* logPrefix, Drawer::GraphicsCapabilities capability, bool answer);
  // The image of an atlas entry on a texture made from a width x height atlas, which covers
  // textureExtent of the texture ((1, 1) unless the atlas was padded).
  static Drawer::Image atlasEntryImage(const AtlasImage& entry, int width, int height,
                                       const TwoFloats& textureExtent);
  // An OpenGL string (GL_VENDOR, GL_VERSION, ...) as wide text; empty when the context has none.
  static std::wstring glString(unsigned int name);

  // The set-up steps, in the order initialise takes them. Each needs the drawer's OpenGL context
  // current and starts its messages with logPrefix (the drawer's class name and ": ").

  // Fits the settings' drawing area to the window under their aspect mode and logs the window and
  // area sizes, the GLEW note and the OpenGL implementation.
  static DrawingArea fitAndLog(const wchar_t* logPrefix, int windowWidth, int windowHeight,
                               const AppSettings& settings);
  // Logs GL_MAX_TEXTURE_SIZE and returns it (0 when the context gives none).
  static int logMaxTextureSize(const wchar_t* logPrefix);
  // Makes the font renderer refuse an atlas above the context's largest texture side (at most its
  // default), instead of building one that would not upload; a size of 0 or less changes nothing.
  static void limitFontAtlases(FontAtlas::Creator& renderer, int maxTextureSize);
  // Clears the whole window to opaque black once, then sets the fitted viewport (logged when the
  // area is letterboxed).
  static void setWindowViewport(const wchar_t* logPrefix, int windowWidth, int windowHeight,
                                const DrawingArea& fitted);

  // A frame buffer that draws into a texture, with a depth render buffer.
  struct OffScreenTarget {
    unsigned int frameBuffer = 0;  // 0 without frame-buffer support
    unsigned int texture = 0;      // RGBA8, clamped at the edges, filtered linearly
    bool complete = false;
    Drawer::Image image;           // the whole texture, the size of the drawing area
  };
  // Makes the target as large as the drawing area, each side truncated to whole pixels (only its
  // texture when `gl` has no frame buffers), logs whether the frame buffer is complete, and binds
  // texture 0 and frame buffer 0 again.
  static OffScreenTarget makeOffScreenTarget(const wchar_t* logPrefix, const GLExtensions& gl,
                                             const TwoFloats& drawingAreaSize);
  // Blending for premultiplied colour, (one, one minus source alpha), switched on; depth test off.
  static void setPremultipliedBlending();
  // Unless the drawer already has an image "-default-line-", decodes the PNG (pngSize bytes) and
  // hands its pixels to the drawer's loadSingleImage under that name.
  static void loadLineImage(Drawer& drawer, const unsigned char* png, int pngSize);

  // The shared steps of loading and releasing. Messages start with logPrefix; boundTexture is the
  // drawer's record of the texture it bound last, cleared whenever a step leaves texture 0 bound.

  // loadSingleImage up to the texture: logs "Loading single image: " and the name; refuses a null
  // buffer (logging nullText, the name and " No data passed in!") and a name already taken (logged,
  // the buffer freed); otherwise uploads the buffer padded to powers of two and fills `image` (the
  // image's size, texture position (0, 0), its extent in the texture). Texture 0 when nothing was made.
  static unsigned int uploadSingleImage(const wchar_t* logPrefix, const wchar_t* nullText, unsigned char* pixels,
                                        int width, int height, const std::wstring& name, bool nameTaken,
                                        bool linearFiltering, unsigned int& boundTexture, Drawer::Image& image);
  // loadTextureAtlas up to the texture: refuses an atlas without entries (the buffer freed, no
  // message); logs the atlas's name (its first entry's), entry count and dimensions; refuses a null
  // buffer (nullText, the atlas name, " No data passed in!"); otherwise uploads the buffer padded and
  // gives each entry's image in `entries`, in table order. Texture 0 when nothing was made.
  static unsigned int uploadAtlas(const wchar_t* logPrefix, const wchar_t* nullText, unsigned char* pixels,
                                  int width, int height, const TextureAtlas& atlas, bool linearFiltering,
                                  unsigned int& boundTexture, std::vector<Drawer::Image>& entries);
  // The message an atlas load ends with: "TextureAtlas image ", the atlas name, " loaded.".
  static void logAtlasLoaded(const wchar_t* logPrefix, const TextureAtlas& atlas);

  // releaseImage: logs "Releasing image " and the name; a name not registered logs "Could not find
  // image ... to release."; otherwise forgets the image and every other image on its texture (each
  // handed to forget(const Record&) first), hands the texture to deleteTexture(unsigned int) and
  // logs "Image ... released.".
  template <typename Record, typename Forget, typename DeleteTexture>
  static void releaseImage(const wchar_t* logPrefix, ImageRegistry<Record>& images, const std::wstring& name,
                           Forget forget, DeleteTexture deleteTexture) {
    OBW_LOG(logPrefix << L"Releasing image " << name);
    const Record* found = images.find(name);
    if (!found) {
      OBW_LOG(logPrefix << L"Could not find image " << name << L" to release.");
      return;
    }
    const unsigned int texture = found->texture;
    images.release(name, forget);
    if (texture != 0) deleteTexture(texture);
    OBW_LOG(logPrefix << L"Image " << name << L" released.");
  }

  // releaseShader's start: logs "Releasing shader " and the name; a name not registered, and the
  // empty name (the path without a program, never released), log "Could not find shader ... to
  // release." and give shaders.end().
  template <typename Shaders>
  static typename Shaders::iterator findShaderToRelease(const wchar_t* logPrefix, Shaders& shaders,
                                                         const std::wstring& name) {
    OBW_LOG(logPrefix << L"Releasing shader " << name);
    auto found = shaders.find(name);
    if (found == shaders.end() || name.empty()) {
      OBW_LOG(logPrefix << L"Could not find shader " << name << L" to release.");
      return shaders.end();
    }
    return found;
  }

  // The texture side of a drawer's fonts that both drawers share: the first atlas through the
  // drawer's own loadTextureAtlas, further atlases and glyphs into textures with its filtering, and
  // releases through its own releaseImage. Registering a glyph is each drawer's own.
  class FontTextures : public FontRegistry::Textures {
  public:
    FontTextures(Drawer& drawer, unsigned int& boundTexture, bool linearFiltering);
    unsigned int loadAtlas(unsigned char* pixels, int side, const FontAtlas& atlas) override;
    unsigned int makeGlyphAtlas(const unsigned char* pixels, int width, int height) override;
    void insertGlyph(unsigned int texture, int x, int y, const unsigned char* pixels, int width, int height,
                     int side) override;
    bool hasImage(const std::wstring& name) const override;
    void releaseImage(const std::wstring& name) override;

  protected:
    // The texture under a registered image, 0 when none.
    virtual unsigned int textureOf(const std::wstring& image) const = 0;

    Drawer& drawer;
    unsigned int& boundTexture;
    bool linearFiltering;
  };

  // Shared drawing operations.

  // drawText's glyphs: each glyph of the layout drawn with the drawer's drawImage at position + the
  // glyph's position, scaled by size.
  static void drawGlyphs(Drawer& drawer, const TextLayout& layout, const TwoFloats& position, float size,
                         const ThreeFloats& colour, float alpha);

  // setBlendMode: 0 (source alpha, one minus source alpha), 1 (source alpha, one), both with the
  // equation add; any other mode the registered object's apply, else logs logPrefix "Could not find
  // custom blend mode: " and the mode and leaves the blend state.
  static void setBlendMode(const wchar_t* logPrefix, const GLExtensions& gl,
                           const std::map<int, Drawer::CustomBlendMode*>& customBlendModes, int mode);
  // getScreenPixels: waits for drawing to finish and reads the whole window as RGB bytes, bottom row
  // first, rows unpadded: exactly width x height x 3 bytes of the truncated window size.
  static void readWindowPixels(const TwoFloats& windowSize, std::vector<unsigned char>& pixels);
};
