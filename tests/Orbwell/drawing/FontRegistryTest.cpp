// Tests of the drawers' font bookkeeping without OpenGL or FreeType: a scripted atlas and a recording
// drawer side show where each glyph goes, the geometry of its image, and what a release hands over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/FontRegistry.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

const int Side = 64;

// A missing glyph as the atlas will hand it out.
struct ScriptedGlyph {
  wchar_t character;
  TwoFloats position;  // fractions of the atlas
  TwoFloats size;
  int width, height;   // of the pixel buffer handed out
  bool newAtlas;
  bool fails;          // no entry (a buffer all the same, which the registry must free)
};

class ScriptedAtlas : public FontAtlas {
public:
  explicit ScriptedAtlas(const std::wstring& fontName) : fontName(fontName) {
    entries.reserve(16);  // entries handed out stay where they are
    entries.push_back(AtlasImage(fontName + L"A", L"Scripted", TwoFloats(0, 0), TwoFloats(0.25f, 0.25f)));
    numImages = 1;
    images = entries.data();
    imageData = new unsigned char[Side * Side * 4]();
  }
  ~ScriptedAtlas() override { delete[] imageData; }

  void getMissingGlyphData(wchar_t character, std::map<wchar_t, GlyphMetrics>& metrics, AtlasImage** image,
                           unsigned char** pixels, int& width, int& height, bool& newAtlas) override {
    asked.push_back(character);
    for (const ScriptedGlyph& g : script) {
      if (g.character != character) continue;
      *pixels = new unsigned char[static_cast<size_t>(g.width) * g.height * 4]();
      width = g.width;
      height = g.height;
      newAtlas = g.newAtlas;
      if (g.fails) return;
      entries.push_back(AtlasImage(fontName + character, L"Scripted", g.position, g.size));
      *image = &entries.back();
      metrics[character].imageName = entries.back().name;
      return;
    }
  }
  int getAtlasDimensions() const override { return Side; }

  std::wstring fontName;
  std::vector<AtlasImage> entries;
  std::vector<ScriptedGlyph> script;
  std::vector<wchar_t> asked;
};

class ScriptedRenderer : public FontAtlas::Creator {
public:
  boost::shared_ptr<FontAtlas> createInstance(const FilePath&, float, std::map<wchar_t, GlyphMetrics>& metrics,
                                              const std::wstring& fontName) const override {
    ++calls;
    boost::shared_ptr<ScriptedAtlas> atlas(new ScriptedAtlas(fontName));
    atlas->script = script;
    // The first glyph by character code is 'A', though 'B' is rendered first.
    metrics[L'B'].imageName = fontName + L"B";
    metrics[L'A'].imageName = fontName + L"A";
    made = atlas;
    return atlas;
  }
  std::vector<ScriptedGlyph> script;
  mutable int calls = 0;
  mutable boost::shared_ptr<ScriptedAtlas> made;
};

// The drawer side: hands out texture names from 100, keeps the images by name on their textures as
// a drawer does, and records what it was asked.
class RecordingTextures : public FontRegistry::Textures {
public:
  struct Registered {
    std::wstring name;
    Drawer::Image image;
    unsigned int texture;
  };
  struct Inserted {
    unsigned int texture;
    int x, y, width, height, side;
  };

  unsigned int loadAtlas(unsigned char* pixels, int side, const FontAtlas& atlas) override {
    atlasSides.push_back(side);
    atlasFirstEntries.push_back(atlas.images[0].name);
    delete[] pixels;
    for (int i = 0; i < atlas.getNumImages(); ++i) images.insert(std::make_pair(atlas.images[i].name, nextTexture));
    return nextTexture++;
  }
  unsigned int makeGlyphAtlas(const unsigned char*, int width, int height) override {
    newAtlasSizes.push_back(TwoFloats(static_cast<float>(width), static_cast<float>(height)));
    return nextTexture++;
  }
  void insertGlyph(unsigned int texture, int x, int y, const unsigned char*, int width, int height,
                   int side) override {
    inserted.push_back(Inserted{texture, x, y, width, height, side});
  }
  void registerGlyph(const std::wstring& name, const Drawer::Image& image, unsigned int texture) override {
    registered.push_back(Registered{name, image, texture});
    images.insert(std::make_pair(name, texture));
  }
  bool hasImage(const std::wstring& name) const override { return images.count(name) > 0; }
  // The image's texture goes, and every image on it.
  void releaseImage(const std::wstring& name) override {
    released.push_back(name);
    const unsigned int texture = images.at(name);
    releasedTextures.push_back(texture);
    for (auto it = images.begin(); it != images.end();) it = it->second == texture ? images.erase(it) : std::next(it);
  }

  unsigned int nextTexture = 100;
  std::vector<int> atlasSides;
  std::vector<std::wstring> atlasFirstEntries;
  std::vector<TwoFloats> newAtlasSizes;
  std::vector<Inserted> inserted;
  std::vector<Registered> registered;
  std::map<std::wstring, unsigned int> images;  // name to texture
  std::vector<std::wstring> released;
  std::vector<unsigned int> releasedTextures;
};

// HOME whose ".fonts" holds a file named like a font (the scripted renderer never reads it).
class FontRegistryTest : public ::testing::Test {
protected:
  FontRegistryTest() : env("HOME", home.path) {
    mkdir(home.sub(".fonts").c_str(), 0700);
    std::ofstream(home.sub(".fonts/Scripted.ttf").c_str()) << "any";
  }
  helpertest::TempDir home;
  helpertest::ScopedEnv env;
  ScriptedRenderer renderer;
  RecordingTextures textures;
  FontRegistry fonts{L"Prefix: "};
};

TEST_F(FontRegistryTest, LoadingHandsTheAtlasPixelsToTheDrawerAndKeepsTheFirstFont) {
  LogCapture log;
  fonts.load(renderer, L"Scripted", 12, L"Small", textures);
  const FontRegistry::Font* font = fonts.find(L"Small");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(textures.atlasSides, std::vector<int>{Side});
  EXPECT_EQ(textures.atlasFirstEntries, std::vector<std::wstring>{L"SmallA"});
  EXPECT_EQ(renderer.made->imageData, nullptr);  // the drawer owns them now
  EXPECT_EQ(font->currentTexture, 100u);
  EXPECT_EQ(font->textures, std::vector<unsigned int>{100});
  EXPECT_EQ(font->atlas, renderer.made);
  EXPECT_EQ(font->metrics.size(), 2u);
  EXPECT_EQ(log.firstContaining(L"Prefix: Loading font face Scripted to Small"), 0);
  EXPECT_TRUE(log.anyContaining(L"Prefix: Font Small loaded."));

  fonts.load(renderer, L"Scripted", 30, L"Small", textures);
  EXPECT_EQ(renderer.calls, 1);
  EXPECT_EQ(fonts.find(L"Small"), font);
  EXPECT_EQ(font->textures.size(), 1u);
}

TEST_F(FontRegistryTest, MissingGlyphsGoIntoTheCurrentTextureOrStartANewOne) {
  renderer.script = {
      // Inserted at (64 x 0.3, 64 x 0.55) = (19.2, 35.2), truncated; its image is its buffer's size.
      {L'x', TwoFloats(0.3f, 0.55f), TwoFloats(0.125f, 0.25f), 8, 16, false, false},
      // A whole new atlas: its image is the entry's part of the atlas, not the buffer's size.
      {L'y', TwoFloats(0, 0), TwoFloats(0.25f, 0.5f), Side, Side, true, false},
      {L'z', TwoFloats(0.25f, 0), TwoFloats(0.125f, 0.125f), 8, 8, false, false},
      {L'q', TwoFloats(0, 0), TwoFloats(0, 0), 4, 4, false, true},
  };
  fonts.load(renderer, L"Scripted", 12, L"Small", textures);
  FontRegistry::Font* font = fonts.find(L"Small");
  ASSERT_NE(font, nullptr);
  std::map<wchar_t, GlyphMetrics>& metrics = font->metrics;
  LogCapture log;

  for (wchar_t c : {L'x', L'y', L'z'}) {
    const auto entry = fonts.loadMissingGlyph(c, metrics, L"Small", textures);
    ASSERT_NE(entry, metrics.end());
    EXPECT_EQ(entry->first, c);
  }

  ASSERT_EQ(textures.inserted.size(), 2u);
  const RecordingTextures::Inserted& x = textures.inserted[0];
  EXPECT_EQ(x.texture, 100u);
  EXPECT_EQ(x.x, 19);
  EXPECT_EQ(x.y, 35);
  EXPECT_EQ(x.width, 8);
  EXPECT_EQ(x.height, 16);
  EXPECT_EQ(x.side, Side);
  // After the new atlas further glyphs go into it.
  EXPECT_EQ(textures.inserted[1].texture, 101u);
  EXPECT_EQ(textures.inserted[1].x, 16);
  EXPECT_EQ(textures.newAtlasSizes, std::vector<TwoFloats>{TwoFloats(Side, Side)});
  EXPECT_EQ(font->currentTexture, 101u);
  EXPECT_EQ(font->textures, (std::vector<unsigned int>{100, 101}));

  struct Want {
    const wchar_t* name;
    TwoFloats size, texturePosition, textureSize;
    unsigned int texture;
  };
  const Want wants[] = {
      {L"Smallx", TwoFloats(8, 16), TwoFloats(0.3f, 0.55f), TwoFloats(0.125f, 0.25f), 100},
      {L"Smally", TwoFloats(16, 32), TwoFloats(0, 0), TwoFloats(0.25f, 0.5f), 101},
      {L"Smallz", TwoFloats(8, 8), TwoFloats(0.25f, 0), TwoFloats(0.125f, 0.125f), 101},
  };
  ASSERT_EQ(textures.registered.size(), std::size(wants));
  for (size_t i = 0; i < std::size(wants); ++i) {
    const RecordingTextures::Registered& got = textures.registered[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(got.name, wants[i].name);
    EXPECT_EQ(got.image.size, wants[i].size);
    EXPECT_EQ(got.image.texturePosition, wants[i].texturePosition);
    EXPECT_EQ(got.image.textureSize, wants[i].textureSize);
    EXPECT_EQ(got.texture, wants[i].texture);
  }
  const wchar_t* const inOrder[] = {
      L"Prefix: Loading missing glyph x to font Small", L"Prefix: Inserting glyph into existing atlas.",
      L"Prefix: Glyph inserted into existing atlas.",   L"Prefix: Loading missing glyph y to font Small",
      L"Prefix: Need new atlas to accommodate missing glyph.", L"Prefix: New atlas initialised.",
  };
  for (size_t i = 0; i < std::size(inOrder); ++i) EXPECT_EQ(log.firstContaining(inOrder[i]), static_cast<int>(i));

  // A glyph the atlas cannot make, and a font never loaded, register nothing.
  EXPECT_EQ(fonts.loadMissingGlyph(L'q', metrics, L"Small", textures), metrics.end());
  EXPECT_TRUE(log.anyContaining(L"Prefix: Could not load missing glyph: q for font: Small"));
  EXPECT_EQ(fonts.loadMissingGlyph(L'x', metrics, L"Other", textures), metrics.end());
  EXPECT_TRUE(log.anyContaining(L"Prefix: Could not load missing glyph: x for font: Other"));
  EXPECT_EQ(renderer.made->asked, (std::vector<wchar_t>{L'x', L'y', L'z', L'q'}));
  EXPECT_EQ(textures.registered.size(), std::size(wants));
}

TEST_F(FontRegistryTest, ReleasingHandsOverTheLowestGlyphAndEveryTextureThenForgets) {
  renderer.script = {{L'y', TwoFloats(0, 0), TwoFloats(0.25f, 0.5f), Side, Side, true, false}};
  fonts.load(renderer, L"Scripted", 12, L"Small", textures);
  fonts.loadMissingGlyph(L'y', fonts.find(L"Small")->metrics, L"Small", textures);
  LogCapture log;
  fonts.release(L"Small", textures);
  // "SmallB" has no image (the scripted atlas holds only "SmallA"): it is not asked for.
  EXPECT_EQ(textures.released, (std::vector<std::wstring>{L"SmallA", L"Smally"}));
  EXPECT_EQ(textures.releasedTextures, (std::vector<unsigned int>{100, 101}));
  EXPECT_EQ(fonts.find(L"Small"), nullptr);
  EXPECT_EQ(log.firstContaining(L"Prefix: Releasing font Small"), 0);
  EXPECT_TRUE(log.anyContaining(L"Prefix: Font Small released."));

  fonts.release(L"Small", textures);
  EXPECT_EQ(textures.released.size(), 2u);
  EXPECT_TRUE(log.anyContaining(L"Prefix: Could not find font Small to release."));
}

// A release goes by the font's glyph names, never by the texture names it recorded: a texture the
// font lost early (its glyph image released alone) may have been handed out again to an image that
// is not the font's, which must stay.
TEST_F(FontRegistryTest, ReleasingLeavesAnImageOnARecycledTextureName) {
  renderer.script = {{L'y', TwoFloats(0, 0), TwoFloats(0.25f, 0.5f), Side, Side, true, false}};
  fonts.load(renderer, L"Scripted", 12, L"Small", textures);
  fonts.loadMissingGlyph(L'y', fonts.find(L"Small")->metrics, L"Small", textures);
  textures.releaseImage(L"Smally");
  textures.images[L"Unrelated"] = 101;  // the driver gave texture 101 out again
  textures.released.clear();
  textures.releasedTextures.clear();
  fonts.release(L"Small", textures);
  EXPECT_EQ(textures.released, std::vector<std::wstring>{L"SmallA"});
  EXPECT_EQ(textures.releasedTextures, std::vector<unsigned int>{100});
  EXPECT_TRUE(textures.hasImage(L"Unrelated"));
}

}  // namespace
