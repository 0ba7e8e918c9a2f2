// Tests of the resource registries: order per kind, shared records, and sound decoders by extension.
#include <gtest/gtest.h>

#include "Orbwell/ResourceManager.h"
#include "Orbwell/drawing/Shader.h"
#include "Orbwell/drawing/TextureAtlas.h"
#include "Orbwell/sound/VorbisfileLoader.h"
#include "support/TestHooks.h"

namespace {

// Checks how ResourceManager stores what a game registers and hands it back by index. A test puts
// a lambda in testhooks::initialiseResources and then constructs a ResourceManager, which runs the
// lambda during construction, so the hook must be set first. Images, atlases, shaders and fonts
// come back as the registered shared pointers, while a sound is registered as a path and turned
// into a loader by getSound. The silent loader and its creator stand beside the Vorbis one so that
// a cast can tell which creator was picked.
const std::wstring SoundsDir = L"" ORBWELL_SOURCE_DIR "/data/sounds/";

// Sets no image data, because these tests compare only names and pointers.
class NamedImage : public SingleImage {
public:
  explicit NamedImage(const std::wstring& n) : name(n) {}
  std::wstring getName() const override { return name; }
  std::wstring name;
};

// A decoder that decodes nothing, to tell which creator made a loader.
class SilentLoader : public SoundFileLoader {
public:
  // In path(path) the outer name is the member and the inner one the parameter; getName needs this
  // copy.
  explicit SilentLoader(const FilePath& path) : SoundFileLoader(path), path(path) {}
  // Returns startFrame unchanged and leaves the buffer untouched, so the position does not
  // advance.
  int loadChunk(float*, long long&, int, int startFrame) override { return startFrame; }
  long long getFileLength() const override { return 1; }
  float getSamplerate() const override { return 44100; }
  int getNumChannels() const override { return 2; }
  std::wstring getName() const override { return path.getName(); }
  FilePath path;
};

class SilentCreator : public SoundFileLoader::Creator {
public:
  boost::shared_ptr<SoundFileLoader> createLoader(const FilePath& path) const override {
    return boost::shared_ptr<SoundFileLoader>(new SilentLoader(path));
  }
};

// Registered by raw address, so it has static storage and outlives every ResourceManager built in
// the tests.
SilentCreator silentCreator;

class ResourceManagerTest : public ::testing::Test {
protected:
  // The hook is shared by all tests and its lambdas may capture a test's locals by reference.
  // Without the reset, a later ResourceManager could call one whose locals are gone, and the test
  // with nothing registered would depend on test order.
  void TearDown() override { testhooks::reset(); }
};

TEST_F(ResourceManagerTest, NothingRegisteredGivesEmptyRegistries) {
  ResourceManager resources;
  EXPECT_EQ(0, resources.getNumTextureAtlases());
  EXPECT_EQ(0, resources.getNumSingleImages());
  EXPECT_EQ(0, resources.getNumImageFolders());
  EXPECT_EQ(0, resources.getNumShaders());
  EXPECT_EQ(0, resources.getNumFonts());
  EXPECT_EQ(0, resources.getNumSounds());
}

// Kinds are interleaved on purpose, so the indexes show that each kind keeps its own order. The
// same image goes in twice and must fill indexes 1 and 2, after First at 0.
TEST_F(ResourceManagerTest, HookRegistersEachKindInOrderKeepingDuplicates) {
  boost::shared_ptr<Shader> shader(new Shader(L"vs", L"fs", L"Glow"));
  boost::shared_ptr<TextureAtlas> atlas(new TextureAtlas());
  boost::shared_ptr<SingleImage> image(new NamedImage(L"Twice"));
  testhooks::initialiseResources = [&](ResourceManager& r) {
    r.registerSingleImage(boost::shared_ptr<SingleImage>(new NamedImage(L"First")));
    r.registerSound(FilePath(SoundsDir + L"Music.ogg"));
    r.registerSingleImage(image);
    r.registerImageFolder(FilePath(L"/tmp/folderA"));
    r.registerSingleImage(image);
    r.registerShader(shader);
    r.registerFont(boost::shared_ptr<Font>(new Font(FilePath(L"/f/Face One.ttf"), 12.5f, L"Small")));
    r.registerTextureAtlas(atlas);
    r.registerImageFolder(FilePath(L"/tmp/folderB"));
    r.registerSound(FilePath(SoundsDir + L"AnnounceGo.ogg"));
  };
  ResourceManager resources;

  // The counts are asserted, not just expected, so a short registry ends the test before an index
  // runs past its end.
  ASSERT_EQ(3, resources.getNumSingleImages());
  EXPECT_EQ(L"First", resources.getSingleImage(0)->getName());
  EXPECT_EQ(image, resources.getSingleImage(1));
  EXPECT_EQ(image, resources.getSingleImage(2));
  ASSERT_EQ(2, resources.getNumImageFolders());
  EXPECT_EQ(L"/tmp/folderA", resources.getImageFolder(0).path);
  EXPECT_EQ(L"/tmp/folderB", resources.getImageFolder(1).path);
  ASSERT_EQ(1, resources.getNumTextureAtlases());
  EXPECT_EQ(atlas, resources.getTextureAtlas(0));
  ASSERT_EQ(1, resources.getNumFonts());
  EXPECT_EQ(L"/f/Face One.ttf", resources.getFont(0)->path.path);
  EXPECT_EQ(12.5f, resources.getFont(0)->size);
  EXPECT_EQ(L"Small", resources.getFont(0)->name);
  ASSERT_EQ(2, resources.getNumSounds());
  EXPECT_EQ(L"Music", resources.getSound(0)->getName());
  EXPECT_EQ(L"AnnounceGo", resources.getSound(1)->getName());

  // The same record every time, not a copy.
  ASSERT_EQ(1, resources.getNumShaders());
  EXPECT_EQ(resources.getShaders(0).get(), resources.getShaders(0).get());
  EXPECT_EQ(shader, resources.getShaders(0));
}

TEST_F(ResourceManagerTest, EverySoundCallMakesANewDecoder) {
  testhooks::initialiseResources = [](ResourceManager& r) { r.registerSound(FilePath(SoundsDir + L"AnnounceGo.ogg")); };
  ResourceManager resources;
  boost::shared_ptr<SoundFileLoader> first = resources.getSound(0);
  boost::shared_ptr<SoundFileLoader> second = resources.getSound(0);
  // Stops here on an empty pointer, since the lines below dereference both loaders.
  ASSERT_TRUE(first && second);
  // Both loaders are still held, so differing addresses prove two objects and not reused memory.
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(nullptr, dynamic_cast<VorbisfileLoader*>(first.get()));
  EXPECT_GT(first->getFileLength(), 0);
  EXPECT_EQ(first->getFileLength(), second->getFileLength());
}

TEST_F(ResourceManagerTest, DecodersAreChosenByCaseSensitiveExtension) {
  struct Case {
    const wchar_t* file;
    bool registerCapitals;
    const char* expected;  // "none", "vorbis" or "silent"
  };
  // The whole last extension decides: Song.OGG gives none until a creator for OGG is registered,
  // then silent. That creator does not serve wav, and Song.ogg.bak counts as bak, not ogg.
  const Case cases[] = {
      {L"x/Song.ogg", false, "vorbis"},
      {L"x/Song.OGG", false, "none"},
      {L"x/Song.OGG", true, "silent"},
      {L"x/Song.wav", true, "none"},
      {L"x/Song", false, "none"},
      {L"x/Song.ogg.bak", false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << " for capitals " << c.registerCapitals);
    // Replaced on each pass before the constructor runs, so every case starts from a new registry.
    testhooks::initialiseResources = [&](ResourceManager& r) {
      if (c.registerCapitals) r.registerSoundFileLoader(L"OGG", &silentCreator);
      r.registerSound(FilePath(c.file));
    };
    ResourceManager resources;
    boost::shared_ptr<SoundFileLoader> loader = resources.getSound(0);
    // The empty pointer is tested first; otherwise both casts would give null and the result would
    // be "other" instead of "none".
    const std::string kind = !loader ? "none"
                             : dynamic_cast<VorbisfileLoader*>(loader.get()) ? "vorbis"
                             : dynamic_cast<SilentLoader*>(loader.get()) ? "silent"
                                                                          : "other";
    EXPECT_EQ(c.expected, kind);
  }
}

// Registering a creator for ogg inside the hook has no effect on the choice: the sound still gets
// a VorbisfileLoader, not a SilentLoader.
TEST_F(ResourceManagerTest, GameCannotReplaceTheOggDecoder) {
  testhooks::initialiseResources = [](ResourceManager& r) {
    r.registerSoundFileLoader(L"ogg", &silentCreator);
    r.registerSound(FilePath(SoundsDir + L"Music.ogg"));
  };
  ResourceManager resources;
  EXPECT_NE(nullptr, dynamic_cast<VorbisfileLoader*>(resources.getSound(0).get()));
}

}  // namespace
