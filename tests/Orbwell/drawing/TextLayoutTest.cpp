// Tests of TextLayout against a hand-made metrics table: line feeds, size, word wrap, justification,
// missing glyphs and the cases where wrapping cannot move anything back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/TextLayout.h"

namespace {

GlyphMetrics glyph(const std::wstring& image, float advance, float xOffset, float top, float lineHeight) {
  GlyphMetrics m;
  m.imageName = image;
  m.width = advance - 2;
  m.advance = advance;
  m.xOffset = xOffset;
  m.top = top;
  m.lineHeight = lineHeight;
  return m;
}

// The space is the table's first entry, so a line feed advances by its lineHeight (20); the
// lineHeights of the others differ so a wrong source of the line advance shows.
std::map<wchar_t, GlyphMetrics> table() {
  std::map<wchar_t, GlyphMetrics> t;
  t[L' '] = glyph(L"F ", 5, 0, 0, 20);
  t[L'A'] = glyph(L"FA", 10, 1, 8, 21);
  t[L'B'] = glyph(L"FB", 12, 2, 9, 23);
  t[L'W'] = glyph(L"FW", 50, 0, 8, 25);
  return t;
}

// Supplies 'C' (advance 7) on request and refuses every other character; counts the requests.
class FakeCallback : public TextLayout::MissingGlyphCallback {
public:
  std::map<wchar_t, GlyphMetrics>::iterator loadMissingGlyph(wchar_t character,
                                                             std::map<wchar_t, GlyphMetrics>& metrics,
                                                             const std::wstring& fontName) override {
    requests.push_back(character);
    lastFont = fontName;
    if (supply.find(character) == std::wstring::npos) return metrics.end();
    return metrics.insert(std::make_pair(character, glyph(std::wstring(L"F") + character, 7, 0.5f, 6, 21))).first;
  }
  std::wstring supply = L"C";
  std::wstring requests;
  std::wstring lastFont;
};

struct Layout {
  std::map<wchar_t, GlyphMetrics> metrics = table();
  FakeCallback callback;
  TextLayout layout;
  const TextLayout& run(const std::wstring& text, float maxWidth = 1000, float size = 1,
                        TextLayout::Justification j = TextLayout::Left) {
    return layout.getLayoutForText(text, metrics, maxWidth, size, j, L"F", &callback);
  }
  std::wstring characters() const {
    std::wstring s;
    for (const TextLayout::GlyphPos& g : layout.getGlyphs()) s += g.character;
    return s;
  }
};

#define EXPECT_AT(glyphPos, ex, ey)              \
  do {                                           \
    EXPECT_FLOAT_EQ((glyphPos).position.x, ex);  \
    EXPECT_FLOAT_EQ((glyphPos).position.y, ey);  \
  } while (0)

TEST(TextLayoutTest, EmptyTextsAndLineFeedsOnlyGiveEmptyLayouts) {
  Layout l;
  l.run(L"A");
  EXPECT_FALSE(l.layout.empty());
  EXPECT_TRUE(l.run(L"").empty());  // the previous contents are replaced
  EXPECT_TRUE(l.run(L"\n\n\n").empty());
  EXPECT_TRUE(l.callback.requests.empty());  // line feeds never reach the callback
}

TEST(TextLayoutTest, LineFeedAdvancesByTheFirstEntrysLineHeightAndSizeScalesEverything) {
  struct Case {
    float size;
  } cases[] = {{1}, {2}};
  for (const Case& c : cases) {
    Layout l;
    const TextLayout& r = l.run(L"A\nB", 1000, c.size);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].imageName, L"FA");
    EXPECT_AT(r[0], c.size * 1, -c.size * 8);
    EXPECT_AT(r[1], c.size * 2, c.size * (20 - 9));
    EXPECT_FLOAT_EQ(r[0].width, c.size * 10);
    EXPECT_FLOAT_EQ(r[1].width, c.size * 12);
  }
}

TEST(TextLayoutTest, WordsWrapAtSpacesWhichAreDropped) {
  Layout l;
  // "AA " is 25 wide and fits exactly; the next A does not.
  const TextLayout& r = l.run(L"AA AA AA", 25);
  EXPECT_EQ(l.characters(), L"AAAAAA");
  ASSERT_EQ(r.size(), 6);
  for (int line = 0; line < 3; ++line) {
    // A wrap advances by the lineHeight of the character that did not fit ('A': 21).
    EXPECT_AT(r[line * 2], 1, line * 21.0f - 8);
    EXPECT_AT(r[line * 2 + 1], 11, line * 21.0f - 8);
  }
}

TEST(TextLayoutTest, JustificationShiftsEachLineByItsFreeWidth) {
  struct Case {
    TextLayout::Justification j;
    float offset;  // the line "AB" is 22 wide in a width of 100
  } cases[] = {{TextLayout::Left, 0}, {TextLayout::Centre, 39}, {TextLayout::Right, 78}};
  for (const Case& c : cases) {
    Layout l;
    const TextLayout& r = l.run(L"AB", 100, 1, c.j);
    ASSERT_EQ(r.size(), 2);
    EXPECT_AT(r[0], c.offset + 1, -8);
    EXPECT_AT(r[1], c.offset + 12, -9);
  }
  // Right-justified wrapped lines end at the width (bearing apart): each line "AA" is 20 wide.
  Layout l;
  const TextLayout& r = l.run(L"AA AA", 25, 1, TextLayout::Right);
  ASSERT_EQ(r.size(), 4);
  EXPECT_FLOAT_EQ(r[1].position.x - 1 + r[1].width, 25);
  EXPECT_FLOAT_EQ(r[3].position.x - 1 + r[3].width, 25);
}

TEST(TextLayoutTest, WithoutASpaceTheLastGlyphMovesDownWithTheOverflowingOne) {
  Layout l;
  // A A A fit in 35; B does not: the third A moves to the next line with B.
  const TextLayout& r = l.run(L"AAAB", 35);
  EXPECT_EQ(l.characters(), L"AAAB");
  ASSERT_EQ(r.size(), 4);
  EXPECT_AT(r[1], 11, -8);
  EXPECT_AT(r[2], 1, 23 - 8);   // B's lineHeight
  EXPECT_AT(r[3], 12, 23 - 9);
}

TEST(TextLayoutTest, AnOverflowingSpaceFollowsTheMovedGlyph) {
  Layout l;
  const TextLayout& r = l.run(L"AAA B", 30);
  EXPECT_EQ(l.characters(), L"AAA B");
  ASSERT_EQ(r.size(), 5);
  EXPECT_AT(r[2], 1, 20 - 8);  // the space's lineHeight
  EXPECT_EQ(r[3].character, L' ');
  EXPECT_AT(r[3], 10, 20);
  EXPECT_AT(r[4], 17, 20 - 9);
}

TEST(TextLayoutTest, CharactersWiderThanTheLineGetALineOfTheirOwn) {
  Layout l;
  const TextLayout& r = l.run(L"AWA", 30);
  ASSERT_EQ(l.characters(), L"AWA");
  EXPECT_AT(r[0], 1, -8);
  EXPECT_AT(r[1], 0, 25 - 8);
  EXPECT_AT(r[2], 1, 25 + 21 - 8);
  // A width smaller than every glyph still places each character once, one per line.
  Layout narrow;
  narrow.run(L"ABAB", 1);
  EXPECT_EQ(narrow.characters(), L"ABAB");
}

TEST(TextLayoutTest, MissingGlyphsAreAskedForOnceAndSkippedWhenRefused) {
  Layout l;
  const TextLayout& r = l.run(L"ACXAC");
  EXPECT_EQ(l.callback.requests, L"CX");
  EXPECT_EQ(l.callback.lastFont, L"F");
  EXPECT_EQ(l.characters(), L"ACAC");
  ASSERT_EQ(r.size(), 4);
  EXPECT_AT(r[1], 10.5f, -6);
  EXPECT_AT(r[2], 18, -8);  // the refused X takes no space
  EXPECT_EQ(r[3].imageName, L"FC");
}

TEST(TextLayoutTest, WrappingResumesAtTheTextIndexAfterTheSpace) {
  Layout l;
  // X is refused: between the space and the overflow a glyph and two skipped characters lie.
  l.run(L"A AXXA", 30);
  EXPECT_EQ(l.characters(), L"AAA");
  ASSERT_EQ(l.layout.size(), 3);
  EXPECT_AT(l.layout[1], 1, 13);
  EXPECT_AT(l.layout[2], 11, 13);
}

TEST(TextLayoutTest, LineFeedWithAnEmptyTableAdvancesByZero) {
  Layout l;
  l.metrics.clear();
  l.callback.supply = L"";
  EXPECT_TRUE(l.run(L"Z\nZ\n").empty());
  l.callback.supply = L"C";
  const TextLayout& r = l.run(L"\nC\nC");
  ASSERT_EQ(r.size(), 2);
  EXPECT_AT(r[0], 0.5f, -6);
  EXPECT_AT(r[1], 0.5f, 21 - 6);  // now the table's first entry is C
}

TEST(TextLayoutDeathTest, NullCallbackIsABrokenInvariant) {
  std::map<wchar_t, GlyphMetrics> metrics = table();
  TextLayout layout;
  EXPECT_DEATH(layout.getLayoutForText(L"A", metrics, 100, 1, TextLayout::Left, L"F", nullptr), "callback");
}

}  // namespace
