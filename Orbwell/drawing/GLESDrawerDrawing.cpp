// GLESDrawer: the drawing operations, the transforms, viewports, the off-screen target and blending.
#include "Orbwell/drawing/GLESDrawer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLDrawerCommon.h"
#include "Orbwell/drawing/GLExtensions.h"

namespace {

// drawLine places the line image as if it were 8 x 8 pixels: half its width across, an eighth of
// the length per pixel of its height along.
const float LineHalfWidth = 4.0f;
const float LinePerPixel = 0.125f;
// Floats a connected-line point takes: two vertices of x, y, r, g, b, a.
const std::size_t LinePointFloats = 12;

}  // namespace

// ---- Drawing state ----

GLESDrawer::ShaderInternal& GLESDrawer::shader() {
  assert(current != nullptr && "shaders.find(currentShader) != shaders.end()");
  return *current;
}

void GLESDrawer::makeCurrent(ShaderInternal& record) {
  current = &record;
  if (gl->shaders) gl->glUseProgram(record.program);
  // A program keeps the uniforms it last received, which may be none: send everything afresh.
  sent = SentUniforms();
}

void GLESDrawer::setUniform(int location, float value) {
  // Location -1 (no program, or a program without the uniform) takes nothing.
  if (location != -1) gl->glUniform1f(location, value);
}

void GLESDrawer::setColour(const ThreeFloats& colour, float alpha) {
  const float rgba[4] = {colour.x * alpha, colour.y * alpha, colour.z * alpha, alpha};
  if (sent.colour && std::equal(rgba, rgba + 4, sent.rgba)) return;
  const int location = shader().colourLocation;
  if (location != -1) gl->glUniform4f(location, rgba[0], rgba[1], rgba[2], rgba[3]);
  sent.colour = true;
  std::copy(rgba, rgba + 4, sent.rgba);
}

void GLESDrawer::sendModelview() {
  if (sent.modelview) return;
  const int location = shader().modelviewLocation;
  if (location != -1) gl->glUniformMatrix4fv(location, 1, GL_FALSE, modelview.matrix);
  sent.modelview = true;
}

void GLESDrawer::sendProjection() {
  const int location = shader().projectionLocation;
  if (location != -1) gl->glUniformMatrix4fv(location, 1, GL_FALSE, projection.matrix);
}

void GLESDrawer::loadOrthoProjection(float right, float bottom) {
  projection.generateOrthoProjection(0.0f, right, bottom, 0.0f);
  sendProjection();
  fillShaderProjectionStale = true;
}

void GLESDrawer::bindTexture(unsigned int texture) {
  if (texture == boundTexture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  setUniform(shader().textureExistsLocation, 1.0f);
  boundTexture = texture;
}

void GLESDrawer::bindVertexArray(unsigned int vertexArray) {
  if (vertexArray == boundVertexArray) return;
  if (gl->vertexArrayObjects) gl->glBindVertexArray(vertexArray);
  boundVertexArray = vertexArray;
}

const GLESDrawer::ESImage* GLESDrawer::findLineImage(const std::wstring& name) const {
  const ESImage* image = images.find(name);
  return image ? image : images.find(GLDrawerCommon::lineImage);
}

void GLESDrawer::drawQuad(unsigned int texture, unsigned int vertexArray, int firstVertex, const ThreeFloats& colour,
                          float alpha) {
  sent.modelview = false;  // the placed one
  sendModelview();
  bindTexture(texture);
  bindVertexArray(vertexArray);
  setColour(colour, alpha);
  glDrawArrays(GL_TRIANGLE_STRIP, firstVertex, 4);
  modelview.pop();
  sent.modelview = false;
}

void GLESDrawer::writeSubImageTexCoords(const float (&texCoords)[8]) {
  respecifyBuffer(subImageTexCoordBuffer, texCoords, 8, GL_STREAM_DRAW);
}

// ---- Frames ----

void GLESDrawer::beginDrawing() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  modelview.identity();
  sent.modelview = false;
}

void GLESDrawer::endDrawing() {
  boundTexture = 0;
  modelview.clear();
  ageTextCache();
  OBW_GL_CHECK();
}

void GLESDrawer::getScreenPixels(std::vector<unsigned char>& pixels) {
  GLDrawerCommon::readWindowPixels(windowSize, pixels);
}

// ---- Images ----

void GLESDrawer::drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                           const ThreeFloats& colour, float alpha) {
  const ESImage* image = images.find(name);
  if (!image) return;
  modelview.push();
  modelview.translate(position.x, position.y, 0.0f);
  if (scale.x != 1.0f || scale.y != 1.0f) modelview.scale(scale.x, scale.y, 1.0f);
  drawQuad(image->texture, image->vertexArray, image->firstVertex, colour, alpha);
}

void GLESDrawer::drawRotImage(const std::wstring& name, const TwoFloats& position, float angle,
                              const TwoFloats& pivot, const TwoFloats& scale, const ThreeFloats& colour,
                              float alpha) {
  const ESImage* image = images.find(name);
  if (!image) return;
  modelview.push();
  modelview.translate(position.x, position.y, 0.0f);
  modelview.translate(pivot.x * scale.x, pivot.y * scale.y, 0.0f);
  // GLMatrix turns counterclockwise on a y-down area; the drawer's angles turn clockwise.
  modelview.rotate(-angle, 0.0f, 0.0f, 1.0f);
  modelview.translate(-pivot.x * scale.x, -pivot.y * scale.y, 0.0f);
  if (scale.x != 1.0f || scale.y != 1.0f) modelview.scale(scale.x, scale.y, 1.0f);
  drawQuad(image->texture, image->vertexArray, image->firstVertex, colour, alpha);
}

void GLESDrawer::drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                              const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                              float alpha) {
  const ESImage* image = images.find(name);
  if (!image) return;
  const float px = image->texturePosition.x, py = image->texturePosition.y;
  const float ex = image->textureSize.x, ey = image->textureSize.y;
  const float left = px + subPosition.x * ex, right = px + (subPosition.x + subSize.x) * ex;
  float top = py + subPosition.y * ey, bottom = py + (subPosition.y + subSize.y) * ey;
  // A texture whose rows run bottom-up counts the fractions from its other end.
  if (image->upsideDown) {
    top = py + (1.0f - subPosition.y) * ey;
    bottom = py + (1.0f - subPosition.y - subSize.y) * ey;
  }
  const float texCoords[8] = {left, top, left, bottom, right, top, right, bottom};
  modelview.push();
  modelview.translate(position.x, position.y, 0.0f);
  modelview.scale(scale.x * image->size.x * subSize.x, scale.y * image->size.y * subSize.y, 1.0f);
  writeSubImageTexCoords(texCoords);
  drawQuad(image->texture, subImageVertexArray, 0, colour, alpha);
}

void GLESDrawer::drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                                const TwoFloats& textureOffset, const TwoFloats& textureSize,
                                const ThreeFloats& colour, float alpha) {
  const ESImage* image = images.find(name);
  if (!image) return;
  bindTexture(image->texture);
  // Also when the texture was bound already (by a plain draw), so the first tiled draw tiles too.
  if (repeatingTextures.insert(image->texture).second) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  const float ox = textureOffset.x, sx = textureSize.x;
  float top = textureOffset.y, bottom = textureOffset.y + textureSize.y;
  // A texture whose rows run bottom-up counts v from its other end.
  if (image->upsideDown) {
    top = 1.0f - top;
    bottom = 1.0f - bottom;
  }
  const float texCoords[8] = {ox, top, ox, bottom, ox + sx, top, ox + sx, bottom};
  modelview.push();
  modelview.translate(position.x, position.y, 0.0f);
  modelview.scale(size.x, size.y, 1.0f);
  writeSubImageTexCoords(texCoords);
  drawQuad(image->texture, subImageVertexArray, 0, colour, alpha);
}

// ---- Lines ----

void GLESDrawer::drawLine(const std::wstring& imageName, const TwoFloats& start, const TwoFloats& end,
                          const ThreeFloats& colour, float alpha) {
  const ESImage* image = findLineImage(imageName);
  if (!image) return;
  const TwoFloats d = end - start;
  const float angle = std::atan2(d.x, d.y);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  modelview.push();
  // The middle of the image's top edge on start, its height stretched to the length, turned onto d.
  modelview.translate(start.x - LineHalfWidth, start.y, 0.0f);
  modelview.translate(LineHalfWidth, 0.0f, 0.0f);
  modelview.rotate(angle, 0.0f, 0.0f, 1.0f);
  modelview.translate(-LineHalfWidth, 0.0f, 0.0f);
  modelview.scale(1.0f, length * LinePerPixel, 0.0f);
  drawQuad(image->texture, image->vertexArray, image->firstVertex, colour, alpha);
}

void GLESDrawer::drawConnectedLine(const std::wstring& imageName, const std::vector<TwoFloats>& points,
                                   const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                                   const std::vector<float>& alphas) {
  // Vectors of different lengths: only the points that have every attribute are used.
  const std::size_t n = std::min(std::min(points.size(), halfWidths.size()), std::min(colours.size(), alphas.size()));
  if (n < 4) return;
  const ESImage* image = findLineImage(imageName);
  if (!image) return;
  // bindTexture also sets "obwTextureExists": the soft edges show even as a program's first draw.
  bindTexture(image->texture);
  bindVertexArray(lineVertexArray);
  if (n * LinePointFloats > lineVertexData.size()) {
    growLineData(n);
    writeLineTexCoords(n);
  }
  // Each point but the last two: its edge across the segment that leaves it.
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const TwoFloats d = points[i + 1] - points[i];
    const TwoFloats edge = TwoFloats(d.y, -d.x).normal() * halfWidths[i];
    const float a = alphas[i];
    const float vertices[LinePointFloats] = {
        points[i].x - edge.x, points[i].y - edge.y, colours[i].x * a, colours[i].y * a, colours[i].z * a, a,
        points[i].x + edge.x, points[i].y + edge.y, colours[i].x * a, colours[i].y * a, colours[i].z * a, a};
    std::copy(vertices, vertices + LinePointFloats, lineVertexData.begin() + i * LinePointFloats);
  }
  respecifyBuffer(lineVertexBuffer, lineVertexData.data(), (n - 2) * LinePointFloats, GL_STREAM_DRAW);
  sendModelview();
  setUniform(shader().useVertexColourLocation, 1.0f);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(2 * n - 4));
  setUniform(shader().useVertexColourLocation, 0.0f);
}

// ---- Fills ----

void GLESDrawer::fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour,
                          float alpha) {
  glBindTexture(GL_TEXTURE_2D, 0);
  boundTexture = 0;
  drawFill(position, size, &colour, alpha);
}

void GLESDrawer::fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                              const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) {
  const ThreeFloats& t = topColour;
  const ThreeFloats& b = bottomColour;
  const float ta = topAlpha, ba = bottomAlpha;
  // In strip order: top-left, bottom-left, top-right, bottom-right.
  const float colours[16] = {t.x * ta, t.y * ta, t.z * ta, ta, b.x * ba, b.y * ba, b.z * ba, ba,
                             t.x * ta, t.y * ta, t.z * ta, ta, b.x * ba, b.y * ba, b.z * ba, ba};
  respecifyBuffer(fillColourBuffer, colours, 16, GL_STREAM_DRAW);
  drawFill(position, size, nullptr, 1.0f);
}

void GLESDrawer::drawFill(const TwoFloats& position, const TwoFloats& size, const ThreeFloats* colour,
                          float alpha) {
  modelview.push();
  modelview.translate(position.x, position.y, 0.0f);
  modelview.scale(size.x, size.y, 1.0f);
  bindVertexArray(fillVertexArray);
  if (colour && fillShader.program != 0 && current == defaultRecord) {
    drawFillWithFillShader(*colour, alpha);
    // The default program never received the placed modelview.
    modelview.pop();
    return;
  }
  sent.modelview = false;  // the placed one
  sendModelview();
  if (colour) setColour(*colour, alpha);
  const ShaderInternal& program = shader();
  setUniform(program.textureExistsLocation, 0.0f);
  setUniform(program.useVertexColourLocation, colour ? 0.0f : 1.0f);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (!colour) setUniform(program.useVertexColourLocation, 0.0f);
  // Textured draws that find their texture bound already expect it on.
  setUniform(program.textureExistsLocation, 1.0f);
  modelview.pop();
  sent.modelview = false;
}

void GLESDrawer::drawFillWithFillShader(const ThreeFloats& colour, float alpha) {
  const ShaderInternal& fill = fillShader;
  gl->glUseProgram(fill.program);
  if (fillShaderProjectionStale) {
    gl->glUniformMatrix4fv(fill.projectionLocation, 1, GL_FALSE, projection.matrix);
    fillShaderProjectionStale = false;
  }
  gl->glUniformMatrix4fv(fill.modelviewLocation, 1, GL_FALSE, modelview.matrix);
  gl->glUniform4f(fill.colourLocation, colour.x * alpha, colour.y * alpha, colour.z * alpha, alpha);
  // Blending would give the source exactly: skip reading the destination. Without blending there
  // is nothing to skip (nor to switch back on).
  const bool unblended = alpha == 1.0f && opaqueReplaces && blendEnabled;
  if (unblended) glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (unblended) glEnable(GL_BLEND);
  gl->glUseProgram(shader().program);  // which keeps what it was sent
}

// ---- Transforms and viewports ----

void GLESDrawer::translate(const TwoFloats& offset) {
  modelview.translate(offset.x, offset.y, 0.0f);
  sent.modelview = false;
}

void GLESDrawer::scale(const TwoFloats& factors) {
  modelview.scale(factors.x, factors.y, 0.0f);
  sent.modelview = false;
}

void GLESDrawer::rotate(float angle, const TwoFloats& pivot) {
  modelview.translate(pivot.x, pivot.y, 0.0f);
  modelview.rotate(-angle, 0.0f, 0.0f, 1.0f);
  modelview.translate(-pivot.x, -pivot.y, 0.0f);
  sent.modelview = false;
}

void GLESDrawer::setViewport(const TwoFloats& position, const TwoFloats& size) {
  const DrawingArea::IntViewport r = DrawingArea::subViewport(viewport, drawingAreaSize, position, size);
  glViewport(r.x, r.y, r.width, r.height);
  loadOrthoProjection(size.x, size.y);
}

void GLESDrawer::resetViewport() {
  const DrawingArea::IntViewport r = DrawingArea::truncated(viewport);
  glViewport(r.x, r.y, r.width, r.height);
  loadOrthoProjection(drawingAreaSize.x, drawingAreaSize.y);
}

void GLESDrawer::startFrameBufferDrawing() {
  if (frameBuffer == 0) return;
  gl->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  modelview.identity();
  sent.modelview = false;
  glViewport(0, 0, static_cast<int>(drawingAreaSize.x), static_cast<int>(drawingAreaSize.y));
  // The screen's projection: the target's first row holds the area's bottom row.
  loadOrthoProjection(drawingAreaSize.x, drawingAreaSize.y);
}

void GLESDrawer::endFrameBufferDrawing() {
  if (frameBuffer != 0) gl->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  resetViewport();
}

// ---- Blending ----

void GLESDrawer::setBlendMode(int mode) {
  GLDrawerCommon::setBlendMode(logPrefix, *gl, customBlendModes, mode);
  // Mode 0 weighs an opaque source by 1 and the destination by 0; mode 1 adds, and what a custom
  // mode sets is unknown. An id without a mode leaves the blend state as it was.
  if (mode == 0) {
    opaqueReplaces = true;
  } else if (mode == 1) {
    opaqueReplaces = false;
  } else {
    const auto custom = customBlendModes.find(mode);
    if (custom == customBlendModes.end() || !custom->second) return;
    opaqueReplaces = false;
    // It may also have switched blending on or off, which the built-in modes leave as it is.
    blendEnabled = glIsEnabled(GL_BLEND) == GL_TRUE;
  }
}

void GLESDrawer::registerCustomBlendMode(int id, CustomBlendMode* mode) {
  customBlendModes.insert(std::make_pair(id, mode));
}
