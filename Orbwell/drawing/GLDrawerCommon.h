// GLDrawerCommon: what both OpenGL drawers share beside their drawing: the reserved image names, the
// capability messages, and the steps of initialise that do not depend on how a drawer draws.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/DrawingArea.h"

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
  // Logs GL_MAX_TEXTURE_SIZE.
  static void logMaxTextureSize(const wchar_t* logPrefix);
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

  // Shared drawing operations.

  // setBlendMode: 0 (source alpha, one minus source alpha), 1 (source alpha, one), both with the
  // equation add; any other mode the registered object's apply, else logs logPrefix "Could not find
  // custom blend mode: " and the mode and leaves the blend state.
  static void setBlendMode(const wchar_t* logPrefix, const GLExtensions& gl,
                           const std::map<int, Drawer::CustomBlendMode*>& customBlendModes, int mode);
  // getScreenPixels: waits for drawing to finish and reads the whole window as RGB bytes, bottom row
  // first, rows unpadded: exactly width x height x 3 bytes of the truncated window size.
  static void readWindowPixels(const TwoFloats& windowSize, std::vector<unsigned char>& pixels);
};
