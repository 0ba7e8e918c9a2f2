// FreetypeFontAtlas: a glyph atlas rendered with FreeType 2, and its creator.
#pragma once

#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Orbwell/drawing/FontAtlas.h"

class FreetypeFontAtlas : public FontAtlas {
public:
  class Creator : public FontAtlas::Creator {
  public:
    // Always returns an atlas; it is empty (no glyphs, `metrics` untouched) when the font failed.
    boost::shared_ptr<FontAtlas> createInstance(const FilePath& fontFile, float size,
                                                std::map<wchar_t, GlyphMetrics>& metrics,
                                                const std::wstring& fontName) const override;
  };
  // The one font renderer both drawers use.
  static Creator creator;

  // The process-wide FreeType library, made on first use and closed at exit. Main thread only.
  class FreetypeSingleton {
  public:
    static FreetypeSingleton& getLibrary();
    FT_Library library = nullptr;

  private:
    FreetypeSingleton();
    ~FreetypeSingleton();
  };

  // Renders the 96 default characters at `size` pixels into a square atlas and fills `metrics`.
  // The finished pixels are offered through imageData (atlas side x side x 4 bytes); whoever takes
  // them (the drawer's loadFont) owns them, frees them with delete[] and sets imageData to null.
  // A font that needs a side above maxAtlasSide is refused: the atlas stays empty.
  FreetypeFontAtlas(const FilePath& fontFile, float size, std::map<wchar_t, GlyphMetrics>& metrics,
                    const std::wstring& fontName, int maxAtlasSide = Creator::DefaultMaxAtlasSide);
  // Frees the glyph table and closes the face; never frees imageData.
  ~FreetypeFontAtlas() override;
  FreetypeFontAtlas(const FreetypeFontAtlas&) = delete;
  FreetypeFontAtlas& operator=(const FreetypeFontAtlas&) = delete;

  void getMissingGlyphData(wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics, AtlasImage** image,
                           unsigned char** pixels, int& width, int& height, bool& newAtlas) override;
  int getAtlasDimensions() const override { return atlasSize; }

  // The default character set in table order: space to tilde with the pound sign after '#'.
  static const std::wstring& defaultCharacters();

  // Copies a grey coverage bitmap into the atlas pixels with its top-left corner at (x, y), clipped
  // to the cell of cellWidth x cellHeight there and to the atlas.
  void drawFTBitmap(const FT_Bitmap& bitmap, int x, int y, int cellWidth, int cellHeight);
  // The same into the top-left corner of a buffer of bufferWidth x bufferHeight RGBA pixels.
  static void drawFTBitmap(const FT_Bitmap& bitmap, unsigned char* buffer, int bufferWidth, int bufferHeight);

  std::wstring fontName;
  FT_Face face = nullptr;
  int atlasSize = 0;
  int rowHeight = 0;
  float nextX = 0;
  float nextY = 0;
  // The atlas being built; null once the constructor has offered it through imageData.
  unsigned char* pixels = nullptr;
  int pixelBytes = 0;
  int glyphCount = 0;
  AtlasImage* glyphImages = nullptr;

private:
  // The construction steps; each logs its own failure, and the constructor undoes them in one place.
  bool openFace(const FilePath& fontFile, float size);
  // Measures the default set (largestCell, rowHeight) and chooses atlasSize; false when it would
  // exceed maxAtlasSide.
  bool measureCells(const FilePath& fontFile, float size, int maxAtlasSide);
  bool allocateAtlas();
  void renderGlyphs(std::map<wchar_t, GlyphMetrics>& metrics);

  std::wstring atlasName;  // the font file's name without folder and extension
  int largestCell = 0;     // the widest cell of the default set, in pixels
};
