// Tests of the loading screen: counting, one item per frame in kind order, the spiral, the fade and
// the switch to the start state, with a recording drawer and sounder and a fake application.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Orbwell/LoadingScreen.h"
#include "Orbwell/drawing/Shader.h"
#include "Orbwell/drawing/TextureAtlas.h"
#include "support/FakeApplication.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"
#include "support/RecordingDrawer.h"
#include "support/RecordingSounder.h"
#include "support/TestHooks.h"

namespace {

// A 4 x 2 opaque white RGBA PNG.
const unsigned char TinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0x8f, 0x06, 0x18, 0xd0, 0x05, 0x00, 0x1e, 0x20, 0x1f,
    0xe1, 0x0b, 0xf5, 0xcb, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const unsigned char NotAnImage[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

const std::wstring SoundsDir = L"" ORBWELL_SOURCE_DIR "/data/sounds/";

class FixtureImage : public SingleImage {
public:
  FixtureImage(const std::wstring& n, const unsigned char* data, int size) : name(n) {
    imageData = data;
    imageDataSize = size;
  }
  std::wstring getName() const override { return name; }
  std::wstring name;
};

// Two entries over the 4 x 2 image: its left and right halves.
const AtlasImage FixtureEntries[2] = {
    AtlasImage(L"Left", L"Fixture", TwoFloats(0, 0), TwoFloats(0.5f, 1)),
    AtlasImage(L"Right", L"Fixture", TwoFloats(0.5f, 0), TwoFloats(0.5f, 1)),
};

class FixtureAtlas : public TextureAtlas {
public:
  FixtureAtlas() {
    imageData = TinyPng;
    imageDataSize = sizeof(TinyPng);
    numImages = 2;
    images = FixtureEntries;
  }
};

// A temporary folder of image files, removed with its files.
class TempDir : public helpertest::TempDir {
public:
  void write(const std::string& file, const unsigned char* data, size_t size) {
    std::ofstream(sub(file), std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  }
  void remove(const std::string& file) { std::remove(sub(file).c_str()); }
  FilePath filePath() const { return FilePath(wide()); }
};

const char* const LoadOps[] = {"loadTextureAtlas", "loadSingleImage", "loadShader", "loadFont"};

class LoadingScreenTest : public ::testing::Test {
protected:
  void TearDown() override { testhooks::reset(); }

  // Builds the application (its registry runs `resources`) and the loading screen.
  void start(std::function<void(ResourceManager&)> resources) {
    testhooks::initialiseResources = resources;
    app.reset(new FakeApplication(TwoFloats(1280, 720)));
    app->onNextState = [this](const std::wstring&) { callsAtSwitch = static_cast<int>(recorder->calls.size()); };
    screen.reset(new LoadingScreen(*app, sounderPtr));
  }

  // Draws one frame; returns the drawer calls it made.
  std::vector<RecordingDrawer::Call> frame() {
    recorder->clear();
    screen->draw(drawer, 0.0f);
    return recorder->calls;
  }

  // Draws frames until the switch (at most `limit`); returns the number of the frame that switched.
  int framesUntilSwitch(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (!app->nextStates.empty()) return n;
    }
    return 0;
  }

  // The one load of the last frame, as "op:name", "sound:name" or "" when nothing reached the drawer
  // or the sounder.
  std::string loadOfFrame(const std::vector<RecordingDrawer::Call>& calls, size_t soundsBefore) {
    std::string found;
    int loads = 0;
    for (const RecordingDrawer::Call& c : calls)
      for (const char* op : LoadOps)
        if (c.op == std::wstring(op, op + std::string(op).size())) {
          found = std::string(op) + ":" + std::string(c.name.begin(), c.name.end());
          ++loads;
        }
    for (size_t i = soundsBefore; i < sounder->loadedNames.size(); ++i) {
      const std::wstring& n = sounder->loadedNames[i];
      found = "sound:" + std::string(n.begin(), n.end());
      ++loads;
    }
    EXPECT_LE(loads, 1) << "more than one item in a frame";
    return found;
  }

  LogCapture log;
  RecordingDrawer* recorder = new RecordingDrawer(TwoFloats(1280, 720));
  boost::shared_ptr<Drawer> drawer{recorder};
  RecordingSounder* sounder = new RecordingSounder();
  boost::shared_ptr<Sounder> sounderPtr{sounder};
  boost::shared_ptr<FakeApplication> app;
  boost::shared_ptr<LoadingScreen> screen;
  int callsAtSwitch = -1;
};

void registerNothing(ResourceManager&) {}

TEST_F(LoadingScreenTest, FirstFrameDrawsBackgroundGridAndOverlayInTheColours) {
  start(registerNothing);
  const ThreeFloats colours[4] = {ThreeFloats(0.1f, 0.2f, 0.3f), ThreeFloats(1, 1, 1), ThreeFloats(0.5f, 0, 0),
                                  ThreeFloats(0.7f, 0.8f, 0.9f)};
  screen->setColours(colours);
  std::vector<RecordingDrawer::Call> calls = frame();

  // Background, 16 x 9 cells, the fade overlay.
  ASSERT_EQ(1u + 144u + 1u, calls.size());
  for (const RecordingDrawer::Call& c : calls) EXPECT_EQ(L"fillRect", c.op);
  EXPECT_EQ(TwoFloats(0, 0), calls[0].position);
  EXPECT_EQ(TwoFloats(1280, 720), calls[0].size);
  EXPECT_EQ(colours[0], calls[0].colour);
  EXPECT_EQ(1.0f, calls[0].alpha);
  // An unlit cell: zero size and alpha at its centre, in the unlit colour. Row 2, column 3 here.
  const RecordingDrawer::Call& cell = calls[1 + 2 * 16 + 3];
  EXPECT_FLOAT_EQ(3.5f * 80.0f, cell.position.x);
  EXPECT_FLOAT_EQ(2.5f * 80.0f, cell.position.y);
  EXPECT_EQ(TwoFloats(0, 0), cell.size);
  EXPECT_EQ(colours[2], cell.colour);
  EXPECT_EQ(0.0f, cell.alpha);
  EXPECT_EQ(colours[3], calls.back().colour);
  EXPECT_EQ(TwoFloats(1280, 720), calls.back().size);
  EXPECT_FLOAT_EQ(0.02f, calls.back().alpha);
  EXPECT_EQ(1, screen->getNumItems());
  EXPECT_EQ(1, screen->getNumLoaded());
}

// The overlay is drawn in 50 frames with alphas 0.02, 0.04, ... and the switch to "-start state-"
// comes right after the overlay of the 50th frame, as the draw's last action.
TEST_F(LoadingScreenTest, FadesOverFiftyFramesThenSwitchesAsTheLastAction) {
  struct Case {
    const char* what;
    std::function<void(ResourceManager&)> resources;
    int fadeStartFrame;
  };
  const Case cases[] = {
      {"nothing registered", registerNothing, 1},
      {"one shader", [](ResourceManager& r) { r.registerShader(boost::shared_ptr<Shader>(new Shader(L"S"))); }, 1},
      {"the game's shape: 1 atlas, 2 images, 1 font, 7 sounds",
       [](ResourceManager& r) {
         r.registerSingleImage(boost::shared_ptr<SingleImage>(new FixtureImage(L"A", TinyPng, sizeof(TinyPng))));
         r.registerSingleImage(boost::shared_ptr<SingleImage>(new FixtureImage(L"B", TinyPng, sizeof(TinyPng))));
         r.registerFont(boost::shared_ptr<Font>(new Font(FilePath(L"/fonts/Face.ttf"), 80, L"TitleFont")));
         r.registerTextureAtlas(boost::shared_ptr<TextureAtlas>(new FixtureAtlas()));
         for (int i = 0; i < 7; ++i) r.registerSound(FilePath(SoundsDir + L"AnnounceGo.ogg"));
       },
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.resources);
    app->nextStates.clear();
    callsAtSwitch = -1;
    int overlayFrames = 0;
    for (int n = 1; n <= c.fadeStartFrame + 49; ++n) {
      std::vector<RecordingDrawer::Call> calls = frame();
      // The overlay is a whole-area rectangle after the background and the grid.
      const bool overlay = calls.size() > 145 && calls.back().op == L"fillRect" &&
                           calls.back().size == TwoFloats(1280, 720) && calls.back().position == TwoFloats(0, 0);
      if (n < c.fadeStartFrame) {
        EXPECT_FALSE(overlay) << "frame " << n;
        EXPECT_EQ(0.0f, screen->getFade());
      } else {
        ASSERT_TRUE(overlay) << "frame " << n;
        ++overlayFrames;
        EXPECT_NEAR(0.02f * overlayFrames, calls.back().alpha, 1e-5f) << "frame " << n;
        EXPECT_LT(calls.back().alpha, 1.0f);
      }
      if (n < c.fadeStartFrame + 49) {
        EXPECT_TRUE(app->nextStates.empty()) << "frame " << n;
      } else {
        ASSERT_EQ(1u, app->nextStates.size());
        EXPECT_EQ(L"-start state-", app->nextStates[0]);
        EXPECT_EQ(static_cast<int>(calls.size()), callsAtSwitch) << "the switch was not the last action";
      }
    }
    EXPECT_EQ(50, overlayFrames);
  }
}

TEST_F(LoadingScreenTest, LoadsOneItemPerFrameInKindOrder) {
  TempDir folder;
  folder.write("c.png", TinyPng, sizeof(TinyPng));
  folder.write("a.png", TinyPng, sizeof(TinyPng));
  folder.write("b.jpg.png", TinyPng, sizeof(TinyPng));
  TempDir emptyFolder;
  const FilePath folderPath = folder.filePath();
  const FilePath emptyPath = emptyFolder.filePath();
  // Registered in the reverse of the loading order, so only the kind order can explain the result.
  start([&](ResourceManager& r) {
    r.registerSound(FilePath(SoundsDir + L"Music.ogg"));
    r.registerSound(FilePath(SoundsDir + L"AnnounceGo.ogg"));
    r.registerFont(boost::shared_ptr<Font>(new Font(FilePath(L"/some/fonts/Face Bold.ttf"), 40, L"Title")));
    r.registerShader(boost::shared_ptr<Shader>(new Shader(L"vertex", L"fragment", L"Glow")));
    r.registerImageFolder(emptyPath);
    r.registerImageFolder(folderPath);
    r.registerImageFolder(emptyPath);
    r.registerSingleImage(boost::shared_ptr<SingleImage>(new FixtureImage(L"Tail", TinyPng, sizeof(TinyPng))));
    r.registerSingleImage(boost::shared_ptr<SingleImage>(new FixtureImage(L"Broken", NotAnImage, sizeof(NotAnImage))));
    r.registerTextureAtlas(boost::shared_ptr<TextureAtlas>(new FixtureAtlas()));
  });

  const char* const expected[] = {
      "loadTextureAtlas:Fixture", "loadSingleImage:Tail", "loadSingleImage:Broken",
      "loadSingleImage:a",        "loadSingleImage:b.jpg", "loadSingleImage:c",
      "loadShader:Glow",          "loadFont:Title",        "sound:Music",
      "sound:AnnounceGo",
  };
  const int numItems = sizeof(expected) / sizeof(expected[0]);
  for (int n = 0; n < numItems; ++n) {
    SCOPED_TRACE(testing::Message() << "frame " << n + 1);
    const size_t soundsBefore = sounder->loadedNames.size();
    std::vector<RecordingDrawer::Call> calls = frame();
    EXPECT_EQ(numItems, screen->getNumItems());
    EXPECT_EQ(n + 1, screen->getNumLoaded());
    EXPECT_EQ(expected[n], loadOfFrame(calls, soundsBefore));
    EXPECT_EQ(n + 1 == numItems, screen->getFade() > 0);
  }

  // What reached the drawer: decoded sizes, the empty result of the bad bytes, the records' fields.
  std::vector<RecordingDrawer::Call> atlas = recorder->callsOf(L"loadTextureAtlas");
  EXPECT_TRUE(recorder->images.count(L"Left") && recorder->images.count(L"Right"));
  EXPECT_EQ(TwoFloats(2, 2), recorder->images[L"Right"].size);
  EXPECT_EQ(TwoFloats(4, 2), recorder->images[L"Tail"].size);
  EXPECT_EQ(0u, recorder->images.count(L"Broken"));
  EXPECT_EQ(TwoFloats(4, 2), recorder->images[L"a"].size);
  ASSERT_EQ(1u, recorder->fontFiles.size());
  EXPECT_EQ(L"Face Bold", recorder->fontFiles[0]);
  EXPECT_EQ(L"Title", recorder->fonts[0]);
  ASSERT_EQ(2u, sounder->loaders.size());
  EXPECT_GT(sounder->loaders[0]->getFileLength(), 0);
}

TEST_F(LoadingScreenTest, UndecodableSoundsAreLoggedSkippedAndCounted) {
  const std::wstring missing = SoundsDir + L"NoSuchSound.ogg";
  const std::wstring noDecoder = SoundsDir + L"Music.OGG";
  start([&](ResourceManager& r) {
    r.registerSound(FilePath(missing));
    r.registerSound(FilePath(noDecoder));
    r.registerSound(FilePath(SoundsDir + L"AnnounceGo.ogg"));
  });
  for (int n = 1; n <= 3; ++n) frame();

  EXPECT_EQ(3, screen->getNumLoaded());
  EXPECT_GT(screen->getFade(), 0.0f);
  // Only the working decoder reaches the sounder.
  ASSERT_EQ(1u, sounder->loadedNames.size());
  EXPECT_EQ(L"AnnounceGo", sounder->loadedNames[0]);
  for (const std::wstring& path : {missing, noDecoder}) {
    bool logged = false;
    for (const std::wstring& m : log.messages) logged |= m.find(L"LoadingScreen: ") == 0 && m.find(path) != std::wstring::npos;
    EXPECT_TRUE(logged) << "no message for " << std::string(path.begin(), path.end());
  }
  EXPECT_EQ(49, framesUntilSwitch());
}

TEST_F(LoadingScreenTest, FolderChangingAfterTheCountEndsTheLoadingWithoutFault) {
  struct Case {
    const char* what;
    int removeAfterFirst;  // files removed after frame 1
    int addAfterFirst;     // files added after frame 1
    int expectedImages;
  };
  const Case cases[] = {
      {"two files removed", 2, 0, 1},
      {"all files removed", 3, 0, 1},
      {"files added", 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    folder.write("a.png", TinyPng, sizeof(TinyPng));
    folder.write("b.png", TinyPng, sizeof(TinyPng));
    folder.write("c.png", TinyPng, sizeof(TinyPng));
    const FilePath path = folder.filePath();
    start([&](ResourceManager& r) { r.registerImageFolder(path); });
    sounder->loadedNames.clear();
    frame();
    ASSERT_EQ(3, screen->getNumItems());
    const char* const names[] = {"b.png", "c.png", "a.png"};
    for (int i = 0; i < c.removeAfterFirst; ++i) folder.remove(names[i]);
    for (int i = 0; i < c.addAfterFirst; ++i) folder.write("d" + std::to_string(i) + ".png", TinyPng, sizeof(TinyPng));

    int n = 1;
    int images = recorder->count(L"loadSingleImage");
    while (screen->getFade() <= 0 && n < 10) {
      frame();
      images += recorder->count(L"loadSingleImage");
      ++n;
    }
    EXPECT_EQ(c.expectedImages == 1 ? 2 : 3, n) << "frames until the fade";
    EXPECT_EQ(3, screen->getNumLoaded());
    EXPECT_EQ(c.expectedImages, images);
    app->nextStates.clear();
    EXPECT_EQ(49, framesUntilSwitch());
  }
}

// With 50 items every frame takes one spiral step of 0.02; the newest cell is lit to 1 and dimmed
// once (0.98), its neighbours get 0.5 (0.48).
TEST_F(LoadingScreenTest, SpiralLightsItsCellsInOrder) {
  start([](ResourceManager& r) {
    for (int i = 0; i < 50; ++i) r.registerShader(boost::shared_ptr<Shader>(new Shader(L"S" + std::to_wstring(i))));
  });
  frame();
  for (int row = 0; row < LoadingScreen::GridHeight; ++row) {
    for (int column = 0; column < LoadingScreen::GridWidth; ++column) {
      float expected = 0.0f;
      if (row == 4 && column == 8) expected = 0.98f;
      if ((row == 3 || row == 5) && column == 8) expected = 0.48f;
      if (row == 4 && (column == 7 || column == 9)) expected = 0.48f;
      EXPECT_FLOAT_EQ(expected, screen->getCell(row, column)) << "row " << row << " column " << column;
    }
  }

  // The next frame draws the lit cell shrunk and blended towards the lit colour.
  std::vector<RecordingDrawer::Call> calls = frame();
  const RecordingDrawer::Call& lit = calls[1 + 4 * 16 + 8];
  const float v = 0.98f;
  EXPECT_FLOAT_EQ(80.0f * v, lit.size.x);
  EXPECT_FLOAT_EQ(80.0f * v, lit.size.y);
  EXPECT_FLOAT_EQ(8.5f * 80.0f - 40.0f * v, lit.position.x);
  EXPECT_FLOAT_EQ(4.5f * 80.0f - 40.0f * v, lit.position.y);
  EXPECT_FLOAT_EQ(v, lit.alpha);
  // Default colours: unlit (0, 0, 1), lit (1, 0.5, 0.5).
  EXPECT_FLOAT_EQ(v, lit.colour.x);
  EXPECT_FLOAT_EQ(0.5f * v, lit.colour.y);
  EXPECT_FLOAT_EQ((1 - v) + 0.5f * v, lit.colour.z);

  // Progress 0.2, 0.4, 0.6 and 0.9 light row 4 column 7, row 3 column 6, row 2 column 9, row 1 column 5.
  struct Step {
    int frame, row, column;
  };
  const Step steps[] = {{10, 4, 7}, {20, 3, 6}, {30, 2, 9}, {45, 1, 5}};
  int drawn = 2;
  for (const Step& s : steps) {
    while (drawn < s.frame) {
      frame();
      ++drawn;
    }
    EXPECT_FLOAT_EQ(0.98f, screen->getCell(s.row, s.column)) << "frame " << s.frame;
  }
}

TEST_F(LoadingScreenTest, SingleItemTracesTheWholeSpiralAndCellsFadeOut) {
  start([](ResourceManager& r) { r.registerShader(boost::shared_ptr<Shader>(new Shader(L"S"))); });
  frame();
  // The last step (progress 1) lights row 8, column 8.
  EXPECT_FLOAT_EQ(0.98f, screen->getCell(8, 8));
  for (int n = 2; n <= 50; ++n) frame();
  // A lit cell dims by 0.02 per frame: after 50 frames nothing glows (but for rounding residue),
  // one frame later every cell is exactly 0.
  for (int row = 0; row < LoadingScreen::GridHeight; ++row)
    for (int column = 0; column < LoadingScreen::GridWidth; ++column)
      EXPECT_NEAR(0.0f, screen->getCell(row, column), 1e-5f) << "row " << row << " column " << column;
  frame();
  for (int row = 0; row < LoadingScreen::GridHeight; ++row)
    for (int column = 0; column < LoadingScreen::GridWidth; ++column)
      EXPECT_EQ(0.0f, screen->getCell(row, column)) << "row " << row << " column " << column;
}

TEST_F(LoadingScreenTest, KeysAreIgnored) {
  start([](ResourceManager& r) { r.registerShader(boost::shared_ptr<Shader>(new Shader(L"S"))); });
  screen->keyDown(L"Escape", L"escape", 0);
  EXPECT_EQ(0, app->quitCalls);
  EXPECT_TRUE(app->nextStates.empty());
  EXPECT_EQ(L"LoadingScreen", screen->getName());
}

}  // namespace
