// The loading screen for real: the game's resource list loaded from the data folder into the
// immediate-mode drawer and the real sound player, frame by frame in an OpenGL window, with a
// picture of the spiral taken mid-loading and every load checked in the log.
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "Orbwell/LoadingScreen.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "support/Artifacts.h"
#include "support/FakeApplication.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

struct Pixel {
  int r, g, b;
};

// A pixel of a getScreenPixels buffer (bottom row first) at window position (x, y from the top).
Pixel at(const std::vector<unsigned char>& rgb, int width, int height, int x, int y) {
  const size_t i = (size_t(height - 1 - y) * width + x) * 3;
  return Pixel{rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool near(const Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

class LoadingForReal : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    if (!gltest::openWindow(1280, 720, error)) FAIL() << error;
  }
  void TearDown() override { gltest::closeWindow(); }
  LogCapture log;
};

TEST_F(LoadingForReal, EveryResourceLoadsBehindTheSpiralAndTheScreenFadesToTheStartState) {
  FakeApplication app(TwoFloats(1280, 720));
  AppSettings settings;
  settings.drawingAreaWidth = 1280;
  settings.drawingAreaHeight = 720;
  settings.aspectMode = AppSettings::KeepWidth;
  boost::shared_ptr<Drawer> drawer(new GLImmediateDrawer());
  drawer->initialise(1280, 720, settings);
  // No thread backend is registered here, so the player starts no worker; loading needs none.
  boost::shared_ptr<GenericFileSounder> player(new GenericFileSounder());
  boost::shared_ptr<Sounder> sounder = player;
  boost::shared_ptr<GameState> screen(new LoadingScreen(app, sounder));
  // The game's loading colours: red background, white lit and unlit cells, red fade.
  const ThreeFloats colours[4] = {ThreeFloats(1, 0, 0), ThreeFloats(1, 1, 1), ThreeFloats(1, 1, 1),
                                  ThreeFloats(1, 0, 0)};
  static_cast<LoadingScreen*>(screen.get())->setColours(colours);

  std::vector<unsigned char> rgb;
  int frame = 0;
  while (app.nextStates.empty() && frame < 200) {
    ++frame;
    drawer->beginDrawing();
    screen->draw(drawer, 0.0f);
    drawer->endDrawing();
    if (frame == 8) {
      // Eight of the eleven items are in: the spiral has run from the centre outwards.
      drawer->getScreenPixels(rgb);
      testartifacts::savePng(rgb, 1280, 720, "loading-spiral");
    }
    gltest::swapBuffers();
  }
  EXPECT_EQ(frame, 60) << "11 frames of loading and 50 of fading";
  ASSERT_EQ(app.nextStates.size(), 1u);
  EXPECT_EQ(app.nextStates[0], L"-start state-");

  // The picture mid-loading: red where no cell is lit, white at the spiral's first cell (row 4,
  // column 8: centre (680, 360) of an 80 by 80 cell), lit cells further out.
  ASSERT_EQ(rgb.size(), size_t(1280) * 720 * 3);
  EXPECT_TRUE(near(at(rgb, 1280, 720, 2, 2), 255, 0, 0)) << "the background is not red";
  const Pixel first = at(rgb, 1280, 720, 680, 360);
  EXPECT_GT(first.g, 100) << "the spiral's first cell is not lit";
  int litCells = 0;
  for (int row = 0; row < 9; ++row)
    for (int column = 0; column < 16; ++column) {
      const Pixel p = at(rgb, 1280, 720, column * 80 + 40, row * 80 + 40);
      if (p.g > 60) ++litCells;
    }
  EXPECT_GE(litCells, 8) << "too few cells of the spiral are lit";
  EXPECT_LE(litCells, 60) << "the whole grid is lit, not a spiral";

  // Every resource arrived: the atlas's images at their pixel sizes, both single images, the font,
  // and the seven sounds, short ones preloaded and the music streamed.
  const Drawer::Image* octagon = drawer->getInternalImageData(L"OctagonSegment");
  ASSERT_NE(octagon, nullptr);
  EXPECT_FLOAT_EQ(octagon->size.x, 297);
  EXPECT_FLOAT_EQ(octagon->size.y, 144);
  const Drawer::Image* dot = drawer->getInternalImageData(L"ScoreDot");
  ASSERT_NE(dot, nullptr);
  EXPECT_FLOAT_EQ(dot->size.x, 30);
  EXPECT_NE(drawer->getInternalImageData(L"TailImage"), nullptr);
  EXPECT_NE(drawer->getInternalImageData(L"BackgroundBar"), nullptr);
  EXPECT_NE(drawer->getInternalImageData(L"TitleFontV"), nullptr) << "the title font's glyphs are missing";
  for (const wchar_t* name : {L"AnnounceAgain", L"AnnounceGo", L"AnnounceSquarePoint", L"AnnounceSquareWins",
                              L"AnnounceTrianglePoint", L"AnnounceTriangleWins"}) {
    EXPECT_TRUE(player->hasSound(name)) << std::string(name, name + wcslen(name));
    EXPECT_TRUE(player->isPreloaded(name)) << "an announcement is streamed";
  }
  EXPECT_TRUE(player->hasSound(L"Music"));
  EXPECT_FALSE(player->isPreloaded(L"Music")) << "the music is preloaded, not streamed";

  // Nothing failed on the way.
  for (const std::wstring& m : log.messages) {
    const bool failure = m.find(L"Could not") != std::wstring::npos || m.find(L"doesn't exist") != std::wstring::npos ||
                         m.find(L"rror") != std::wstring::npos || m.find(L"No decoder") != std::wstring::npos ||
                         m.find(L"There was no file") != std::wstring::npos;
    EXPECT_FALSE(failure) << std::string(m.begin(), m.end());
  }
}

}  // namespace
