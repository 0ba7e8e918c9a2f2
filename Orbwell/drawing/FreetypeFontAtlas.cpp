// FreetypeFontAtlas: measures and renders the default character set into one square atlas, and adds
// missing glyphs into its free space or into a fresh atlas texture.
#include "Orbwell/drawing/FreetypeFontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

namespace {

// Atlases above this side are only warned about (older GPUs cannot hold them).
const int LargeAtlasSide = 1024;
// The atlas side is at least ten cells, so the 96 default cells fit in at most ten rows.
const int CellsPerSide = 10;
// FreeType's FT_Err_Unknown_File_Format.
const FT_Error UnknownFileFormat = 2;
// FreeType lengths are 26.6 fixed point.
const int FixedOne = 64;

bool libraryAlive = false;

// Copies a grey coverage bitmap into an RGBA buffer whose rows are `stride` pixels apart, its
// top-left corner at (x, y), writing only inside the clip rectangle (x, y, clipW, clipH).
void copyCoverage(const FT_Bitmap& bitmap, unsigned char* dest, int stride, int x, int y, int clipW, int clipH) {
  if (!dest || !bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch <= 0) return;
  const int rows = std::min(static_cast<int>(bitmap.rows), clipH);
  const int cols = std::min(static_cast<int>(bitmap.width), clipW);
  for (int r = 0; r < rows; ++r) {
    const unsigned char* src = bitmap.buffer + static_cast<std::size_t>(r) * bitmap.pitch;
    unsigned char* row = dest + (static_cast<std::size_t>(y + r) * stride + x) * 4;
    for (int k = 0; k < cols; ++k) std::memset(row + k * 4, src[k], 4);
  }
}

}  // namespace

FreetypeFontAtlas::Creator FreetypeFontAtlas::creator;

boost::shared_ptr<FontAtlas> FreetypeFontAtlas::Creator::createInstance(const FilePath& fontFile, float size,
                                                                        std::map<wchar_t, GlyphMetrics>& metrics,
                                                                        const std::wstring& fontName) const {
  return boost::shared_ptr<FontAtlas>(new FreetypeFontAtlas(fontFile, size, metrics, fontName, getMaxAtlasSide()));
}

FreetypeFontAtlas::FreetypeSingleton::FreetypeSingleton() {
  const FT_Error error = FT_Init_FreeType(&library);
  if (error != 0) {
    library = nullptr;
    OBW_LOG(L"FreetypeSingleton: Could not initialise library; err code: " << error);
  }
  libraryAlive = library != nullptr;
}

FreetypeFontAtlas::FreetypeSingleton::~FreetypeSingleton() {
  libraryAlive = false;
  if (!library) return;
  const FT_Error error = FT_Done_FreeType(library);
  if (error != 0) OBW_LOG(L"FreetypeSingleton: Could not destroy library; err code: " << error);
}

FreetypeFontAtlas::FreetypeSingleton& FreetypeFontAtlas::FreetypeSingleton::getLibrary() {
  static FreetypeSingleton retval;
  return retval;
}

const std::wstring& FreetypeFontAtlas::defaultCharacters() {
  static const std::wstring characters = [] {
    std::wstring s;
    for (wchar_t c = 32; c <= 126; ++c) {
      s += c;
      if (c == L'#') s += L'\u00a3';
    }
    return s;
  }();
  return characters;
}

FreetypeFontAtlas::FreetypeFontAtlas(const FilePath& fontFile, float size, std::map<wchar_t, GlyphMetrics>& metrics,
                                     const std::wstring& fontName_, int maxAtlasSide)
    : fontName(fontName_), atlasName(fontFile.getName()) {
  OBW_LOG(L"FreetypeFontAtlas: Initialising atlas for " << fontFile.path);
  if (!openFace(fontFile, size) || !measureCells(fontFile, size, maxAtlasSide) || !allocateAtlas()) {
    // Every failure leaves the empty atlas: no face, no glyphs, `metrics` untouched.
    if (face) FT_Done_Face(face);
    face = nullptr;
    atlasSize = 0;
    rowHeight = 0;
    return;
  }
  renderGlyphs(metrics);
  // Offer the pixels to the drawer; from here on the atlas holds them only through imageData.
  imageData = pixels;
  imageDataSize = pixelBytes;
  numImages = glyphCount;
  images = glyphImages;
  pixels = nullptr;
  OBW_LOG(L"FreetypeFontAtlas: Atlas initialised.");
}

bool FreetypeFontAtlas::openFace(const FilePath& fontFile, float size) {
  FT_Library library = FreetypeSingleton::getLibrary().library;
  std::string utf8;
  UTF8File::wstringToChar(fontFile.path, utf8, false);
  FT_Error error = library ? FT_New_Face(library, utf8.c_str(), 0, &face) : FT_Err_Invalid_Library_Handle;
  if (error != 0) {
    face = nullptr;
    if (error == UnknownFileFormat) {
      OBW_LOG(L"FreetypeFontAtlas: " << fontFile.path << L" is of an unknown format.");
    } else {
      OBW_LOG(L"FreetypeFontAtlas: Error loading font face: " << fontFile.path << L"; error code = " << error);
    }
    return false;
  }
  OBW_LOG(L"FreetypeFontAtlas: Loaded font face.");

  // A size below one 64th of a pixel (or not a number) has no glyphs to render.
  const float fixedSize = size * FixedOne;
  error = (fixedSize >= 1.0f && fixedSize < 1.0e9f)
              ? FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(fixedSize), 0, 0)
              : FT_Err_Invalid_Pixel_Size;
  if (error != 0) {
    OBW_LOG(L"FreetypeFontAtlas: Error setting char size: " << fontFile.path << L"; error code = " << error);
    return false;
  }
  OBW_LOG(L"FreetypeFontAtlas: Character size set to " << fixedSize);
  return true;
}

bool FreetypeFontAtlas::measureCells(const FilePath& fontFile, float size, int maxAtlasSide) {
  // The widest cell and the row height over the whole set, in 64 bits: a damaged font's glyphs
  // can be far larger than any atlas.
  long long widest = 0;
  long long tallest = 0;
  for (wchar_t c : defaultCharacters()) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) {
      OBW_LOG(L"FreetypeFontAtlas: Could not load char: " << c);
      continue;
    }
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    widest = std::max<long long>(widest, std::max(m.width / FixedOne, m.horiAdvance / FixedOne) + 1);
    const long long height = m.height / FixedOne;
    if (height > tallest) tallest = height + 1;
  }
  const long long needed = CellsPerSide * std::max(widest, tallest);
  long long side = 1;
  while (side < needed) side *= 2;
  const int limit = std::min(maxAtlasSide, Creator::LargestAtlasSide);
  if (side > limit) {
    OBW_LOG(L"FreetypeFontAtlas: Font " << fontFile.getNameWithExtension() << L":" << size << L" needs an atlas of "
                                        << side << L" pixels a side, more than " << limit << L"; not loaded.");
    return false;
  }
  largestCell = static_cast<int>(widest);
  rowHeight = static_cast<int>(tallest);
  atlasSize = static_cast<int>(side);
  OBW_LOG(L"FreetypeFontAtlas: Font " << fontFile.getNameWithExtension() << L":" << size
                                      << L" atlasSize = " << atlasSize);
  if (atlasSize > LargeAtlasSide) {
    OBW_LOG(L"FreetypeFontAtlas: Warning: Font atlas dimensions greater than 1024: (" << atlasSize << L")");
  }
  return true;
}

bool FreetypeFontAtlas::allocateAtlas() {
  const int count = static_cast<int>(defaultCharacters().size());
  const std::size_t bytes = static_cast<std::size_t>(atlasSize) * atlasSize * 4;
  unsigned char* buffer = new (std::nothrow) unsigned char[bytes]();
  AtlasImage* table = new (std::nothrow) AtlasImage[count];
  if (!buffer || !table) {
    OBW_LOG(L"FreetypeFontAtlas: Out of memory for an atlas of " << atlasSize << L"x" << atlasSize);
    delete[] buffer;
    delete[] table;
    return false;
  }
  pixels = buffer;
  pixelBytes = static_cast<int>(bytes);
  glyphImages = table;
  glyphCount = count;
  return true;
}

void FreetypeFontAtlas::renderGlyphs(std::map<wchar_t, GlyphMetrics>& metrics) {
  // Every glyph into its cell, left to right, row by row.
  const std::wstring& characters = defaultCharacters();
  int x = 0;
  int y = 0;
  for (int i = 0; i < glyphCount; ++i) {
    const wchar_t c = characters[i];
    AtlasImage& entry = glyphImages[i];
    entry.name = fontName + c;
    entry.atlasName = atlasName;
    entry.position = TwoFloats(static_cast<float>(x) / atlasSize, static_cast<float>(y) / atlasSize);
    GlyphMetrics gm;
    gm.imageName = entry.name;
    gm.lineHeight = static_cast<float>(rowHeight);
    // A glyph that cannot be rendered keeps a blank cell and empty metrics, not the previous glyph's.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      drawFTBitmap(slot->bitmap, x, y, largestCell, rowHeight);
      const FT_Glyph_Metrics& m = slot->metrics;
      entry.size = TwoFloats(static_cast<float>(m.width / FixedOne) / atlasSize,
                             static_cast<float>(m.height / FixedOne) / atlasSize);
      gm.width = m.width / static_cast<float>(FixedOne);
      gm.xOffset = m.horiBearingX / static_cast<float>(FixedOne);
      gm.advance = m.horiAdvance / static_cast<float>(FixedOne);
      gm.top = static_cast<float>(slot->bitmap_top);
    }
    metrics.insert(std::make_pair(c, gm));
    x += largestCell;
    if (x + largestCell >= atlasSize) {
      y += rowHeight;
      x = 0;
    }
    nextX = static_cast<float>(x);
    nextY = static_cast<float>(y);
  }
}

FreetypeFontAtlas::~FreetypeFontAtlas() {
  delete[] glyphImages;
  // At exit the library may already be gone, and with it every face.
  if (face && libraryAlive) FT_Done_Face(face);
}

void FreetypeFontAtlas::drawFTBitmap(const FT_Bitmap& bitmap, int x, int y, int cellWidth, int cellHeight) {
  if (!pixels || x < 0 || y < 0 || x >= atlasSize || y >= atlasSize) return;
  copyCoverage(bitmap, pixels, atlasSize, x, y, std::min(cellWidth, atlasSize - x),
               std::min(cellHeight, atlasSize - y));
}

void FreetypeFontAtlas::drawFTBitmap(const FT_Bitmap& bitmap, unsigned char* buffer, int bufferWidth,
                                     int bufferHeight) {
  copyCoverage(bitmap, buffer, bufferWidth, 0, 0, bufferWidth, bufferHeight);
}

void FreetypeFontAtlas::getMissingGlyphData(wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics,
                                            AtlasImage** image, unsigned char** pixelsOut, int& width,
                                            int& height, bool& newAtlas) {
  OBW_LOG(L"FreetypeFontAtlas: Loading missing glyph: " << character);
  newAtlas = false;
  *image = nullptr;
  *pixelsOut = nullptr;
  width = 0;
  height = 0;
  if (!face || atlasSize <= 0 || FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0) {
    OBW_LOG(L"FreetypeFontAtlas: Could not load char: " << character);
    return;
  }
  const FT_Glyph_Metrics m = face->glyph->metrics;
  const int h = static_cast<int>(m.height / FixedOne);
  const int w = static_cast<int>(m.width / FixedOne);
  const float bearing = m.horiBearingX / static_cast<float>(FixedOne);
  const float advance = m.horiAdvance / static_cast<float>(FixedOne);
  rowHeight = std::max(rowHeight, h + 1);
  const int cellWidth = static_cast<int>(std::max<FT_Pos>(w, m.horiAdvance / FixedOne)) + 1;

  // Place the cell: in the current row, else at the start of the next, else in a new atlas when
  // the row (as tall as the tallest glyph so far) no longer fits below.
  if (static_cast<int>(nextX) + cellWidth > atlasSize) {
    nextX = static_cast<float>(cellWidth);
    nextY += rowHeight;
  } else {
    nextX += cellWidth;
  }
  if (static_cast<int>(nextY) + rowHeight > atlasSize) {
    nextX = static_cast<float>(cellWidth);
    nextY = 0;
    newAtlas = true;
  }
  const float cellX = nextX - cellWidth;
  const float cellY = nextY;

  const int bufferWidth = newAtlas ? atlasSize : w;
  const int bufferHeight = newAtlas ? atlasSize : h;
  const std::size_t bytes = static_cast<std::size_t>(std::max(bufferWidth, 0)) * std::max(bufferHeight, 0) * 4;
  unsigned char* buffer = new (std::nothrow) unsigned char[bytes]();
  AtlasImage* table = new (std::nothrow) AtlasImage[glyphCount + 1];
  if (!buffer || !table) {
    delete[] buffer;
    delete[] table;
    OBW_LOG(L"FreetypeFontAtlas: Could not load char: " << character);
    return;
  }
  if (FT_Load_Char(face, character, FT_LOAD_RENDER) == 0) {
    // Only the glyph's cell of a new atlas is written; a partial buffer is the glyph's own size.
    copyCoverage(face->glyph->bitmap, buffer, bufferWidth, 0, 0, std::min(cellWidth, bufferWidth),
                 std::min(rowHeight, bufferHeight));
  }
  const int bitmapTop = face->glyph->bitmap_top;

  for (int i = 0; i < glyphCount; ++i) table[i] = glyphImages[i];
  delete[] glyphImages;
  glyphImages = table;
  AtlasImage& entry = glyphImages[glyphCount];
  ++glyphCount;
  entry.name = fontName + character;
  entry.atlasName = atlasName;
  entry.position = TwoFloats(cellX / atlasSize, cellY / atlasSize);
  entry.size = TwoFloats(static_cast<float>(w) / atlasSize, static_cast<float>(h) / atlasSize);
  numImages = glyphCount;
  images = glyphImages;

  GlyphMetrics gm;
  gm.imageName = entry.name;
  gm.width = m.width / static_cast<float>(FixedOne);
  gm.xOffset = bearing;
  gm.advance = advance;
  gm.top = static_cast<float>(bitmapTop);
  gm.lineHeight = static_cast<float>(rowHeight);
  metrics.insert(std::make_pair(character, gm));

  *image = &entry;
  *pixelsOut = buffer;
  width = bufferWidth;
  height = bufferHeight;
  OBW_LOG(L"FreetypeFontAtlas: Missing glyph loaded.");
}
