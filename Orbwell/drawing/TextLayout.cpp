// TextLayout: line feeds, word wrap at a maximum width, size factor and justification.
#include "Orbwell/drawing/TextLayout.h"

#include <cassert>
#include <cstddef>

namespace {

// A glyph of the line being built, with the text index it came from (wrapping resumes by index,
// which stays right when characters without a glyph were skipped).
struct LineGlyph {
  TextLayout::GlyphPos glyph;
  std::size_t index;
};

// The line advance after a line feed: the lineHeight of the table's first entry (the smallest code);
// an empty table has no line height, so the line feed then advances by 0.
float firstLineHeight(const std::map<wchar_t, GlyphMetrics>& metrics) {
  return metrics.empty() ? 0.0f : metrics.begin()->second.lineHeight;
}

}  // namespace

void TextLayout::addLine(std::vector<GlyphPos>& line, float maxWidth, float lineWidth,
                         Justification justification) {
  float offset = 0.0f;
  if (justification == Centre) offset = (maxWidth - lineWidth) * 0.5f;
  else if (justification == Right) offset = maxWidth - lineWidth;
  for (GlyphPos& g : line) {
    g.position.x += offset;
    glyphs.push_back(g);
  }
}

TextLayout& TextLayout::getLayoutForText(const std::wstring& text, std::map<wchar_t, GlyphMetrics>& metrics,
                                         float maxWidth, float size, Justification justification,
                                         const std::wstring& fontName, MissingGlyphCallback* callback) {
  assert(callback != nullptr);
  glyphs.clear();
  std::vector<LineGlyph> line;
  float x = 0.0f;
  float y = 0.0f;

  auto endLine = [&](float width) {
    std::vector<GlyphPos> placed;
    placed.reserve(line.size());
    for (const LineGlyph& g : line) placed.push_back(g.glyph);
    addLine(placed, maxWidth, width, justification);
    line.clear();
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == L'\n') {
      endLine(x);
      y += size * firstLineHeight(metrics);
      x = 0.0f;
      ++i;
      continue;
    }
    auto m = metrics.find(c);
    if (m == metrics.end()) {
      m = callback->loadMissingGlyph(c, metrics, fontName);
      // A glyph the font cannot supply is left out.
      if (m == metrics.end()) {
        ++i;
        continue;
      }
    }
    const GlyphMetrics& gm = m->second;
    const float advance = size * gm.advance;
    const bool fits = advance + x <= maxWidth;
    // A character wider than the whole line goes on a line of its own instead of wrapping forever.
    if (fits || line.empty()) {
      GlyphPos g;
      g.imageName = gm.imageName;
      g.position = TwoFloats(x + size * gm.xOffset, y - size * gm.top);
      g.width = advance;
      g.character = c;
      line.push_back(LineGlyph{g, i});
      x += advance;
      ++i;
      continue;
    }

    // Wrap: break at the last space of the line, dropping it, and go on after it.
    std::size_t space = line.size();
    for (std::size_t k = line.size(); k-- > 0;) {
      if (line[k].glyph.character == L' ') {
        space = k;
        break;
      }
    }
    if (space < line.size()) {
      const std::size_t resume = line[space].index + 1;
      while (line.size() > space) {
        x -= line.back().glyph.width;
        line.pop_back();
      }
      i = resume;
    } else if (line.size() >= 2) {
      // No space: the last glyph moves down with the character that did not fit.
      x -= line.back().glyph.width;
      i = line.back().index;
      line.pop_back();
    }
    // A line of one glyph without a space ends unchanged; the character starts the next line.
    endLine(x);
    y += size * gm.lineHeight;
    x = 0.0f;
  }
  if (!line.empty()) endLine(x);
  return *this;
}
