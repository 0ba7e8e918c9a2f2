// FontRegistry: a drawer's fonts by name (metrics, atlas and every texture made for it) and the steps
// of loading a font, adding a glyph it lacks and releasing it; the OpenGL side is the drawer's own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/FontAtlas.h"

class FontRegistry {
public:
  struct Font {
    std::map<wchar_t, GlyphMetrics> metrics;
    boost::shared_ptr<FontAtlas> atlas;
    unsigned int currentTexture = 0;     // the atlas texture that takes further glyphs
    std::vector<unsigned int> textures;  // every atlas texture of the font, in the order made
  };

  // What the registry asks of its drawer, for the length of one call.
  class Textures {
  public:
    virtual ~Textures() {}
    // Loads the font's first atlas as the drawer loads any atlas (taking the side x side pixels)
    // and returns the texture of the image named by its first entry, 0 when there is none.
    virtual unsigned int loadAtlas(unsigned char* pixels, int side, const FontAtlas& atlas) = 0;
    // A new texture holding a whole further atlas of width x height pixels (not taken).
    virtual unsigned int makeGlyphAtlas(const unsigned char* pixels, int width, int height) = 0;
    // Writes a glyph of width x height pixels (not taken) into the texture at (x, y) of a side x side atlas.
    virtual void insertGlyph(unsigned int texture, int x, int y, const unsigned char* pixels, int width,
                             int height, int side) = 0;
    // Registers a glyph's image on the texture (a name in use keeps its first image).
    virtual void registerGlyph(const std::wstring& name, const Drawer::Image& image, unsigned int texture) = 0;
    // Whether an image of that name is registered.
    virtual bool hasImage(const std::wstring& name) const = 0;
    // Releases the image as the drawer's releaseImage does: its texture goes, and every image on it.
    virtual void releaseImage(const std::wstring& name) = 0;
  };

  // Every message starts with logPrefix (the drawer's class name and ": "), which must outlive the
  // registry (a literal).
  explicit FontRegistry(const wchar_t* logPrefix);

  // Finds the font file by face name, renders its atlas at the size through the renderer, loads the
  // atlas through the drawer and registers the font under the name; logs every step and failure.
  // A name already registered keeps its first font.
  void load(const FontAtlas::Creator& renderer, const std::wstring& fontFileName, float size,
            const std::wstring& name, Textures& textures);
  // Has the drawer release every glyph image of the font that is still registered, lowest character
  // first, each with its whole texture (so every texture made for the font goes, and no image the
  // font did not make), then forgets the font (and its atlas); logs.
  void release(const std::wstring& name, Textures& textures);
  // Asks the font's atlas for a glyph the font lacks, puts its pixels into the font's current atlas
  // texture or a new one as the atlas says, and registers its image. The character's entry in
  // `metrics`, or metrics.end() when the glyph cannot be had (logged).
  std::map<wchar_t, GlyphMetrics>::iterator loadMissingGlyph(wchar_t character,
                                                             std::map<wchar_t, GlyphMetrics>& metrics,
                                                             const std::wstring& fontName, Textures& textures);

  // The font record, or null; valid until the font is released.
  Font* find(const std::wstring& name);
  const Font* find(const std::wstring& name) const;

private:
  const wchar_t* logPrefix;
  std::map<std::wstring, Font> fonts;
};
