// FontAtlas: a glyph atlas of one font at one size, with per-character metrics, grown on demand.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/drawing/TextureAtlas.h"
#include "Orbwell/helper/FilePath.h"

struct GlyphMetrics {
  std::wstring imageName;  // the glyph's image in the drawer
  float width = 0;         // pixels
  float xOffset = 0;       // horizontal bearing: pen position to the glyph's left edge
  float advance = 0;       // horizontal advance
  float top = 0;           // rows above the baseline
  float lineHeight = 0;    // distance between lines: the atlas row height when the glyph was added
};

class FontAtlas : public TextureAtlas {
public:
  class Creator {
  public:
    // Every OpenGL 2.0 implementation the game runs on takes textures of 4096 pixels a side.
    static constexpr int DefaultMaxAtlasSide = 4096;
    // No atlas is larger: the largest power of two whose side x side x 4 bytes fit an int.
    static constexpr int LargestAtlasSide = 16384;

    virtual ~Creator() {}
    // Builds an atlas for the font file and fills `metrics`; may return an empty atlas (no glyphs),
    // also when the font would need an atlas side above getMaxAtlasSide().
    virtual boost::shared_ptr<FontAtlas> createInstance(const FilePath& fontFile, float size,
                                                        std::map<wchar_t, GlyphMetrics>& metrics,
                                                        const std::wstring& fontName) const = 0;
    // The largest atlas side the drawer can upload (its GL_MAX_TEXTURE_SIZE, once it knows it),
    // capped at LargestAtlasSide. Main thread.
    void setMaxAtlasSide(int side);
    int getMaxAtlasSide() const { return maxAtlasSide; }

  private:
    int maxAtlasSide = DefaultMaxAtlasSide;
  };

  FontAtlas();
  ~FontAtlas() override {}

  // Adds one character. On success *image points to its new table entry (valid until the next
  // missing glyph), *pixels to a new[] buffer of width x height RGBA pixels owned by the caller,
  // and newAtlas says whether the buffer is a whole new atlas texture. On failure both are null.
  virtual void getMissingGlyphData(wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics,
                                   AtlasImage** image, unsigned char** pixels, int& width, int& height,
                                   bool& newAtlas) = 0;
  // The atlas side in pixels.
  virtual int getAtlasDimensions() const = 0;

  // The font file for a face name (".ttf" then ".otf" through the font folders, then the data
  // folder's "fonts"), or the empty path.
  static FilePath findFontFile(const std::wstring& faceName);
};
