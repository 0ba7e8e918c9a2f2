// GLDrawerCommon: reserved names, capability messages, and the set-up and drawing steps both GL drawers share.
#include "Orbwell/drawing/GLDrawerCommon.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>

#include "Orbwell/AppSettings.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLExtensions.h"
#include "Orbwell/drawing/GLTexture.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

// Carries out the OpenGL steps that do not depend on how a drawer draws, so a drawer calls them
// and keeps only its own vertex data and records. Set-up fits the area, reads the texture limit,
// sets the viewport, makes the off-screen target and switches blending on, with a current context
// throughout. The loading steps turn a pixel buffer into a texture plus image records and leave
// registering to the caller, with texture 0 meaning that there is nothing to register. Because
// they bind textures directly, they reset the caller's boundTexture record. FontTextures sends
// font work back through the drawer's own load and release methods.
const char* GLDrawerCommon::capabilityName(Drawer::GraphicsCapabilities capability) {
  switch (capability) {
    case Drawer::Shaders: return "Shaders";
    case Drawer::FrameBuffer: return "FrameBuffer";
    case Drawer::VertexArrayObjects: return "VertexArrayObjects";
  }
  return "";
}

bool GLDrawerCommon::reportCapability(const wchar_t* logPrefix, Drawer::GraphicsCapabilities capability,
                                      bool answer) {
  const char* name = capabilityName(capability);
  // Relies on capabilityName giving an empty string, not null, for a value outside the enum; a
  // null here would be dereferenced.
  if (!*name) return false;
  OBW_LOG(logPrefix << L"canSupport(" << name << L"): " << (answer ? 1 : 0));
  return answer;
}

Drawer::Image GLDrawerCommon::atlasEntryImage(const AtlasImage& entry, int width, int height,
                                              const TwoFloats& textureExtent) {
  Drawer::Image image;
  image.size = TwoFloats(entry.size.x * width, entry.size.y * height);
  image.texturePosition = TwoFloats(entry.position.x * textureExtent.x, entry.position.y * textureExtent.y);
  image.textureSize = TwoFloats(entry.size.x * textureExtent.x, entry.size.y * textureExtent.y);
  return image;
}

std::wstring GLDrawerCommon::glString(unsigned int name) {
  const char* s = reinterpret_cast<const char*>(glGetString(name));
  std::wstring out;
  // glGetString gives null when there is no usable context or the name is invalid, and the text
  // then stays empty.
  if (s) UTF8File::charToWstring(s, out);
  return out;
}

DrawingArea GLDrawerCommon::fitAndLog(const wchar_t* logPrefix, int windowWidth, int windowHeight,
                                      const AppSettings& settings) {
  // The fit is plain arithmetic on the window size and settings; only the implementation strings
  // logged below need the context. The viewport is computed here but applied later by
  // setWindowViewport.
  const DrawingArea fitted = DrawingArea::fit(windowWidth, windowHeight, static_cast<float>(settings.drawingAreaWidth),
                                              static_cast<float>(settings.drawingAreaHeight), settings.aspectMode);
  // The sizes as floats, as the drawers hold them.
  OBW_LOG(logPrefix << L"Window dimensions: " << static_cast<float>(windowWidth) << L"x"
                    << static_cast<float>(windowHeight));
  OBW_LOG(logPrefix << L"Drawing area dimensions: " << fitted.area.x << L"x" << fitted.area.y);
  OBW_LOG(logPrefix << L"OSX, Not using GLEW.");
  OBW_LOG(logPrefix << L"OpenGL implementation = " << glString(GL_VENDOR) << L" : " << glString(GL_RENDERER)
                    << L" : " << glString(GL_VERSION));
  return fitted;
}

int GLDrawerCommon::logMaxTextureSize(const wchar_t* logPrefix) {
  // Starts at 0 because glGetIntegerv leaves the variable untouched when it fails;
  // limitFontAtlases takes that 0 as "unknown".
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  OBW_LOG(logPrefix << L"GL_MAX_TEXTURE_SIZE = " << maxTextureSize);
  return maxTextureSize;
}

void GLDrawerCommon::limitFontAtlases(FontAtlas::Creator& renderer, int maxTextureSize) {
  // Without this test an unknown size of 0 would win the std::min below and become the renderer's
  // limit.
  if (maxTextureSize <= 0) return;
  renderer.setMaxAtlasSide(std::min(maxTextureSize, FontAtlas::Creator::DefaultMaxAtlasSide));
}

void GLDrawerCommon::setWindowViewport(const wchar_t* logPrefix, int windowWidth, int windowHeight,
                                       const DrawingArea& fitted) {
  // Every later clear covers the whole window too, so letterbox bars stay black.
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const DrawingArea::Viewport& v = fitted.viewport;
  if (fitted.letterboxed) {
    OBW_LOG(logPrefix << L"KeepRatio; setting viewport to: " << v.x << L"x" << v.y << L" : " << v.width << L"x"
                      << v.height);
  }
  // glViewport takes whole pixels, so the values set here can differ by a fraction from the ones
  // just logged.
  const DrawingArea::IntViewport whole = DrawingArea::truncated(v);
  glViewport(whole.x, whole.y, whole.width, whole.height);
  OBW_GL_CHECK();
}

GLDrawerCommon::OffScreenTarget GLDrawerCommon::makeOffScreenTarget(const wchar_t* logPrefix, const GLExtensions& gl,
                                                                    const TwoFloats& drawingAreaSize) {
  // The texture gets whole pixels while image.size keeps the fraction: an area 853.3 wide has an
  // 853-pixel texture that is still drawn 853.3 wide.
  const int width = static_cast<int>(drawingAreaSize.x);
  const int height = static_cast<int>(drawingAreaSize.y);
  OffScreenTarget target;
  target.image.size = drawingAreaSize;
  target.image.texturePosition = TwoFloats(0, 0);
  target.image.textureSize = TwoFloats(1, 1);
  if (gl.framebufferObject) {
    GLuint frameBuffer = 0;
    gl.glGenFramebuffersEXT(1, &frameBuffer);
    target.frameBuffer = frameBuffer;
    // The attachments below go to whichever frame buffer is bound, so this one stays bound until
    // its status has been checked.
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    GLuint depth = 0;
    gl.glGenRenderbuffersEXT(1, &depth);
    gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  target.texture = texture;
  // This bypasses the drawer's record of its bound texture, so the caller has to clear that record
  // afterwards, as GLESDrawer::makeOffScreenTarget does.
  glBindTexture(GL_TEXTURE_2D, texture);
  // Null pixels allocate storage with undefined contents; the frame buffer needs that storage to
  // be complete, and something must be drawn into it before it is shown.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The default minifying filter expects mipmaps, and this texture has only level 0, so it could
  // not be sampled without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  if (gl.framebufferObject) {
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    // Checked only after both depth and colour are attached. Without frame-buffer support the flag
    // keeps its initial false, so the failure message is logged.
    target.complete = gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  }
  if (target.complete) {
    OBW_LOG(logPrefix << L"Frame buffer initialised.");
  } else {
    OBW_LOG(logPrefix << L"Could not create frame buffer.");
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (gl.framebufferObject) gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  OBW_GL_CHECK();
  return target;
}

// Half-transparent red is stored as (0.5, 0, 0, 0.5); over white it gives 0.5 + 1 x 0.5 = 1 in red
// and 0.5 in green and blue. A drawer that tracks the blend state must update its record after
// this call, as GLESDrawer does with blendEnabled.
void GLDrawerCommon::setPremultipliedBlending() {
  glDisable(GL_DEPTH_TEST);
  // Premultiplied colour: source counted fully, destination by what the source leaves uncovered.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  OBW_GL_CHECK();
}

void GLDrawerCommon::loadLineImage(Drawer& drawer, const unsigned char* png, int pngSize) {
  // A repeated initialise stops here, before decoding the PNG again.
  if (drawer.getInternalImageData(lineImage)) return;
  ImageLoader loader;
  const ImageLoader::ImageData line =
      loader.loadImage(reinterpret_cast<const char*>(png), static_cast<unsigned int>(pngSize));
  drawer.loadSingleImage(line.pixels, line.width, line.height, lineImage);
}

void GLDrawerCommon::setBlendMode(const wchar_t* logPrefix, const GLExtensions& gl,
                                  const std::map<int, Drawer::CustomBlendMode*>& customBlendModes, int mode) {
  // These two modes never consult the map, so a custom mode registered under 0 or 1 is not
  // reached. Both multiply the source by its alpha here, unlike setPremultipliedBlending, which
  // expects that to be done already.
  if (mode == 0 || mode == 1) {
    glBlendFunc(GL_SRC_ALPHA, mode == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    // A custom mode may have left another equation set, so add is restored; the pointer is null
    // where the context lacks the entry point.
    if (gl.glBlendEquation) gl.glBlendEquation(GL_FUNC_ADD);
    return;
  }
  auto found = customBlendModes.find(mode);
  // A null object registered under the mode counts as not found.
  if (found != customBlendModes.end() && found->second) {
    found->second->apply();
  } else {
    OBW_LOG(logPrefix << L"Could not find custom blend mode: " << mode);
  }
}

void GLDrawerCommon::readWindowPixels(const TwoFloats& windowSize, std::vector<unsigned char>& pixels) {
  const int width = static_cast<int>(windowSize.x);
  const int height = static_cast<int>(windowSize.y);
  // Widened before multiplying so that a large window cannot overflow int; 640 x 480 needs 921600
  // bytes. A side of 0 or less gives 0, and the caller gets an empty vector.
  const std::size_t n =
      (width > 0 && height > 0) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 : 0;
  if (pixels.capacity() < n) pixels.reserve(n);
  glFinish();
  pixels.assign(n, 0);
  if (n == 0) return;
  // The default alignment of 4 would pad rows: a 5-pixel row is 15 bytes but would take 16, and
  // the read would run past the end of the vector. The setting stays at 1 afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  OBW_GL_CHECK();
}

unsigned int GLDrawerCommon::uploadSingleImage(const wchar_t* logPrefix, const wchar_t* nullText, unsigned char* pixels,
                                               int width, int height, const std::wstring& name, bool nameTaken,
                                               bool linearFiltering, unsigned int& boundTexture,
                                               Drawer::Image& image) {
  OBW_LOG(logPrefix << L"Loading single image: " << name);
  if (!pixels) {
    OBW_LOG(logPrefix << nullText << name << L" No data passed in!");
    return 0;
  }
  // The first registration of a name wins; a second one would only make an unused texture.
  if (nameTaken) {
    OBW_LOG(logPrefix << L"Image " << name << L" is loaded already; keeping the first.");
    delete[] pixels;
    return 0;
  }
  // The upload changes the texture binding itself, so the old record must not make the drawer
  // believe its previous texture is still bound.
  boundTexture = 0;
  const GLTexture::Upload upload = GLTexture::uploadPadded(pixels, width, height, linearFiltering, logPrefix);
  // The drawn size is that of the picture without padding, while textureSize is the part it fills:
  // 100 x 50 in a 128 x 64 texture gives (0.78125, 0.78125).
  image.size = TwoFloats(static_cast<float>(width), static_cast<float>(height));
  image.texturePosition = TwoFloats(0, 0);
  image.textureSize = upload.textureSize;
  return upload.texture;
}

unsigned int GLDrawerCommon::uploadAtlas(const wchar_t* logPrefix, const wchar_t* nullText, unsigned char* pixels,
                                         int width, int height, const TextureAtlas& atlas, bool linearFiltering,
                                         unsigned int& boundTexture, std::vector<Drawer::Image>& entries) {
  // Cleared before any refusal, so a caller that gets texture 0 never sees entries from an earlier
  // load.
  entries.clear();
  // An atlas without entries has nothing to register (and no name to log).
  if (atlas.getNumImages() < 1 || !atlas.images) {
    delete[] pixels;
    return 0;
  }
  const std::wstring& atlasName = atlas.images[0].atlasName;
  OBW_LOG(logPrefix << L"Loading texture atlas: " << atlasName);
  OBW_LOG(logPrefix << L"Atlas num images: " << atlas.getNumImages());
  OBW_LOG(logPrefix << L"Atlas dimensions: " << width << L"x" << height);
  if (!pixels) {
    OBW_LOG(logPrefix << nullText << atlasName << L" No data passed in!");
    return 0;
  }
  boundTexture = 0;
  const GLTexture::Upload upload = GLTexture::uploadPadded(pixels, width, height, linearFiltering, logPrefix);
  if (upload.texture == 0) return 0;
  // Each entry is added, none skipped, because callers pair entries[i] with atlas.images[i];
  // GLESDrawer also derives the first vertex, 4 x i, from that index.
  for (int i = 0; i < atlas.getNumImages(); ++i) {
    entries.push_back(atlasEntryImage(atlas.images[i], width, height, upload.textureSize));
  }
  return upload.texture;
}

// Reads the first entry unchecked, so call it only after uploadAtlas has returned a texture, which
// rules out an empty atlas.
void GLDrawerCommon::logAtlasLoaded(const wchar_t* logPrefix, const TextureAtlas& atlas) {
  OBW_LOG(logPrefix << L"TextureAtlas image " << atlas.images[0].atlasName << L" loaded.");
}

// Keeps references to the drawer and its boundTexture, so both must outlive this object;
// linearFiltering is copied, and a later change in the drawer does not reach it.
GLDrawerCommon::FontTextures::FontTextures(Drawer& drawer, unsigned int& boundTexture, bool linearFiltering)
    : drawer(drawer), boundTexture(boundTexture), linearFiltering(linearFiltering) {}

// loadTextureAtlas returns nothing, so the texture is looked up through the first entry's name,
// which needs an atlas with at least one entry. If the upload failed and the name is not
// registered, the result is 0.
unsigned int GLDrawerCommon::FontTextures::loadAtlas(unsigned char* pixels, int side, const FontAtlas& atlas) {
  drawer.loadTextureAtlas(pixels, side, side, atlas);
  return textureOf(atlas.images[0].name);
}

unsigned int GLDrawerCommon::FontTextures::makeGlyphAtlas(const unsigned char* pixels, int width, int height) {
  boundTexture = 0;
  return GLTexture::create(pixels, width, height, linearFiltering);
}

void GLDrawerCommon::FontTextures::insertGlyph(unsigned int texture, int x, int y, const unsigned char* pixels,
                                               int width, int height, int side) {
  boundTexture = 0;
  GLTexture::insert(texture, x, y, pixels, width, height, side, linearFiltering);
}

bool GLDrawerCommon::FontTextures::hasImage(const std::wstring& name) const {
  return drawer.getInternalImageData(name) != nullptr;
}

// Goes through the drawer rather than deleting the texture here, so that its own records and
// vertex arrays for the image go too.
void GLDrawerCommon::FontTextures::releaseImage(const std::wstring& name) { drawer.releaseImage(name); }

void GLDrawerCommon::drawGlyphs(Drawer& drawer, const TextLayout& layout, const TwoFloats& position, float size,
                                const ThreeFloats& colour, float alpha) {
  const TwoFloats glyphScale(size, size);
  for (const TextLayout::GlyphPos& glyph : layout.getGlyphs()) {
    // The size scales only the glyph image; glyph.position is added as it is, so the layout must
    // already hold positions for this size. With text at x 100, a glyph at 30 and size 2, the
    // glyph lands at 130, not 160.
    drawer.drawImage(glyph.imageName, position + glyph.position, glyphScale, colour, alpha);
  }
}
