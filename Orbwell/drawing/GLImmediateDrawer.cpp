// GLImmediateDrawer: set-up, resources and drawing on fixed-function OpenGL.
#include "Orbwell/drawing/GLImmediateDrawer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "Orbwell/AppSettings.h"
#include "Orbwell/drawing/FreetypeFontAtlas.h"
#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLDrawerCommon.h"
#include "Orbwell/drawing/GLExtensions.h"
#include "Orbwell/drawing/GLShaderProgram.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

// Draws images, text, lines and fills as immediate-mode quads on fixed-function OpenGL, in
// drawing-area units with y running down from the top left. initialise has to come first, with a
// context current, because it loads the entry points that the rest relies on. A draw call looks
// its image up by name, binds the texture, points the current shader at it, sets a premultiplied
// colour and emits a quad. The binding is cached in boundTexture, so code that changes it directly
// must update that field. Transforms pile up on the modelview matrix until beginDrawing resets it.
const unsigned char* GLImmediateDrawer::line_png = orbwell_line_png;

namespace {

const wchar_t* const LogPrefix = L"GLImmediateDrawer: ";
// Radians to the degrees glRotatef takes, in single precision.
const float DegreesPerRadian = 57.295776f;
// Half the width of a drawLine band: 8 units in all.
const float LineHalfWidth = 4.0f;
// A connected-line segment whose edge normal turns by this much (a reversal) is not drawn; just under
// pi on purpose (not the shared Pi), so that a turn of pi that rounding left a little short still counts.
const float ReversalAngle = 3.141592f;
// The proxy texture that tells whether large textures fit.
const int ProxyTextureSide = 2048;

// Joins image data with the texture it lies on. Several records may carry the same texture, as the
// entries of an atlas do.
GLImmediateDrawer::ImmediateImage onTexture(const Drawer::Image& image, unsigned int texture) {
  GLImmediateDrawer::ImmediateImage record;
  // The cast confines the assignment to the base part, so the image data is copied without naming
  // its fields, and texture is set separately.
  static_cast<Drawer::Image&>(record) = image;
  record.texture = texture;
  return record;
}

}  // namespace

// The extension table starts with null pointers and false flags, so features stay off until
// initialise has loaded it. The 1280 by 720 sizes hold only until then.
GLImmediateDrawer::GLImmediateDrawer()
    : drawingAreaSize(1280, 720),
      windowSize(1280, 720),
      fonts(LogPrefix),
      fontRenderer(&FreetypeFontAtlas::creator),
      linePngSize(orbwell_line_png_size),
      gl(new GLExtensions()) {
  // This record needs no loadShader, so useShader finds it from the start.
  shaders[L""] = ShaderInternal();
}

GLImmediateDrawer::~GLImmediateDrawer() {}

// The order matters: the fitted area sizes the off-screen target and the projection, and the
// target needs the loaded entry points. The line image comes last, when textures can be loaded.
void GLImmediateDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
  windowSize = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
  const DrawingArea fitted = GLDrawerCommon::fitAndLog(LogPrefix, windowWidth, windowHeight, settings);
  drawingAreaSize = fitted.area;
  loadEntryPoints();
  GLDrawerCommon::setWindowViewport(LogPrefix, windowWidth, windowHeight, fitted);
  // Kept because setViewport places its part inside this rectangle and resetViewport returns to
  // it.
  viewport = fitted.viewport;
  makeOffScreenTarget();
  setProjectionAndState();
  GLDrawerCommon::loadLineImage(*this, line_png, linePngSize);
}

void GLImmediateDrawer::loadEntryPoints() {
  gl->load();
  // Keeps font atlases within the texture size this context reports.
  GLDrawerCommon::limitFontAtlases(*fontRenderer, GLDrawerCommon::logMaxTextureSize(LogPrefix));
  // A proxy texture stores no pixels; OpenGL only works out whether a texture of this size and
  // format would be accepted.
  glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, ProxyTextureSide, ProxyTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  GLint proxyWidth = 0;
  // The width reads back as 0 when the proxy was refused and as 2048 when it fits. The result is
  // only logged.
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
  OBW_LOG(L"GLImmediateDrawer: GL_TEXTURE_WIDTH = " << proxyWidth);
}

void GLImmediateDrawer::makeOffScreenTarget() {
  const GLDrawerCommon::OffScreenTarget target =
      GLDrawerCommon::makeOffScreenTarget(LogPrefix, *gl, drawingAreaSize);
  frameBuffer = target.frameBuffer;
  // Making the target may have changed the texture binding, so the cache is cleared and the next
  // draw binds afresh.
  boundTexture = 0;
  // The target's texture becomes an ordinary named image, so drawImage can show what was drawn
  // into it.
  images.insert(GLDrawerCommon::frameBufferImage, onTexture(target.image, target.texture));
}

void GLImmediateDrawer::setProjectionAndState() {
  // Passing the height as bottom and 0 as top puts the origin at the top left. For a 1280 by 720
  // area, the point (1280, 720) is the bottom right corner.
  loadOrthoProjection(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
  glShadeModel(GL_SMOOTH);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Texturing stays on for good; the plain fills bind texture 0 instead of switching it off.
  glEnable(GL_TEXTURE_2D);
  // Goes together with setColour, which multiplies the colour by alpha before the blending sees
  // it.
  GLDrawerCommon::setPremultipliedBlending();
}

void GLImmediateDrawer::setFontRenderer(FontAtlas::Creator& /*creator*/) {}

void GLImmediateDrawer::loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) {
  ImmediateImage image;
  // The helper is told whether the name is already taken, and returns 0 when there is no texture
  // to register.
  image.texture = GLDrawerCommon::uploadSingleImage(LogPrefix, L"loadSingleImage() could not load image << ", pixels,
                                                    width, height, name, images.find(name) != nullptr,
                                                    linearFiltering, boundTexture, image);
  if (image.texture == 0) return;
  images.insert(name, image);
  OBW_LOG(L"GLImmediateDrawer: Single image " << name << L" loaded.");
}

void GLImmediateDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) {
  std::vector<Drawer::Image> entries;
  // One texture serves the whole atlas, and entries receives one image record for each part of it.
  const GLuint texture =
      GLDrawerCommon::uploadAtlas(LogPrefix, L"loadTextureAtlas() could not load image << ", pixels, width, height,
                                  atlas, linearFiltering, boundTexture, entries);
  if (texture == 0) return;
  // Entries and atlas images are matched by index, so both must be in the same order. All the
  // records get the same texture number.
  for (std::size_t i = 0; i < entries.size(); ++i) images.insert(atlas.images[i].name, onTexture(entries[i], texture));
  GLDrawerCommon::logAtlasLoaded(LogPrefix, atlas);
}

void GLImmediateDrawer::releaseImage(const std::wstring& name) {
  // This drawer has nothing to free for a single record, so the first callback is empty; only the
  // texture needs work.
  GLDrawerCommon::releaseImage(LogPrefix, images, name, [](const ImmediateImage&) {},
                               [this](unsigned int texture) { deleteTexture(texture); });
}

void GLImmediateDrawer::deleteTexture(unsigned int texture) {
  glDeleteTextures(1, &texture);
  // OpenGL may give the number to a new texture. A stale entry here would make drawTiledImage skip
  // setting the repeat mode on it.
  repeatingTextures.erase(texture);
  // Deleting a bound texture puts the binding back to 0. Without this line, a new texture with the
  // same number would look bound already and never be bound.
  if (boundTexture == texture) boundTexture = 0;
}

// Returns false only when no program was made. A name that is already loaded still gives true,
// with its first program kept.
bool GLImmediateDrawer::loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                                   const std::wstring& name) {
  const GLShaderProgram::Built built =
      GLShaderProgram::load(*this, LogPrefix, *gl, vertexSource, fragmentSource, name);
  if (built.program == 0) return false;
  if (shaders.find(name) == shaders.end()) {
    ShaderInternal record;
    record.program = built.program;
    // Looks up the sampler uniform that setSampler fills. A program that did not link cannot be
    // asked, and -1 is a location that glUniform1i silently ignores.
    record.baseLocation = built.linked ? gl->glGetUniformLocation(built.program, "base") : -1;
    shaders.insert(std::make_pair(name, record));
  } else {
    // The first program under a name stays; the new one would never be used.
    gl->glDeleteProgram(built.program);
  }
  OBW_GL_CHECK();
  OBW_LOG(L"GLImmediateDrawer: Shader " << name << L" loaded.");
  return true;
}

// An unknown name changes nothing: the shader in use stays. currentShader and OpenGL's program
// change together, since uniforms go to whichever program is in use.
void GLImmediateDrawer::useShader(const std::wstring& name) {
  auto found = shaders.find(name);
  if (found == shaders.end()) return;
  currentShader = name;
  if (gl->shaders) gl->glUseProgram(found->second.program);
}

// Works on the current shader, so the order is useShader, registerShaderParam, then
// setShaderParam.
void GLImmediateDrawer::registerShaderParam(const std::wstring& name) {
  auto current = shaders.find(currentShader);
  if (current == shaders.end()) return;
  std::string utf8;
  UTF8File::wstringToChar(name, utf8, false);
  const GLint location = (current->second.program != 0 && gl->shaders)
                             ? gl->glGetUniformLocation(current->second.program, utf8.c_str())
                             : -1;
  // Stored even when the program has no such uniform. The location is then -1, and setting the
  // value later has no effect.
  current->second.params[name] = location;
}

// Does nothing for a name that was not registered with the current shader. glUniform1f writes to
// the program in use, which is why only the current shader's parameters are searched.
void GLImmediateDrawer::setShaderParam(const std::wstring& name, float value) {
  auto current = shaders.find(currentShader);
  if (current == shaders.end() || !gl->shaders) return;
  auto param = current->second.params.find(name);
  if (param == current->second.params.end()) return;
  gl->glUniform1f(param->second, value);
}

void GLImmediateDrawer::releaseShader(const std::wstring& name) {
  const auto found = GLDrawerCommon::findShaderToRelease(LogPrefix, shaders, name);
  if (found == shaders.end()) return;
  // A program in use is only marked for deletion, so it is put out of use first. currentShader is
  // cleared too, or it would name an erased record.
  if (name == currentShader) {
    currentShader.clear();
    if (gl->shaders) gl->glUseProgram(0);
  }
  if (gl->shaders) gl->glDeleteProgram(found->second.program);
  shaders.erase(found);
  OBW_LOG(L"GLImmediateDrawer: Shader " << name << L" released.");
}

// The OpenGL side of the drawer's fonts: glyphs lie on the atlas texture alone.
class GLImmediateDrawer::FontTextures : public GLDrawerCommon::FontTextures {
public:
  // Hands the drawer's binding cache and filter setting to the shared font code, so that font
  // textures follow the same rules as images.
  explicit FontTextures(GLImmediateDrawer& drawer)
      : GLDrawerCommon::FontTextures(drawer, drawer.boundTexture, drawer.linearFiltering), immediate(drawer) {}

  // A glyph is stored as a normal image, so it can be found by name like any loaded one.
  void registerGlyph(const std::wstring& name, const Drawer::Image& image, unsigned int texture) override {
    immediate.images.insert(name, onTexture(image, texture));
  }

protected:
  // Gives 0 for an image that is not loaded.
  unsigned int textureOf(const std::wstring& image) const override { return immediate.getTexture(image); }

private:
  GLImmediateDrawer& immediate;
};

void GLImmediateDrawer::loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) {
  // The adapter lives only for this call; the lasting state is in fonts and images.
  FontTextures textures(*this);
  fonts.load(*fontRenderer, fontFileName, size, name, textures);
}

void GLImmediateDrawer::releaseFont(const std::wstring& name) {
  FontTextures textures(*this);
  fonts.release(name, textures);
}

std::map<wchar_t, GlyphMetrics>::iterator GLImmediateDrawer::loadMissingGlyph(
    wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics, const std::wstring& fontName) {
  // Uses the same adapter as loadFont, so a glyph added later goes through the same registration.
  FontTextures textures(*this);
  return fonts.loadMissingGlyph(character, metrics, fontName, textures);
}

bool GLImmediateDrawer::canSupport(GraphicsCapabilities capability) const {
  // A capability not listed in the switch is reported as missing.
  bool answer = false;
  switch (capability) {
    case Shaders: answer = gl->shaders; break;
    case FrameBuffer: answer = gl->framebufferObject; break;
    case VertexArrayObjects: answer = true; break;
  }
  return GLDrawerCommon::reportCapability(LogPrefix, capability, answer);
}

const Drawer::Image* GLImmediateDrawer::getInternalImageData(const std::wstring& name) const {
  return images.find(name);
}

unsigned int GLImmediateDrawer::getTexture(const std::wstring& name) const {
  const ImmediateImage* image = images.find(name);
  // 0 is never the number of a generated texture, so it can stand for an unknown name.
  return image ? image->texture : 0;
}

const GLImmediateDrawer::FontInternal* GLImmediateDrawer::getFont(const std::wstring& name) const {
  return fonts.find(name);
}

std::wstring GLImmediateDrawer::getFrameBufferImage() const { return GLDrawerCommon::frameBufferImage; }

// ---- Drawing ----

const GLImmediateDrawer::ImmediateImage* GLImmediateDrawer::findLineImage(const std::wstring& name) const {
  const ImmediateImage* image = images.find(name);
  // An unknown name falls back to the built-in line image. The result is still null when that is
  // not loaded either, so callers have to check.
  return image ? image : images.find(GLDrawerCommon::lineImage);
}

void GLImmediateDrawer::bindTexture(unsigned int texture, bool selectUnit) {
  if (texture == boundTexture) return;
  // glBindTexture acts on the active unit, so unit 0 is selected first; that is the unit
  // setSampler gives to shaders.
  if (selectUnit && gl->multitexture) gl->glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture = texture;
}

void GLImmediateDrawer::setSampler() {
  if (currentShader.empty() || !gl->shaders) return;
  auto current = shaders.find(currentShader);
  // The value is a texture unit, not a texture number: the shader's sampler reads from unit 0.
  if (current != shaders.end()) gl->glUniform1i(current->second.baseLocation, 0);
}

void GLImmediateDrawer::setColour(const ThreeFloats& colour, float alpha) {
  // Premultiplied colour: red (1, 0, 0) at alpha 0.5 is sent as (0.5, 0, 0, 0.5). Leaving out the
  // multiplication would make translucent drawing too bright.
  glColor4f(colour.x * alpha, colour.y * alpha, colour.z * alpha, alpha);
}

void GLImmediateDrawer::loadOrthoProjection(float left, float right, float bottom, float top) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(left, right, bottom, top);
  // Going back to the modelview matrix is essential: the transforms, glPushMatrix and beginDrawing
  // all act on whichever matrix is selected. The modelview matrix itself is left as it was.
  glMatrixMode(GL_MODELVIEW);
}

void GLImmediateDrawer::beginDrawing() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Drops the transforms left over from the previous frame.
  glLoadIdentity();
}

void GLImmediateDrawer::endDrawing() {
  // Makes the next textured draw bind its texture, even if other code changed the binding between
  // frames.
  boundTexture = 0;
  OBW_GL_CHECK();
}

// Draws at the origin in the image's unscaled size; the caller sets position, scale and rotation
// on the matrix first.
void GLImmediateDrawer::drawImageQuad(const ImmediateImage& image, const ThreeFloats& colour, float alpha) {
  bindTexture(image.texture, true);
  setSampler();
  setColour(colour, alpha);
  // Texture coordinates are fractions of the whole texture. An atlas entry starting at 0.25 with
  // width 0.5 is sampled from 0.25 to 0.75.
  const float u = image.texturePosition.x, v = image.texturePosition.y;
  const float tw = image.textureSize.x, th = image.textureSize.y;
  const float w = image.size.x, h = image.size.y;
  glBegin(GL_QUADS);
  glTexCoord2f(u, v);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(u + tw, v);
  glVertex2f(w, 0.0f);
  glTexCoord2f(u + tw, v + th);
  glVertex2f(w, h);
  glTexCoord2f(u, v + th);
  glVertex2f(0.0f, h);
  glEnd();
}

void GLImmediateDrawer::drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                                  const ThreeFloats& colour, float alpha) {
  const ImmediateImage* image = images.find(name);
  if (!image) return;
  glPushMatrix();
  // Moving before scaling in the code keeps the position unscaled: at x 100 with scale 2, an image
  // 50 wide spans 100 to 200. The push and pop preserve the caller's transforms.
  glTranslatef(position.x, position.y, 0.0f);
  glScalef(scale.x, scale.y, 1.0f);
  drawImageQuad(*image, colour, alpha);
  glPopMatrix();
}

void GLImmediateDrawer::drawRotImage(const std::wstring& name, const TwoFloats& position, float angle,
                                     const TwoFloats& pivot, const TwoFloats& scale, const ThreeFloats& colour,
                                     float alpha) {
  const ImmediateImage* image = images.find(name);
  if (!image) return;
  glPushMatrix();
  glTranslatef(position.x, position.y, 0.0f);
  // OpenGL applies these calls to a vertex from last to first: scale, pivot to the origin, rotate,
  // pivot back, move. The pivot is in unscaled image units, hence the factor: with pivot x 10,
  // scale 2 and position x 100, the fixed point is at 120.
  glTranslatef(pivot.x * scale.x, pivot.y * scale.y, 0.0f);
  glRotatef(angle * DegreesPerRadian, 0.0f, 0.0f, 1.0f);
  glTranslatef(-pivot.x * scale.x, -pivot.y * scale.y, 0.0f);
  glScalef(scale.x, scale.y, 1.0f);
  drawImageQuad(*image, colour, alpha);
  glPopMatrix();
}

void GLImmediateDrawer::drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                                     const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                                     float alpha) {
  const ImmediateImage* image = images.find(name);
  if (!image) return;
  // The part of the image as an image of its own, on the same texture.
  ImmediateImage part = *image;
  // subPosition and subSize are fractions of the image, not pixels. A 200 wide image with
  // subSize.x 0.5 gives a part 100 wide.
  part.size = TwoFloats(image->size.x * subSize.x, image->size.y * subSize.y);
  // Maps the fraction into the image's own share of the texture. If that starts at 0.5 and is 0.25
  // wide, subPosition.x 0.5 gives 0.5 + 0.25 * 0.5 = 0.625.
  part.texturePosition = TwoFloats(image->texturePosition.x + image->textureSize.x * subPosition.x,
                                   image->texturePosition.y + image->textureSize.y * subPosition.y);
  part.textureSize = TwoFloats(image->textureSize.x * subSize.x, image->textureSize.y * subSize.y);
  glPushMatrix();
  glTranslatef(position.x, position.y, 0.0f);
  glScalef(scale.x, scale.y, 1.0f);
  drawImageQuad(part, colour, alpha);
  glPopMatrix();
}

void GLImmediateDrawer::drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                                       const TwoFloats& textureOffset, const TwoFloats& textureSize,
                                       const ThreeFloats& colour, float alpha) {
  const ImmediateImage* image = images.find(name);
  if (!image) return;
  bindTexture(image->texture, true);
  // Also when the texture was bound already (by a plain draw), so the first tiled draw tiles too.
  if (repeatingTextures.insert(image->texture).second) {
    // The wrap mode belongs to the texture object and applies to the bound one, so it is set after
    // the bind and only once per texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  setSampler();
  setColour(colour, alpha);
  // These are coordinates on the whole texture; the record's own texturePosition and textureSize
  // are not used. A textureSize of (3, 2) shows the texture three times across and twice down.
  const float ox = textureOffset.x, oy = textureOffset.y, sx = textureSize.x, sy = textureSize.y;
  glBegin(GL_QUADS);
  glTexCoord2f(ox, oy);
  glVertex2f(position.x, position.y);
  glTexCoord2f(ox + sx, oy);
  glVertex2f(position.x + size.x, position.y);
  glTexCoord2f(ox + sx, oy + sy);
  glVertex2f(position.x + size.x, position.y + size.y);
  glTexCoord2f(ox, oy + sy);
  glVertex2f(position.x, position.y + size.y);
  glEnd();
}

void GLImmediateDrawer::drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position,
                                 float lineWidth, TextLayout::Justification justification, float size,
                                 const ThreeFloats& colour, float alpha) {
  FontInternal* found = fonts.find(font);
  if (!found) return;
  // Lays the text out anew on every call, in the drawer's own layout object, which the next text
  // overwrites.
  textLayout.getLayoutForText(text, found->metrics, lineWidth, size, justification, font, this);
  GLDrawerCommon::drawGlyphs(*this, textLayout, position, size, colour, alpha);
}

void GLImmediateDrawer::drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout,
                                 const TwoFloats& position, float lineWidth, TextLayout::Justification justification,
                                 float size, const ThreeFloats& colour, float alpha) {
  FontInternal* found = fonts.find(font);
  if (!found) return;
  // A filled layout is drawn as it stands. After changing the text, font, size, width or
  // justification, the caller must empty it to get a new layout.
  if (layout.empty()) {
    layout.getLayoutForText(text, found->metrics, lineWidth, size, justification, font, this);
  }
  GLDrawerCommon::drawGlyphs(*this, layout, position, size, colour, alpha);
}

void GLImmediateDrawer::drawLine(const std::wstring& imageName, const TwoFloats& start, const TwoFloats& end,
                                 const ThreeFloats& colour, float alpha) {
  const TwoFloats d = end - start;
  // Bad coordinates end here as well: a NaN length fails the negated comparison below, and an
  // overflow to infinity fails isfinite.
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // A line of no length has no direction to draw a band across.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const ImmediateImage* image = findLineImage(imageName);
  if (!image) return;
  // The direction turned by a right angle and cut to half the band's width. From (0, 0) to (10, 0)
  // it is (0, 4), so the band reaches from y -4 to y 4.
  const TwoFloats n(-d.y / length * LineHalfWidth, d.x / length * LineHalfWidth);
  bindTexture(image->texture, false);
  setSampler();
  setColour(colour, alpha);
  glBegin(GL_QUADS);
  // The image's x runs across the band and its y along it, so the image is stretched once over the
  // whole line.
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(start.x + n.x, start.y + n.y);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(end.x + n.x, end.y + n.y);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(end.x - n.x, end.y - n.y);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(start.x - n.x, start.y - n.y);
  glEnd();
}

// Draws a band through the inner points. The first and last points are not drawn to; they only
// give the direction at the ends.
void GLImmediateDrawer::drawConnectedLine(const std::wstring& imageName, const std::vector<TwoFloats>& points,
                                          const std::vector<float>& halfWidths,
                                          const std::vector<ThreeFloats>& colours,
                                          const std::vector<float>& alphas) {
  // Vectors of different lengths: only the points that have every attribute are used.
  const std::size_t n = std::min(std::min(points.size(), halfWidths.size()), std::min(colours.size(), alphas.size()));
  // Four points are the least that leave a segment to draw: with n = 4 the loop runs once, from
  // point 1 to point 2.
  if (n < 4) return;
  const ImmediateImage* image = findLineImage(imageName);
  if (!image) return;
  bindTexture(image->texture, false);
  setSampler();
  auto edgeNormal = [&points](std::size_t from, std::size_t to) {
    return TwoFloats(points[to].y - points[from].y, -(points[to].x - points[from].x)).normal();
  };
  TwoFloats normal = edgeNormal(0, 1);
  glBegin(GL_QUADS);
  // Written as i + 2 < n so that no unsigned subtraction is needed; the body reads up to points[i
  // + 2].
  for (std::size_t i = 1; i + 2 < n; ++i) {
    const TwoFloats& a = points[i];
    const TwoFloats& b = points[i + 1];
    // The normal used at the end of one segment is reused at the start of the next, so
    // neighbouring quads share their corners. It is carried over even when a segment is skipped.
    const TwoFloats previous = normal;
    normal = edgeNormal(i + 1, i + 2);
    const float angle = std::atan2(normal.x - previous.x, normal.y - previous.y);
    // The test comes before any vertex is sent. Skipping halfway through a quad would shift the
    // corners of all the quads after it.
    if (std::isnan(angle) || std::fabs(angle) >= ReversalAngle) continue;
    // Each end has its own half width, so a band can taper: 3 at one end and 1 at the other gives
    // widths of 6 and 2.
    const TwoFloats ea = previous * halfWidths[i];
    const TwoFloats eb = normal * halfWidths[i + 1];
    setColour(colours[i], alphas[i]);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(a.x - ea.x, a.y - ea.y);
    // Colour is set per end, and smooth shading blends between the two. The start colour has to be
    // set again for the fourth corner.
    setColour(colours[i + 1], alphas[i + 1]);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(b.x - eb.x, b.y - eb.y);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(b.x + eb.x, b.y + eb.y);
    setColour(colours[i], alphas[i]);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(a.x + ea.x, a.y + ea.y);
  }
  glEnd();
}

void GLImmediateDrawer::fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour,
                                 float alpha) {
  if (gl->multitexture) gl->glActiveTextureARB(GL_TEXTURE0_ARB);
  // Bound directly, not through bindTexture: after endDrawing the cache says 0 while a texture may
  // still be bound, and the call would be skipped. With texture 0, fixed-function drawing gives
  // the plain colour.
  glBindTexture(GL_TEXTURE_2D, 0);
  boundTexture = 0;
  setColour(colour, alpha);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(position.x, position.y);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(position.x + size.x, position.y);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(position.x + size.x, position.y + size.y);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(position.x, position.y + size.y);
  glEnd();
}

void GLImmediateDrawer::fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                                     const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) {
  if (gl->multitexture) gl->glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Without this, the next image on the previously cached texture would skip its bind and be drawn
  // untextured.
  boundTexture = 0;
  glBegin(GL_QUADS);
  // A colour holds for the vertices that follow it, so two settings cover the top and bottom
  // pairs. The blend runs over premultiplied values: opaque white to alpha 0 gives (0.5, 0.5, 0.5,
  // 0.5) halfway, which is half-transparent white.
  setColour(topColour, topAlpha);
  glVertex2f(position.x, position.y);
  glVertex2f(position.x + size.x, position.y);
  setColour(bottomColour, bottomAlpha);
  glVertex2f(position.x + size.x, position.y + size.y);
  glVertex2f(position.x, position.y + size.y);
  glEnd();
}

// Adds to the current transform, so an earlier scale also scales this offset: after a scale of 2,
// an offset of 10 moves by 20 units.
void GLImmediateDrawer::translate(const TwoFloats& offset) { glTranslatef(offset.x, offset.y, 0.0f); }

void GLImmediateDrawer::scale(const TwoFloats& factors) { glScalef(factors.x, factors.y, 1.0f); }

void GLImmediateDrawer::rotate(float angle, const TwoFloats& pivot) {
  // The pivot moves to the origin, the rotation happens there, and the pivot moves back, so that
  // point stays in place. The angle is in radians.
  glTranslatef(pivot.x, pivot.y, 0.0f);
  glRotatef(angle * DegreesPerRadian, 0.0f, 0.0f, 1.0f);
  glTranslatef(-pivot.x, -pivot.y, 0.0f);
}

// position and size are in drawing-area units. Afterwards (0, 0) is the top left of the part and
// size its bottom right; transforms on the modelview matrix still apply.
void GLImmediateDrawer::setViewport(const TwoFloats& position, const TwoFloats& size) {
  const DrawingArea::IntViewport r = DrawingArea::subViewport(viewport, drawingAreaSize, position, size);
  glViewport(r.x, r.y, r.width, r.height);
  loadOrthoProjection(0.0f, size.x, size.y, 0.0f);
}

void GLImmediateDrawer::resetViewport() {
  const DrawingArea::IntViewport r = DrawingArea::truncated(viewport);
  glViewport(r.x, r.y, r.width, r.height);
  // The projection has to be restored along with the viewport, or coordinates would still be
  // scaled to the last part.
  loadOrthoProjection(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
}

void GLImmediateDrawer::startFrameBufferDrawing() {
  // Without frame-buffer support nothing is redirected, and drawing continues in the window.
  if (!gl->framebufferObject) return;
  gl->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  // y runs upwards in the target, so the area's top lands in the texture's first row and the
  // image shows upright when drawn with drawImage.
  loadOrthoProjection(0.0f, drawingAreaSize.x, 0.0f, drawingAreaSize.y);
  // One pixel per unit, from the texture's corner: the window's borders and scaling do not apply
  // here. Fractions of a pixel are dropped.
  glViewport(0, 0, static_cast<int>(drawingAreaSize.x), static_cast<int>(drawingAreaSize.y));
}

void GLImmediateDrawer::endFrameBufferDrawing() {
  if (gl->framebufferObject) gl->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // Brings back the downward y axis as well as the viewport. A part chosen with setViewport before
  // the off-screen drawing is not restored and must be set again.
  resetViewport();
}

void GLImmediateDrawer::setBlendMode(int mode) {
  GLDrawerCommon::setBlendMode(LogPrefix, *gl, customBlendModes, mode);
}

void GLImmediateDrawer::registerCustomBlendMode(int id, CustomBlendMode* mode) {
  // insert keeps the first mode under an id; registering the same id again has no effect.
  customBlendModes.insert(std::make_pair(id, mode));
}

void GLImmediateDrawer::getScreenPixels(std::vector<unsigned char>& pixels) {
  // Uses the window's size, not the drawing area's, so what lies outside the fitted area counts
  // too.
  GLDrawerCommon::readWindowPixels(windowSize, pixels);
}
