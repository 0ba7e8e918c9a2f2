// GLESDrawer: support queries, set-up, shader programs and the loading and releasing of resources.
#include "Orbwell/drawing/GLESDrawer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Orbwell/drawing/FreetypeFontAtlas.h"
#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLDrawerCommon.h"
#include "Orbwell/drawing/GLExtensions.h"
#include "Orbwell/drawing/GLShaderProgram.h"
#include "Orbwell/drawing/GLTexture.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

const unsigned char* GLESDrawer::line_png = orbwell_line_png;

// The version line stands alone; the rest of each source is one line.
const wchar_t* const GLESDrawer::defaultVertexShader =
    L"\t#version 120\n"
    L"attribute vec4 obwVertexPosition;\t\tattribute vec4 obwVertexColour;\t\t"
    L"uniform mat4x4 obwProjectionMatrix;\t\tuniform mat4x4 obwModelviewMatrix;\t\t"
    L"attribute vec2 obwBaseTexCoords;\t\tattribute vec2 obwSecondTexCoords;\t\t"
    L"varying vec2 obwFragBaseTexCoords;\t\tvarying vec2 obwFragSecondTexCoords;\t\t"
    L"varying vec4 obwFragVertexColour;\t\t"
    L"void main()\t{\t\tobwFragBaseTexCoords = obwBaseTexCoords;\t\t"
    L"obwFragSecondTexCoords = obwSecondTexCoords;\t\tobwFragVertexColour = obwVertexColour;\t\t"
    // The modelview is column-major, the projection row by row: it multiplies as a row vector.
    L"gl_Position = (obwModelviewMatrix * obwVertexPosition) * obwProjectionMatrix;\t}";

const wchar_t* const GLESDrawer::defaultFragmentShader =
    L"\t#version 120\n"
    L"uniform vec4 obwColour;\t\tuniform sampler2D obwBaseTexture;\t\tuniform sampler2D obwSecondTexture;\t\t"
    L"uniform float obwTextureExists;\t\tuniform float obwUseVertexColour;\t\t"
    L"varying vec2 obwFragBaseTexCoords;\t\tvarying vec2 obwFragSecondTexCoords;\t\t"
    L"varying vec4 obwFragVertexColour;\t\t"
    L"void main()\t{\t\tvec4 b = texture2D(obwBaseTexture, obwFragBaseTexCoords);\t\t"
    L"vec4 s = texture2D(obwSecondTexture, obwFragSecondTexCoords);\t\t"
    L"vec4 col = mix(obwColour, obwFragVertexColour, obwUseVertexColour);\t\t"
    L"gl_FragColor = mix(col, col * b, obwTextureExists);\t}";

namespace {

// The default fragment program's result for an untextured draw in the uniform colour
// (obwTextureExists 0, obwUseVertexColour 0), without the texture lookups: both mixes then give
// obwColour exactly.
const wchar_t* const FillFragmentShader =
    L"#version 120\nuniform vec4 obwColour;\nvoid main() { gl_FragColor = obwColour; }\n";

// Generic attribute indices every program of the drawer is linked with; the vertex arrays use them.
enum Attribute : GLuint { PositionAttribute = 0, TexCoordAttribute = 1, ColourAttribute = 2 };
// Floats of an image vertex (x, y, u, v) and of a connected-line vertex (x, y, r, g, b, a).
const int QuadVertexFloats = 4;
const int LineVertexFloats = 6;
// The connected-line buffers start with room for this many points (two vertices each).
const std::size_t InitialLinePoints = 64;
// The unit quad as a strip, (0, 0), (0, 1), (1, 0), (1, 1): fills and sub-images scale it.
const float UnitQuad[8] = {0, 0, 0, 1, 1, 0, 1, 1};

void bindProgramAttributes(const GLExtensions& gl, unsigned int program) {
  gl.glBindAttribLocation(program, PositionAttribute, "obwVertexPosition");
  gl.glBindAttribLocation(program, TexCoordAttribute, "obwBaseTexCoords");
  gl.glBindAttribLocation(program, ColourAttribute, "obwVertexColour");
}

const void* byteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The four vertices of an image's strip: top-left, bottom-left, top-right, bottom-right.
void appendQuad(std::vector<float>& out, const Drawer::Image& image, bool upsideDown) {
  const float w = image.size.x, h = image.size.y;
  const float u0 = image.texturePosition.x, u1 = u0 + image.textureSize.x;
  float v0 = image.texturePosition.y, v1 = v0 + image.textureSize.y;
  if (upsideDown) std::swap(v0, v1);
  const float quad[16] = {0, 0, u0, v0, 0, h, u0, v1, w, 0, u1, v0, w, h, u1, v1};
  out.insert(out.end(), quad, quad + 16);
}

}  // namespace

// The OpenGL side of the drawer's fonts: every glyph found missing gets a quad of its own.
class GLESDrawer::FontTextures : public GLDrawerCommon::FontTextures {
public:
  explicit FontTextures(GLESDrawer& drawer)
      : GLDrawerCommon::FontTextures(drawer, drawer.boundTexture, drawer.linearFiltering), es(drawer) {}

  void registerGlyph(const std::wstring& name, const Drawer::Image& image, unsigned int texture) override {
    // It may be written again, hence dynamic.
    const ESImage record = es.makeImage(image, texture, GL_DYNAMIC_DRAW);
    if (!es.images.insert(name, record)) es.deleteQuadArray({record.vertexArray, record.vertexBuffer});
  }

protected:
  unsigned int textureOf(const std::wstring& image) const override { return es.getTexture(image); }

private:
  GLESDrawer& es;
};

GLESDrawer::GLESDrawer() : gl(new GLExtensions()), fontTextures(new FontTextures(*this)) {
  fontRenderer = &FreetypeFontAtlas::creator;
  linePngSize = orbwell_line_png_size;
  // No program: uniform locations of -1 take nothing, until initialise makes the default current.
  current = &shaders[L""];
}

GLESDrawer::~GLESDrawer() = default;

// ---- Support ----

bool GLESDrawer::isSupportedBy(const char* version, const char* extensions) {
  int major = 0, minor = 0;
  if (!GLExtensions::parseVersion(version, major, minor)) return false;
  return major >= 2 && GLExtensions::offersVertexArrayObjects(major, extensions);
}

bool GLESDrawer::isSupported() {
  GLExtensions table;
  table.load();
  const bool offered = isSupportedBy(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                     reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  if (!offered || !table.shaders || !table.bufferObjects || !table.vertexArrayObjects) return false;
  // A context that cannot build the default program could not draw anything.
  return canBuildProgram(defaultVertexShader, defaultFragmentShader);
}

bool GLESDrawer::canBuildProgram(const std::wstring& vertexSource, const std::wstring& fragmentSource) {
  GLExtensions table;
  table.load();
  if (!table.shaders) return false;
  const GLShaderProgram::Built built = GLShaderProgram::buildQuietly(
      table, vertexSource, fragmentSource, [&table](unsigned int program) { bindProgramAttributes(table, program); });
  const bool usable = built.usable();
  GLShaderProgram::destroy(table, built);
  return usable;
}

bool GLESDrawer::canSupport(GraphicsCapabilities capability) const {
  // Before initialise the answer comes from whichever context is current (none: no support).
  if (!gl->loaded && GLExtensions::contextIsCurrent()) gl->load();
  const bool version2 = gl->majorVersion >= 2;
  bool answer = false;
  switch (capability) {
    case Shaders: answer = version2 && gl->shaders; break;
    case FrameBuffer: answer = version2 && gl->framebufferObject; break;
    case VertexArrayObjects: answer = gl->vertexArrayObjects; break;
  }
  return GLDrawerCommon::reportCapability(logPrefix, capability, answer);
}

// ---- Set-up ----

void GLESDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
  windowSize = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
  gl->load();
  const DrawingArea fitted = GLDrawerCommon::fitAndLog(logPrefix, windowWidth, windowHeight, settings);
  drawingAreaSize = fitted.area;
  GLDrawerCommon::limitFontAtlases(*fontRenderer, GLDrawerCommon::logMaxTextureSize(logPrefix));
  GLDrawerCommon::setWindowViewport(logPrefix, windowWidth, windowHeight, fitted);
  viewport = fitted.viewport;
  loadDefaultShader();
  makeFillShader();
  makeFillArray();
  makeSubImageArray();
  makeLineArray();
  makeOffScreenTarget();
  setProjectionAndBlending();
  GLDrawerCommon::loadLineImage(*this, line_png, linePngSize);
}

void GLESDrawer::loadDefaultShader() {
  OBW_LOG(L"GLESDrawer: Loading default shader.");
  if (loadShader(defaultVertexShader, defaultFragmentShader, defaultShader)) {
    OBW_LOG(L"GLESDrawer: Default shader loaded.");
    useShader(defaultShader);
  } else {
    OBW_LOG(L"GLESDrawer: Could not load default shader. Will not be able to draw anything :(");
  }
}

void GLESDrawer::makeFillShader() {
  if (currentShader != defaultShader) return;
  defaultRecord = current;
  const GLExtensions& table = *gl;
  const GLShaderProgram::Built built =
      GLShaderProgram::buildQuietly(table, defaultVertexShader, FillFragmentShader,
                                    [&table](unsigned int program) { bindProgramAttributes(table, program); });
  if (!built.usable()) {
    GLShaderProgram::destroy(table, built);
    return;
  }
  fillShader.program = built.program;
  fillShader.projectionLocation = gl->glGetUniformLocation(built.program, "obwProjectionMatrix");
  fillShader.modelviewLocation = gl->glGetUniformLocation(built.program, "obwModelviewMatrix");
  fillShader.colourLocation = gl->glGetUniformLocation(built.program, "obwColour");
  fillShaderProjectionStale = true;
}

void GLESDrawer::makeFillArray() {
  const float black[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  fillVertexArray = makeUnitQuadArray(colourAttribute, 4, black, fillColourBuffer);
  OBW_LOG(L"GLESDrawer: fillRect() VAO initialised.");
}

void GLESDrawer::makeSubImageArray() {
  subImageVertexArray = makeUnitQuadArray(texCoordAttribute, 2, UnitQuad, subImageTexCoordBuffer);
  OBW_LOG(L"GLESDrawer: drawSubImage()/drawTiledImage() VAO initialised.");
}

unsigned int GLESDrawer::makeUnitQuadArray(int attribute, int components, const float* values,
                                           unsigned int& valuesBuffer) {
  const unsigned int vertexArray = beginVertexArray();
  newArrayBuffer(UnitQuad, 8, GL_STATIC_DRAW);
  enableAttribute(positionAttribute, 2, 2, 0);
  // The four vertices' values, rewritten by the draws.
  valuesBuffer = newArrayBuffer(values, 4 * components, GL_STREAM_DRAW);
  enableAttribute(attribute, components, components, 0);
  endVertexArray();
  return vertexArray;
}

void GLESDrawer::makeLineArray() {
  lineVertexData.clear();
  growLineData(InitialLinePoints);
  lineVertexArray = beginVertexArray();
  lineTexCoordBuffer = newArrayBuffer(nullptr, 0, GL_STATIC_DRAW);
  writeLineTexCoords(InitialLinePoints);
  enableAttribute(texCoordAttribute, 2, 2, 0);
  lineVertexBuffer = newArrayBuffer(lineVertexData.data(), lineVertexData.size(), GL_STREAM_DRAW);
  enableAttribute(positionAttribute, 2, LineVertexFloats, 0);
  enableAttribute(colourAttribute, 4, LineVertexFloats, 2);
  endVertexArray();
  OBW_LOG(L"GLESDrawer: Connected line VAO initialised.");
}

void GLESDrawer::growLineData(std::size_t points) {
  // Two vertices a point, each at (0, 0) in opaque black until a line is written over them.
  const float vertex[LineVertexFloats] = {0, 0, 0, 0, 0, 1};
  while (lineVertexData.size() < points * 2 * LineVertexFloats) {
    lineVertexData.insert(lineVertexData.end(), vertex, vertex + LineVertexFloats);
  }
}

void GLESDrawer::writeLineTexCoords(std::size_t points) {
  // u runs across the band; v is 0 at even points and 1 at odd ones. Pairs of points: the last
  // point of an odd count never has vertices of its own (the band stops two points before the end).
  const float pair[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  std::vector<float> texCoords;
  for (std::size_t k = 0; k < points / 2; ++k) texCoords.insert(texCoords.end(), pair, pair + 8);
  respecifyBuffer(lineTexCoordBuffer, texCoords.data(), texCoords.size(), GL_STATIC_DRAW);
}

void GLESDrawer::makeOffScreenTarget() {
  if (!canSupport(FrameBuffer)) return;
  const GLDrawerCommon::OffScreenTarget target =
      GLDrawerCommon::makeOffScreenTarget(logPrefix, *gl, drawingAreaSize);
  frameBuffer = target.frameBuffer;
  boundTexture = 0;
  // Drawn into with the screen's projection, the target holds the area's bottom row first; its quad
  // turns it the right way up again.
  const ESImage image = makeImage(target.image, target.texture, GL_STATIC_DRAW, true);
  if (!images.insert(GLDrawerCommon::frameBufferImage, image)) deleteQuadArray({image.vertexArray, image.vertexBuffer});
}

void GLESDrawer::setProjectionAndBlending() {
  loadOrthoProjection(drawingAreaSize.x, drawingAreaSize.y);
  GLDrawerCommon::setPremultipliedBlending();
  opaqueReplaces = true;
  blendEnabled = true;
}

// ---- Vertex arrays and buffers ----

// A context that lacks a group of entry points (isSupported() said so; the drawer was made all the
// same) gets none of its calls: each step goes on without them and its draws show nothing.

unsigned int GLESDrawer::beginVertexArray() {
  GLuint vertexArray = 0;
  if (!gl->vertexArrayObjects) return 0;
  gl->glGenVertexArrays(1, &vertexArray);
  gl->glBindVertexArray(vertexArray);
  return vertexArray;
}

void GLESDrawer::endVertexArray() {
  if (gl->vertexArrayObjects) gl->glBindVertexArray(0);
  boundVertexArray = 0;
  OBW_GL_CHECK();
}

unsigned int GLESDrawer::newArrayBuffer(const float* data, std::size_t floats, unsigned int usage) {
  GLuint buffer = 0;
  if (!gl->bufferObjects) return 0;
  gl->glGenBuffers(1, &buffer);
  respecifyBuffer(buffer, data, floats, usage);
  return buffer;
}

void GLESDrawer::respecifyBuffer(unsigned int buffer, const float* data, std::size_t floats, unsigned int usage) {
  if (!gl->bufferObjects) return;
  // A vertex array does not capture the array-buffer binding: bind the buffer itself every time.
  gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(floats * sizeof(float));
  gl->glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, usage);
  if (bytes > 0) gl->glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

void GLESDrawer::enableAttribute(int attribute, int components, int strideFloats, int offsetFloats) {
  // Generic attributes are GL 2.0's, and kept only in a vertex array of the drawer's own.
  if (!gl->shaders || !gl->vertexArrayObjects) return;
  gl->glEnableVertexAttribArray(attribute);
  gl->glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, strideFloats * sizeof(float),
                            byteOffset(offsetFloats * sizeof(float)));
}

GLESDrawer::QuadArray GLESDrawer::makeQuadArray(const std::vector<float>& vertices, unsigned int usage) {
  QuadArray arrays;
  arrays.vertexArray = beginVertexArray();
  arrays.vertexBuffer = newArrayBuffer(vertices.data(), vertices.size(), usage);
  enableAttribute(positionAttribute, 2, QuadVertexFloats, 0);
  enableAttribute(texCoordAttribute, 2, QuadVertexFloats, 2);
  endVertexArray();
  return arrays;
}

GLESDrawer::ESImage GLESDrawer::makeImage(const Drawer::Image& image, unsigned int texture, unsigned int usage,
                                          bool upsideDown) {
  std::vector<float> quad;
  appendQuad(quad, image, upsideDown);
  ESImage record = onArrays(image, texture, makeQuadArray(quad, usage));
  record.upsideDown = upsideDown;
  return record;
}

GLESDrawer::ESImage GLESDrawer::onArrays(const Drawer::Image& image, unsigned int texture, const QuadArray& arrays) {
  ESImage record;
  static_cast<Drawer::Image&>(record) = image;
  record.texture = texture;
  record.vertexArray = arrays.vertexArray;
  record.vertexBuffer = arrays.vertexBuffer;
  return record;
}

void GLESDrawer::deleteQuadArray(const QuadArray& arrays) {
  const GLuint vertexArray = arrays.vertexArray;
  const GLuint buffer = arrays.vertexBuffer;
  if (vertexArray != 0 && gl->vertexArrayObjects) gl->glDeleteVertexArrays(1, &vertexArray);
  if (buffer != 0 && gl->bufferObjects) gl->glDeleteBuffers(1, &buffer);
  if (vertexArray == boundVertexArray) boundVertexArray = 0;
}

void GLESDrawer::deleteTexture(unsigned int texture) {
  const GLuint name = texture;
  glDeleteTextures(1, &name);
  if (texture == boundTexture) boundTexture = 0;
  repeatingTextures.erase(texture);
  dropCachedTextUsing(texture);
}

// ---- Shader programs ----

bool GLESDrawer::loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                            const std::wstring& name) {
  const GLExtensions& table = *gl;
  const GLShaderProgram::Built built =
      GLShaderProgram::load(*this, logPrefix, table, vertexSource, fragmentSource, name,
                            [&table](unsigned int program) { bindProgramAttributes(table, program); });
  // A program that did not build would draw nothing: not loaded, so a caller can fall back. (Without
  // a program object the messages said so already.)
  if (!built.usable()) {
    GLShaderProgram::destroy(table, built);
    if (built.program != 0) OBW_LOG(L"GLESDrawer: Shader " << name << L" not loaded.");
    return false;
  }
  positionAttribute = PositionAttribute;
  texCoordAttribute = TexCoordAttribute;
  colourAttribute = ColourAttribute;
  if (shaders.find(name) == shaders.end()) {
    ShaderInternal record;
    record.program = built.program;
    record.projectionLocation = gl->glGetUniformLocation(built.program, "obwProjectionMatrix");
    record.modelviewLocation = gl->glGetUniformLocation(built.program, "obwModelviewMatrix");
    record.colourLocation = gl->glGetUniformLocation(built.program, "obwColour");
    record.baseTextureLocation = gl->glGetUniformLocation(built.program, "obwBaseTexture");
    record.textureExistsLocation = gl->glGetUniformLocation(built.program, "obwTextureExists");
    record.useVertexColourLocation = gl->glGetUniformLocation(built.program, "obwUseVertexColour");
    shaders.insert(std::make_pair(name, record));
  } else {
    // The first program under a name stays; the new one would never be used.
    GLShaderProgram::destroy(table, built);
  }
  OBW_GL_CHECK();
  OBW_LOG(L"GLESDrawer: Shader " << name << L" loaded.");
  return true;
}

void GLESDrawer::useShader(const std::wstring& name) {
  const std::wstring mapped = name.empty() ? std::wstring(defaultShader) : name;
  auto found = shaders.find(mapped);
  if (found == shaders.end()) {
    OBW_LOG(L"GLESDrawer: Could not find shader " << mapped << L" to use.");
    return;
  }
  currentShader = mapped;
  makeCurrent(found->second);
  // The projection now; the modelview with the next draw; "obwTextureExists" with the next
  // texture bound.
  sendProjection();
  boundTexture = 0;
}

void GLESDrawer::registerShaderParam(const std::wstring& name) {
  ShaderInternal& current = shader();
  std::string utf8;
  UTF8File::wstringToChar(name, utf8, false);
  current.params[name] = current.program != 0 ? gl->glGetUniformLocation(current.program, utf8.c_str()) : -1;
}

void GLESDrawer::setShaderParam(const std::wstring& name, float value) {
  const ShaderInternal& current = shader();
  auto param = current.params.find(name);
  if (param != current.params.end()) setUniform(param->second, value);
}

void GLESDrawer::releaseShader(const std::wstring& name) {
  const auto found = GLDrawerCommon::findShaderToRelease(logPrefix, shaders, name);
  if (found == shaders.end()) return;
  if (name == defaultShader) {
    OBW_LOG(L"GLESDrawer: The default shader " << name << L" is not released.");
    return;
  }
  // The draws use the current program's uniforms: they must never meet a deleted one.
  if (name == currentShader) {
    if (shaders.count(defaultShader)) {
      useShader(defaultShader);
    } else {
      currentShader.clear();
      makeCurrent(shaders[L""]);
    }
  }
  gl->glDeleteProgram(found->second.program);
  shaders.erase(found);
  OBW_LOG(L"GLESDrawer: Shader " << name << L" released.");
}

// ---- Images ----

void GLESDrawer::setFontRenderer(FontAtlas::Creator& /*creator*/) {}

void GLESDrawer::loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) {
  Drawer::Image image;
  const unsigned int texture =
      GLDrawerCommon::uploadSingleImage(logPrefix, L"Could not load image ", pixels, width, height, name,
                                        images.find(name) != nullptr, linearFiltering, boundTexture, image);
  if (texture == 0) return;
  images.insert(name, makeImage(image, texture, GL_STATIC_DRAW));
  OBW_LOG(L"GLESDrawer: Single image " << name << L" loaded.");
}

void GLESDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) {
  std::vector<Drawer::Image> entries;
  const unsigned int texture = GLDrawerCommon::uploadAtlas(logPrefix, L"Could not load image << ", pixels, width,
                                                           height, atlas, linearFiltering, boundTexture, entries);
  if (texture == 0) return;
  // One buffer for the whole atlas: the entries' quads in table order.
  std::vector<float> quads;
  for (const Drawer::Image& entry : entries) appendQuad(quads, entry, false);
  const QuadArray arrays = makeQuadArray(quads, GL_STATIC_DRAW);
  bool used = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ESImage record = onArrays(entries[i], texture, arrays);
    record.firstVertex = static_cast<int>(4 * i);
    used = images.insert(atlas.images[i].name, record) || used;
  }
  // Every name was taken: nothing would ever refer to the texture or its quads.
  if (!used) {
    deleteQuadArray(arrays);
    deleteTexture(texture);
  }
  GLDrawerCommon::logAtlasLoaded(logPrefix, atlas);
}

void GLESDrawer::releaseImage(const std::wstring& name) {
  // Images of one atlas share their arrays: each vertex array is deleted once, after the images go.
  std::map<unsigned int, unsigned int> arrays;
  GLDrawerCommon::releaseImage(
      logPrefix, images, name, [&arrays](const ESImage& image) { arrays[image.vertexArray] = image.vertexBuffer; },
      [this, &arrays](unsigned int texture) {
        for (const auto& entry : arrays) deleteQuadArray({entry.first, entry.second});
        deleteTexture(texture);
        boundTexture = 0;
        boundVertexArray = 0;
      });
}

const Drawer::Image* GLESDrawer::getInternalImageData(const std::wstring& name) const { return images.find(name); }

unsigned int GLESDrawer::getTexture(const std::wstring& name) const {
  const ESImage* image = images.find(name);
  return image ? image->texture : 0;
}

std::wstring GLESDrawer::getFrameBufferImage() const { return GLDrawerCommon::frameBufferImage; }

// ---- Fonts ----

void GLESDrawer::loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) {
  fonts.load(*fontRenderer, fontFileName, size, name, *fontTextures);
}

void GLESDrawer::releaseFont(const std::wstring& name) { fonts.release(name, *fontTextures); }

std::map<wchar_t, GlyphMetrics>::iterator GLESDrawer::loadMissingGlyph(wchar_t character,
                                                                       std::map<wchar_t, GlyphMetrics>& metrics,
                                                                       const std::wstring& fontName) {
  return fonts.loadMissingGlyph(character, metrics, fontName, *fontTextures);
}

const GLESDrawer::FontInternal* GLESDrawer::getFont(const std::wstring& name) const { return fonts.find(name); }
