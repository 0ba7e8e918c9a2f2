// Tests of FreetypeFontAtlas on DejaVu Sans Bold: the default set, the atlas size rule, cell
// placement, missing glyphs up to a new atlas, failures, and the search for font files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "Orbwell/drawing/FreetypeFontAtlas.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

const wchar_t* const FontPath = L"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An atlas of the font with the pixels it offers; frees what the drawer would have taken.
struct Built {
  explicit Built(float size, const std::wstring& name = L"Title") {
    atlas = FreetypeFontAtlas::creator.createInstance(FilePath(FontPath), size, metrics, name);
    ft = dynamic_cast<FreetypeFontAtlas*>(atlas.get());
  }
  ~Built() { delete[] atlas->imageData; }
  int side() const { return atlas->getAtlasDimensions(); }
  const unsigned char* pixel(int x, int y) const { return atlas->imageData + (y * side() + x) * 4; }

  std::map<wchar_t, GlyphMetrics> metrics;
  boost::shared_ptr<FontAtlas> atlas;
  FreetypeFontAtlas* ft = nullptr;
};

TEST(FontAtlasTest, DefaultSetHas96CharactersWithThePoundFifth) {
  const std::wstring& set = FreetypeFontAtlas::defaultCharacters();
  ASSERT_EQ(set.size(), 96u);
  EXPECT_EQ(set.substr(0, 5), std::wstring(L" !\"#\u00a3"));
  EXPECT_EQ(set[5], L'$');
  EXPECT_EQ(set.back(), L'~');
}

TEST(FontAtlasTest, BuildsEveryGlyphOfTheDefaultSet) {
  Built b(24);
  ASSERT_NE(b.ft, nullptr);
  ASSERT_EQ(b.atlas->getNumImages(), 96);
  ASSERT_EQ(b.metrics.size(), 96u);
  ASSERT_NE(b.atlas->imageData, nullptr);
  EXPECT_EQ(b.atlas->imageDataSize, b.side() * b.side() * 4);
  const AtlasImage* images = b.atlas->images;
  EXPECT_EQ(images[4].name, std::wstring(L"Title\u00a3"));
  EXPECT_EQ(images[34].name, L"TitleA");  // 65 - 32, one on for the pound sign
  for (int i = 0; i < 96; ++i) {
    EXPECT_EQ(images[i].atlasName, L"DejaVuSans-Bold");
    EXPECT_GE(images[i].position.x, 0.0f);
    EXPECT_GE(images[i].position.y, 0.0f);
    EXPECT_LE(images[i].position.x + images[i].size.x, 1.0f);
    EXPECT_LE(images[i].position.y + images[i].size.y, 1.0f);
  }
  const GlyphMetrics& a = b.metrics.at(L'A');
  EXPECT_EQ(a.imageName, L"TitleA");
  EXPECT_GT(a.advance, 10.0f);
  EXPECT_GT(a.top, 10.0f);
  EXPECT_FLOAT_EQ(b.metrics.at(L' ').width, 0.0f);
  EXPECT_GT(b.metrics.at(L' ').advance, 0.0f);
}

TEST(FontAtlasTest, AtlasSideIsTheSmallestPowerOfTwoOfTenCells) {
  for (float size : {12.0f, 24.0f, 110.0f}) {
    LogCapture log;
    Built b(size);
    const int side = b.side();
    const AtlasImage* images = b.atlas->images;
    // Neighbouring cells of one row lie exactly the largest cell width apart.
    const float cell = std::round((images[1].position.x - images[0].position.x) * side);
    const float row = b.metrics.at(L'A').lineHeight;
    const float needed = 10 * std::max(cell, row);
    EXPECT_GE(side, needed) << size;
    EXPECT_LT(side / 2, needed) << size;
    EXPECT_EQ(side & (side - 1), 0) << size;
    EXPECT_EQ(log.anyContaining(L"FreetypeFontAtlas: Warning: Font atlas dimensions greater than 1024"), side > 1024)
        << size;
    // A row ends when the next cell would reach the right edge; the next row starts at x 0.
    for (int i = 1; i < 96; ++i) {
      const float x = images[i].position.x * side;
      const float prevX = images[i - 1].position.x * side;
      if (x == 0) {
        EXPECT_GE(prevX + 2 * cell, side) << size << " cell " << i;
        EXPECT_FLOAT_EQ(images[i].position.y * side, images[i - 1].position.y * side + row);
      } else {
        EXPECT_FLOAT_EQ(x, prevX + cell) << size << " cell " << i;
      }
    }
  }
}

TEST(FontAtlasTest, PixelsAreWhiteCoverageInsideTheGlyphCells) {
  Built b(24);
  const int side = b.side();
  int covered = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const unsigned char* p = b.pixel(x, y);
      ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << x << "," << y;
      covered += p[3] > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(covered, 1000);
  // The space's cell is blank; the letter A's cell is not.
  const AtlasImage& space = b.atlas->images[0];
  const AtlasImage& letter = b.atlas->images[34];
  auto coverage = [&](const AtlasImage& e) {
    int n = 0;
    const int x0 = static_cast<int>(e.position.x * side), y0 = static_cast<int>(e.position.y * side);
    for (int y = y0; y < y0 + static_cast<int>(b.metrics.at(L'A').lineHeight); ++y)
      for (int x = x0; x < x0 + 10; ++x) n += b.pixel(x, y)[3] > 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(coverage(space), 0);
  EXPECT_GT(coverage(letter), 20);
}

TEST(FontAtlasTest, MissingGlyphsFillTheRowsThenStartANewAtlas) {
  Built b(24);
  const int side = b.side();
  FreetypeFontAtlas& ft = *b.ft;
  int wraps = 0;
  bool sawNewAtlas = false;
  // Cyrillic and Greek letters, none in the default set.
  for (wchar_t c = 0x0400; c < 0x0800 && !sawNewAtlas; ++c) {
    const float oldX = ft.nextX, oldY = ft.nextY;
    AtlasImage* entry = nullptr;
    unsigned char* pixels = nullptr;
    int w = -1, h = -1;
    bool newAtlas = true;
    const int before = b.atlas->getNumImages();
    ft.getMissingGlyphData(c, b.metrics, &entry, &pixels, w, h, newAtlas);
    if (!entry) {
      EXPECT_EQ(pixels, nullptr);
      continue;
    }
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(b.atlas->getNumImages(), before + 1);
    EXPECT_EQ(&b.atlas->images[before], entry);
    EXPECT_EQ(entry->name, std::wstring(L"Title") + c);
    ASSERT_TRUE(b.metrics.count(c));
    const float x = entry->position.x * side, y = entry->position.y * side;
    if (newAtlas) {
      sawNewAtlas = true;
      EXPECT_EQ(w, side);
      EXPECT_EQ(h, side);
      EXPECT_FLOAT_EQ(x, 0);
      EXPECT_FLOAT_EQ(y, 0);
      int covered = 0;
      for (int i = 0; i < side * side; ++i) covered += pixels[i * 4 + 3] > 0 ? 1 : 0;
      EXPECT_GT(covered, 0);
    } else {
      EXPECT_FLOAT_EQ(w, std::round(entry->size.x * side));
      EXPECT_FLOAT_EQ(h, std::round(entry->size.y * side));
      if (x == 0 && oldX != 0) {
        ++wraps;
        EXPECT_GT(y, oldY);
      } else {
        EXPECT_FLOAT_EQ(x, oldX);  // lands at the old nextX
        EXPECT_FLOAT_EQ(y, oldY);
      }
      // Every cell lies inside the atlas, rows included.
      EXPECT_LE(x + w, side);
      EXPECT_LE(y + ft.rowHeight, side);
    }
    delete[] pixels;
  }
  EXPECT_TRUE(sawNewAtlas);
  EXPECT_GT(wraps, 2);
}

// The current row still fits below, but a glyph taller than the row makes it reach past the bottom:
// the glyph must go to a new atlas rather than be placed partly outside this one.
TEST(FontAtlasTest, ATallerGlyphThatNoLongerFitsBelowStartsANewAtlas) {
  Built b(24);
  FreetypeFontAtlas& ft = *b.ft;
  const int side = b.side();
  ft.rowHeight = 4;  // a row of 4 fits exactly at the bottom; the glyph below is far taller
  ft.nextX = 0;
  ft.nextY = static_cast<float>(side - ft.rowHeight);
  AtlasImage* entry = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  bool newAtlas = false;
  ft.getMissingGlyphData(L'\u00c9', b.metrics, &entry, &pixels, w, h, newAtlas);
  ASSERT_NE(entry, nullptr);
  EXPECT_GT(ft.rowHeight, 4);
  EXPECT_TRUE(newAtlas);
  EXPECT_EQ(w, side);
  EXPECT_EQ(h, side);
  EXPECT_FLOAT_EQ(entry->position.x, 0.0f);
  EXPECT_FLOAT_EQ(entry->position.y, 0.0f);
  EXPECT_FLOAT_EQ(ft.nextY, 0.0f);
  delete[] pixels;
}

// Bitmap copies never write outside the cell, the atlas or the buffer they are given.
TEST(FontAtlasTest, BitmapCopiesAreClippedToCellAtlasAndBuffer) {
  std::vector<unsigned char> coverage(6 * 6, 200);
  FT_Bitmap bitmap;
  std::memset(&bitmap, 0, sizeof bitmap);
  bitmap.rows = 6;
  bitmap.width = 6;
  bitmap.pitch = 6;
  bitmap.buffer = coverage.data();
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  auto lit = [](const std::vector<unsigned char>& buffer) {
    int n = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 4) n += buffer[i + 3] == 200 ? 1 : 0;
    return n;
  };

  // A 4 x 3 buffer inside a larger allocation: the bytes after it stay untouched.
  std::vector<unsigned char> buffer(4 * 3 * 4 + 64, 0);
  FreetypeFontAtlas::drawFTBitmap(bitmap, buffer.data(), 4, 3);
  EXPECT_EQ(lit(std::vector<unsigned char>(buffer.begin(), buffer.begin() + 48)), 12);
  EXPECT_EQ(lit(std::vector<unsigned char>(buffer.begin() + 48, buffer.end())), 0);

  Built b(12);
  FreetypeFontAtlas& ft = *b.ft;
  const int side = b.side();
  std::vector<unsigned char> atlas(static_cast<std::size_t>(side) * side * 4 + 64, 0);
  ft.pixels = atlas.data();
  // A cell of 3 x 2 in the middle: only those pixels.
  ft.drawFTBitmap(bitmap, 10, 10, 3, 2);
  EXPECT_EQ(lit(atlas), 6);
  EXPECT_EQ(atlas[(10 * side + 10) * 4 + 3], 200);
  EXPECT_EQ(atlas[(11 * side + 12) * 4 + 3], 200);
  EXPECT_EQ(atlas[(10 * side + 13) * 4 + 3], 0);
  // A cell at the bottom-right corner: only the 2 x 2 pixels inside the atlas.
  std::fill(atlas.begin(), atlas.end(), 0);
  ft.drawFTBitmap(bitmap, side - 2, side - 2, 10, 10);
  EXPECT_EQ(lit(atlas), 4);
  EXPECT_EQ(atlas[(static_cast<std::size_t>(side) * side - 1) * 4 + 3], 200);
  ft.pixels = nullptr;
}

TEST(FontAtlasTest, AskingTwiceAddsTwoEntriesButKeepsTheFirstMetrics) {
  Built b(24);
  AtlasImage* entry = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  bool newAtlas = false;
  b.ft->getMissingGlyphData(L'\u00e9', b.metrics, &entry, &pixels, w, h, newAtlas);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(newAtlas);
  delete[] pixels;
  GlyphMetrics first = b.metrics.at(L'\u00e9');
  first.lineHeight = -1;  // a marker: a second insertion must not replace the entry
  b.metrics[L'\u00e9'] = first;
  b.ft->getMissingGlyphData(L'\u00e9', b.metrics, &entry, &pixels, w, h, newAtlas);
  ASSERT_NE(entry, nullptr);
  delete[] pixels;
  EXPECT_EQ(b.atlas->getNumImages(), 98);
  EXPECT_FLOAT_EQ(b.metrics.at(L'\u00e9').lineHeight, -1);
}

TEST(FontAtlasTest, FontsThatCannotBeOpenedGiveEmptyAtlases) {
  struct Case {
    std::string file;
    const wchar_t* message;
  } cases[] = {{std::string(ORBWELL_TEST_DATA_DIR) + "/images/rgba8.png", L"is of an unknown format."},
               {"/nonexistent/folder/font.ttf", L"FreetypeFontAtlas: Error loading font face: /nonexistent"}};
  for (const Case& c : cases) {
    LogCapture log;
    std::map<wchar_t, GlyphMetrics> metrics;
    metrics[L'q'] = GlyphMetrics();
    boost::shared_ptr<FontAtlas> atlas = FreetypeFontAtlas::creator.createInstance(
        FilePath(std::wstring(c.file.begin(), c.file.end())), 24, metrics, L"Bad");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(log.anyContaining(c.message)) << c.file;
    EXPECT_EQ(atlas->getAtlasDimensions(), 0);
    EXPECT_EQ(atlas->getNumImages(), 0);
    EXPECT_EQ(atlas->imageData, nullptr);
    EXPECT_EQ(metrics.size(), 1u);
    AtlasImage* entry = reinterpret_cast<AtlasImage*>(1);
    unsigned char* pixels = reinterpret_cast<unsigned char*>(1);
    int w = 5, h = 5;
    bool newAtlas = true;
    atlas->getMissingGlyphData(L'A', metrics, &entry, &pixels, w, h, newAtlas);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  // A size too small to render anything is refused the same way.
  std::map<wchar_t, GlyphMetrics> metrics;
  boost::shared_ptr<FontAtlas> atlas =
      FreetypeFontAtlas::creator.createInstance(FilePath(FontPath), 0.0f, metrics, L"Zero");
  EXPECT_EQ(atlas->getNumImages(), 0);
  EXPECT_TRUE(metrics.empty());
}

// A copy of the small test font whose head table claims `unitsPerEm` units per em (DejaVu has
// 2048): every glyph comes out 2048 / unitsPerEm times its designed size, as from a damaged file.
std::string writeFontWithUnitsPerEm(const helpertest::TempDir& dir, unsigned unitsPerEm) {
  std::string font = helpertest::readBytes(std::string(ORBWELL_TEST_DATA_DIR) + "/fonts/DejaVuSans-subset.ttf");
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(font.at(at)) << 8 |
                                                                static_cast<unsigned char>(font.at(at + 1))); };
  auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  const unsigned tables = u16(4);
  for (unsigned i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;  // tag, checksum, offset, length
    if (font.compare(record, 4, "head") != 0) continue;
    const std::size_t field = u32(record + 8) + 18;  // head.unitsPerEm
    font.at(field) = static_cast<char>(unitsPerEm >> 8);
    font.at(field + 1) = static_cast<char>(unitsPerEm & 0xFF);
  }
  const std::string path = dir.sub("DejaVuSans-damaged.ttf");
  EXPECT_TRUE(helpertest::writeBytes(path, font));
  return path;
}

// A font whose atlas would exceed the largest side the drawer can take is refused whole, in one
// message naming the font and the size, before any atlas memory is taken.
TEST(FontAtlasTest, AnAtlasLargerThanTheMaximumSideIsRefused) {
  helpertest::TempDir dir;
  const std::string intact = std::string(ORBWELL_TEST_DATA_DIR) + "/fonts/DejaVuSans-subset.ttf";
  const std::string damaged = writeFontWithUnitsPerEm(dir, 16);
  struct Case {
    std::string file;
    int maxSide;  // 0: the creator's default
    int side;     // 0: refused
    std::wstring message;
  } cases[] = {
      // 16384 pixels a side would be a zeroed GiB.
      {damaged, 0, 0, L"FreetypeFontAtlas: Font DejaVuSans-damaged.ttf:12 needs an atlas of 16384 pixels a side, "
                      L"more than 4096; not loaded."},
      {intact, 128, 128, L"FreetypeFontAtlas: Font DejaVuSans-subset.ttf:12 atlasSize = 128"},
      {intact, 64, 0, L"FreetypeFontAtlas: Font DejaVuSans-subset.ttf:12 needs an atlas of 128 pixels a side, "
                      L"more than 64; not loaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " max " + std::to_string(c.maxSide));
    FreetypeFontAtlas::Creator creator;
    if (c.maxSide > 0) creator.setMaxAtlasSide(c.maxSide);
    LogCapture log;
    std::map<wchar_t, GlyphMetrics> metrics;
    metrics[L'\u2603'] = GlyphMetrics();  // outside the default set: kept by every atlas
    boost::shared_ptr<FontAtlas> atlas =
        creator.createInstance(FilePath(std::wstring(c.file.begin(), c.file.end())), 12, metrics, L"Small");
    EXPECT_EQ(log.countExactly(c.message), 1);
    EXPECT_EQ(atlas->getAtlasDimensions(), c.side);
    if (c.side > 0) {
      EXPECT_EQ(atlas->getNumImages(), 96);
      EXPECT_EQ(metrics.size(), 97u);
      delete[] atlas->imageData;
      continue;
    }
    EXPECT_FALSE(log.anyContaining(L"atlasSize ="));
    EXPECT_EQ(atlas->getNumImages(), 0);
    EXPECT_EQ(atlas->imageData, nullptr);
    EXPECT_EQ(metrics.size(), 1u);
    AtlasImage* entry = nullptr;
    unsigned char* pixels = nullptr;
    int w = 5, h = 5;
    bool newAtlas = true;
    atlas->getMissingGlyphData(L'A', metrics, &entry, &pixels, w, h, newAtlas);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(w, 0);
  }
  // A drawer's larger maximum is capped where side x side x 4 bytes would overflow an int.
  FreetypeFontAtlas::Creator creator;
  EXPECT_EQ(creator.getMaxAtlasSide(), FontAtlas::Creator::DefaultMaxAtlasSide);
  creator.setMaxAtlasSide(1 << 20);
  EXPECT_EQ(creator.getMaxAtlasSide(), 16384);
}

TEST(FontAtlasTest, FindFontFileSearchesTtfThenOtfThroughTheFolders) {
  helpertest::TempDir home;
  helpertest::ScopedEnv env("HOME", home.path);
  const std::string userFonts = home.sub(".fonts");
  const std::string localFonts = home.sub(".local");
  ASSERT_EQ(mkdir(userFonts.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(localFonts.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((localFonts + "/share").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((localFonts + "/share/fonts").c_str(), 0700), 0);
  // The data folder beside this test executable, made for the test and removed after it.
  const std::string dataDir = std::string(FilePath::getCurrentExecutableDir().utf8Path) + "/data";
  const bool madeData = mkdir(dataDir.c_str(), 0700) == 0;
  mkdir((dataDir + "/fonts").c_str(), 0700);
  auto touch = [](const std::string& path) { std::ofstream(path.c_str()) << "x"; };
  touch(dataDir + "/fonts/ObwDataFace.ttf");
  touch(userFonts + "/ObwDataFace.otf");
  touch(userFonts + "/ObwUserFace.ttf");
  touch(dataDir + "/fonts/ObwUserFace.ttf");
  touch(localFonts + "/share/fonts/ObwOtfFace.otf");

  auto found = [](const wchar_t* face) { return FontAtlas::findFontFile(face).utf8Path; };
  EXPECT_EQ(found(L"ObwDataFace"), dataDir + "/fonts/ObwDataFace.ttf");
  EXPECT_EQ(found(L"ObwUserFace"), userFonts + "/ObwUserFace.ttf");
  EXPECT_EQ(found(L"ObwOtfFace"), localFonts + "/share/fonts/ObwOtfFace.otf");
  EXPECT_EQ(found(L"ObwNoSuchFace"), "");
  EXPECT_EQ(found(L""), "");

  std::remove((dataDir + "/fonts/ObwDataFace.ttf").c_str());
  std::remove((dataDir + "/fonts/ObwUserFace.ttf").c_str());
  if (madeData) {
    rmdir((dataDir + "/fonts").c_str());
    rmdir(dataDir.c_str());
  }
}

}  // namespace
