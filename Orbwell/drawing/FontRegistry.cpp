// FontRegistry: font files to atlases, missing glyphs into atlas textures, and their log messages.
#include "Orbwell/drawing/FontRegistry.h"

#include "Orbwell/helper/DebugLogFile.h"

// Keeps a record per font name and moves pixels from font atlases to the drawer through Textures.
// load creates the record with its first texture, loadMissingGlyph extends it by a glyph and
// sometimes a further texture, and release has the images dropped before the record goes. Only a
// font that loaded completely stays in the map, so the other methods can rely on its atlas and
// current texture.
FontRegistry::FontRegistry(const wchar_t* logPrefix) : logPrefix(logPrefix) {}

void FontRegistry::load(const FontAtlas::Creator& renderer, const std::wstring& fontFileName, float size,
                        const std::wstring& name, Textures& textures) {
  const FilePath path = FontAtlas::findFontFile(fontFileName);
  OBW_LOG(logPrefix << L"Loading font face " << fontFileName << L" to " << name);
  if (!path.exists()) {
    OBW_LOG(logPrefix << L"Font file " << path.path << L" doesn't exist.");
    return;
  }
  // Checked before the record is made, so the fonts[name] below always creates an empty one and
  // the metrics test after rendering sees only this attempt's glyphs.
  if (fonts.find(name) != fonts.end()) {
    OBW_LOG(logPrefix << L"Font " << name << L" is loaded already; keeping the first.");
    return;
  }
  // The record goes in first because the renderer fills its metrics in place; a failed attempt
  // must therefore erase it again.
  Font& font = fonts[name];
  boost::shared_ptr<FontAtlas> atlas = renderer.createInstance(path, size, font.metrics, name);
  if (font.metrics.empty() || !atlas || !atlas->imageData || atlas->getNumImages() < 1) {
    OBW_LOG(logPrefix << L"Could not load font file: " << path.path);
    fonts.erase(name);
    return;
  }
  // The pixels pass to the drawer, which frees them; the atlas forgets them.
  unsigned char* pixels = const_cast<unsigned char*>(atlas->imageData);
  // Cleared before the call, so loadAtlas gets the pixels only through its argument, while the
  // atlas still carries its image table.
  atlas->imageData = nullptr;
  atlas->imageDataSize = 0;
  font.currentTexture = textures.loadAtlas(pixels, atlas->getAtlasDimensions(), *atlas);
  font.textures.push_back(font.currentTexture);
  font.atlas = atlas;
  OBW_LOG(logPrefix << L"Font " << name << L" loaded.");
}

void FontRegistry::release(const std::wstring& name, Textures& textures) {
  OBW_LOG(logPrefix << L"Releasing font " << name);
  auto found = fonts.find(name);
  if (found == fonts.end()) {
    OBW_LOG(logPrefix << L"Could not find font " << name << L" to release.");
    return;
  }
  // By image name, not by texture name: a texture name the font no longer holds may have been
  // handed out again to an image that is not the font's.
  for (const auto& glyph : found->second.metrics) {
    // Releasing one image takes its texture and every image on it, so later glyphs of the same
    // atlas are usually gone already and must be skipped.
    if (textures.hasImage(glyph.second.imageName)) textures.releaseImage(glyph.second.imageName);
  }
  // Erased only after the loop, which reads the image names from this record.
  fonts.erase(found);
  OBW_LOG(logPrefix << L"Font " << name << L" released.");
}

// The new entry goes into the caller's map, but release walks the font's own metrics, so a glyph
// on a new texture is released only if both are the same map.
std::map<wchar_t, GlyphMetrics>::iterator FontRegistry::loadMissingGlyph(wchar_t character,
                                                                         std::map<wchar_t, GlyphMetrics>& metrics,
                                                                         const std::wstring& fontName,
                                                                         Textures& textures) {
  auto found = fonts.find(fontName);
  if (found == fonts.end() || !found->second.atlas) {
    OBW_LOG(logPrefix << L"Could not load missing glyph: " << character << L" for font: " << fontName);
    return metrics.end();
  }
  Font& font = found->second;
  // Held for the call: the atlas renders into its own table.
  boost::shared_ptr<FontAtlas> atlas = font.atlas;
  OBW_LOG(logPrefix << L"Loading missing glyph " << character << L" to font " << fontName);
  AtlasImage* entry = nullptr;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool newAtlas = false;
  atlas->getMissingGlyphData(character, metrics, &entry, &pixels, width, height, newAtlas);
  // A null entry is the atlas's sign of failure; deleting a null buffer does nothing.
  if (!entry) {
    delete[] pixels;
    OBW_LOG(logPrefix << L"Could not load missing glyph: " << character << L" for font: " << fontName);
    return metrics.end();
  }
  const int side = atlas->getAtlasDimensions();
  Drawer::Image image;
  image.texturePosition = entry->position;
  image.textureSize = entry->size;
  if (newAtlas) {
    OBW_LOG(logPrefix << L"Need new atlas to accommodate missing glyph.");
    // Later glyphs go to this texture, while the earlier ones stay registered on theirs.
    font.currentTexture = textures.makeGlyphAtlas(pixels, width, height);
    font.textures.push_back(font.currentTexture);
    // The pixels are the whole new atlas; the glyph is the entry's part of it.
    image.size = TwoFloats(side * entry->size.x, side * entry->size.y);
    textures.registerGlyph(entry->name, image, font.currentTexture);
    OBW_LOG(logPrefix << L"New atlas initialised.");
  } else {
    OBW_LOG(logPrefix << L"Inserting glyph into existing atlas.");
    // Table positions are fractions of the side, so 0.25 of 512 is pixel 128. With a power-of-two
    // side the fraction is exact and the cast loses nothing.
    const int x = static_cast<int>(side * entry->position.x);
    const int y = static_cast<int>(side * entry->position.y);
    textures.insertGlyph(font.currentTexture, x, y, pixels, width, height, side);
    image.size = TwoFloats(static_cast<float>(width), static_cast<float>(height));
    textures.registerGlyph(entry->name, image, font.currentTexture);
    OBW_LOG(logPrefix << L"Glyph inserted into existing atlas.");
  }
  // Unlike loadAtlas, the calls above do not take the buffer, so it is freed here for both
  // branches.
  delete[] pixels;
  return metrics.find(character);
}

// Map nodes do not move, so loading or releasing other fonts leaves the returned pointer valid.
FontRegistry::Font* FontRegistry::find(const std::wstring& name) {
  auto found = fonts.find(name);
  return found == fonts.end() ? nullptr : &found->second;
}

const FontRegistry::Font* FontRegistry::find(const std::wstring& name) const {
  auto found = fonts.find(name);
  return found == fonts.end() ? nullptr : &found->second;
}
