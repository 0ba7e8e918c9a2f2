// GLESDrawer: text, drawn glyph by glyph or from the per-layout cache of vertex arrays.
#include "Orbwell/drawing/GLESDrawer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <vector>

#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLDrawerCommon.h"
#include "Orbwell/drawing/GLExtensions.h"

// Draws text in two ways. This overload lays the text out at the requested size and hands the
// glyphs to GLDrawerCommon::drawGlyphs; the one taking a TextLayout keeps quads in a vertex array,
// cached under the layout's address and grouped by texture, so a repeated draw costs one strip per
// texture. Cache entries are built on first use, age once per endDrawing, and go when idle too
// long or when a texture they use is dropped.
void GLESDrawer::drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position,
                          float lineWidth, TextLayout::Justification justification, float size,
                          const ThreeFloats& colour, float alpha) {
  FontInternal* found = fonts.find(font);
  if (!found) return;
  GLDrawerCommon::drawGlyphs(
      *this, textLayout.getLayoutForText(text, found->metrics, lineWidth, size, justification, font, this), position,
      size, colour, alpha);
}

// The layout's glyphs win over the arguments: once it holds any, text, lineWidth and justification
// are ignored, so a caller must empty it before different text can show.
void GLESDrawer::drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout,
                          const TwoFloats& position, float lineWidth, TextLayout::Justification justification,
                          float size, const ThreeFloats& colour, float alpha) {
  FontInternal* found = fonts.find(font);
  if (!found) return;
  // Always at size 1: the cached quads are scaled by the size of each draw. A layout that holds
  // glyphs but no entry (expired, or new at a destroyed layout's address) is cached as it is.
  const bool laidOut = layout.empty();
  if (laidOut) layout.getLayoutForText(text, found->metrics, lineWidth, 1.0f, justification, font, this);
  // A fresh layout is rebuilt even if its address has an entry, because that entry holds the quads
  // of the earlier glyphs.
  if (laidOut || cachedTextLayoutData.find(&layout) == cachedTextLayoutData.end()) {
    createTextLayoutData(&layout, layout.getGlyphs());
  }
  auto it2 = cachedTextLayoutData.find(&layout);
  assert(it2 != cachedTextLayoutData.end() && "it2 != cachedTextLayoutData.end()");
  drawCachedTextLayout(it2->second, position, size, colour, alpha);
}

void GLESDrawer::createTextLayoutData(TextLayout* layout, const std::vector<TextLayout::GlyphPos>& glyphs) {
  // The glyphs by texture, ascending texture name, each group in layout order; glyphs without an
  // image are left out.
  std::map<unsigned int, std::vector<std::pair<const ESImage*, TwoFloats>>> byTexture;
  for (const TextLayout::GlyphPos& glyph : glyphs) {
    const ESImage* image = images.find(glyph.imageName);
    if (image) byTexture[image->texture].push_back(std::make_pair(image, glyph.position));
  }
  // The insert below does not replace an existing key, so the old entry must go first, and its GL
  // objects with it or they would leak.
  auto old = cachedTextLayoutData.find(layout);
  if (old != cachedTextLayoutData.end()) {
    deleteQuadArray({old->second.vertexArray, old->second.vertexBuffer});
    cachedTextLayoutData.erase(old);
  }
  TextLayoutData data;
  std::vector<float> vertices;
  for (const auto& group : byTexture) {
    TextLayoutData::TextureData textureData;
    textureData.texture = group.first;
    // Counted in vertices of four floats (x, y, u, v). A glyph adds 24 floats, so after a first
    // group of three glyphs the next starts at 72 / 4 = 18.
    textureData.first = static_cast<int>(vertices.size() / 4);
    for (const auto& glyph : group.second) appendGlyph(vertices, *glyph.first, glyph.second);
    textureData.count = static_cast<int>(vertices.size() / 4) - textureData.first;
    data.groups.push_back(textureData);
  }
  const QuadArray arrays = makeQuadArray(vertices, GL_STATIC_DRAW);
  data.vertexArray = arrays.vertexArray;
  data.vertexBuffer = arrays.vertexBuffer;
  cachedTextLayoutData.insert(std::make_pair(layout, data));
}

// Six vertices per glyph, an even number, so every glyph in the strip starts with the same
// winding. Texture coordinates are baked in here and do not follow later changes to the image.
void GLESDrawer::appendGlyph(std::vector<float>& vertices, const ESImage& image, const TwoFloats& at) {
  const float x0 = at.x, y0 = at.y, x1 = at.x + image.size.x, y1 = at.y + image.size.y;
  const float u0 = image.texturePosition.x, v0 = image.texturePosition.y;
  const float u1 = u0 + image.textureSize.x, v1 = v0 + image.textureSize.y;
  // The first and last vertices twice: degenerate triangles join the glyphs of a group into one strip.
  const float glyph[24] = {x0, y0, u0, v0, x0, y0, u0, v0, x0, y1, u0, v1,
                           x1, y0, u1, v0, x1, y1, u1, v1, x1, y1, u1, v1};
  vertices.insert(vertices.end(), glyph, glyph + 24);
}

void GLESDrawer::drawCachedTextLayout(TextLayoutData& data, const TwoFloats& position, float size,
                                      const ThreeFloats& colour, float alpha) {
  modelview.push();
  // Translating before scaling keeps the position itself unscaled: at position 100 and size 2, a
  // glyph at x 10 lands at 120.
  modelview.translate(position.x, position.y, 0.0f);
  if (size != 1.0f) modelview.scale(size, size, 1.0f);
  sent.modelview = false;  // the placed one
  sendModelview();
  bindVertexArray(data.vertexArray);
  setColour(colour, alpha);
  for (const TextLayoutData::TextureData& group : data.groups) {
    bindTexture(group.texture);
    glDrawArrays(GL_TRIANGLE_STRIP, group.first, group.count);
  }
  modelview.pop();
  sent.modelview = false;
  data.idleFrames = 0;
}

// Runs at the end of each frame, after drawing has reset the count to 0. With cacheExpiryFrames at
// 2, the frame of the draw leaves 1, the next idle frame 2, and the second idle frame reaches 3
// and deletes the entry.
void GLESDrawer::ageTextCache() {
  for (auto it = cachedTextLayoutData.begin(); it != cachedTextLayoutData.end();) {
    if (++it->second.idleFrames > cacheExpiryFrames) {
      deleteQuadArray({it->second.vertexArray, it->second.vertexBuffer});
      it = cachedTextLayoutData.erase(it);
    } else {
      ++it;
    }
  }
}

// The whole entry goes even if one group of several uses the texture, since the groups share one
// vertex array. The layout keeps its glyphs, so its next draw rebuilds the entry from the images
// found then.
void GLESDrawer::dropCachedTextUsing(unsigned int texture) {
  for (auto it = cachedTextLayoutData.begin(); it != cachedTextLayoutData.end();) {
    const std::vector<TextLayoutData::TextureData>& groups = it->second.groups;
    const bool uses = std::any_of(groups.begin(), groups.end(),
                                  [texture](const TextLayoutData::TextureData& g) { return g.texture == texture; });
    if (uses) {
      deleteQuadArray({it->second.vertexArray, it->second.vertexBuffer});
      it = cachedTextLayoutData.erase(it);
    } else {
      ++it;
    }
  }
}

// Null for a layout that was not drawn yet or whose entry was dropped. The pointer must not be
// kept past the entry's removal or rebuilding.
const GLESDrawer::TextLayoutData* GLESDrawer::getCachedTextLayoutData(const TextLayout* layout) const {
  auto found = cachedTextLayoutData.find(layout);
  return found == cachedTextLayoutData.end() ? nullptr : &found->second;
}
