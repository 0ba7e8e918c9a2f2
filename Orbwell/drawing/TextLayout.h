// TextLayout: a text laid out into positioned glyph images of one font (line feeds, word wrap,
// size factor, justification).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/FontAtlas.h"
#include "Orbwell/helper/TwoFloats.h"

class TextLayout {
public:
  enum Justification { Left = 0, Centre = 1, Right = 2 };

  struct GlyphPos {
    std::wstring imageName;
    TwoFloats position;      // top-left of the glyph image, relative to the text's position
    float width = 0;         // size x advance
    wchar_t character = 0;
  };

  // Adds glyphs that a font lacks; both drawers implement it.
  class MissingGlyphCallback {
  public:
    virtual ~MissingGlyphCallback() {}
    // The character's new entry in `metrics`, or metrics.end() when it cannot be had.
    virtual std::map<wchar_t, GlyphMetrics>::iterator loadMissingGlyph(
        wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics, const std::wstring& fontName) = 0;
  };

  TextLayout() = default;
  void clear() { glyphs.clear(); }

  // Replaces the contents with the layout of `text`; the callback must not be null.
  TextLayout& getLayoutForText(const std::wstring& text, std::map<wchar_t, GlyphMetrics>& metrics,
                               float maxWidth, float size, Justification justification,
                               const std::wstring& fontName, MissingGlyphCallback* callback);

  bool empty() const { return glyphs.empty(); }
  int size() const { return static_cast<int>(glyphs.size()); }
  const GlyphPos& operator[](int index) const { return glyphs[index]; }
  const std::vector<GlyphPos>& getGlyphs() const { return glyphs; }

private:
  void addLine(std::vector<GlyphPos>& line, float maxWidth, float lineWidth, Justification justification);
  std::vector<GlyphPos> glyphs;
};
