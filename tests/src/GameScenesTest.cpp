// The game's scenes on both drawers: one seeded match with scripted players, played once per drawer
// in a 1280x720 window after the real loading screen, with the title screen, a busy moment of play
// and the game-over screen read back and compared pixel by pixel. Both pictures of each scene and a
// picture of their difference are kept as PNG artefacts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "Orbwell/LoadingScreen.h"
#include "Orbwell/helper/Random.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "src/GamePlayState.h"
#include "support/Artifacts.h"
#include "support/FakeApplication.h"
#include "support/GLDrawerFixture.h"
#include "support/GLTestWindow.h"
#include "support/RecordingDrawer.h"

namespace {

const int Width = 1280, Height = 720;
const int Seed = 20240917;
// Bounds a match that never ends (the script is broken): a match takes a few thousand ticks.
const int MaxTicks = 40000;

// Both drawers draw the same scene: only a few pixels along the triangle's tail may differ by more
// than a trace. A pixel differs when some channel differs by more than PixelTolerance of 255; a scene
// passes when at most SceneBudget of its pixels differ. The tail band is the two drawers' own on
// purpose: one segment more at its oldest end on the shader drawer and one more at its newest end
// (under the body) on the immediate-mode one, and at each point its edge follows the normal of a
// different segment, so where the tail bends the edges lie a pixel apart. Everything else (fills,
// images, rotated bodies, glyphs, soft edges) rasterises alike within a level or two of filtering.
// The end segments can cover 2 x 16 x 32 = 1,024 pixels with the triangle at full speed and the bends
// a few hundred more; a missing circle alone makes about 1,900 pixels differ.
const int PixelTolerance = 24;
const double SceneBudget = 0.0015;  // 0.15 %: 1,382 of 921,600 pixels

struct Picture {
  std::vector<unsigned char> rgb;  // bottom row first, as read back
  int at(int x, int yFromTop, int channel) const {
    return rgb[(size_t(Height - 1 - yFromTop) * Width + x) * 3 + channel];
  }
};

// What one drawer drew of the match, and when.
struct Match {
  Picture title, busy, gameOver;
  int busyTick = -1, gameOverTick = -1;
  int squareScore = 0, triangleScore = 0;
  int backgrounds[3] = {-1, -1, -1};  // palette index of the background in each scene
};

// Scripted players. Whoever wears the circle's colour heads for it (the square along the axis with
// the larger distance, the triangle straight); the other roams (the square turning every 25 ticks,
// the triangle chasing a point on a wide ellipse), so that pickups come, tails stay long and the
// match ends.
class Players {
public:
  void steer(GamePlayState& s, int tick) {
    const wchar_t* want;
    if (s.getSquareIndex() == s.getCircleIndex()) {
      const TwoFloats d = s.getCirclePos() - s.getSquare().getPosition();
      if (std::fabs(d.x) >= std::fabs(d.y)) want = d.x > 0 ? L"P1Right" : L"P1Left";
      else want = d.y > 0 ? L"P1Down" : L"P1Up";
    } else {
      const wchar_t* const roam[] = {L"P1Right", L"P1Down", L"P1Left", L"P1Up"};
      want = roam[(tick / 25) % 4];
    }
    if (held != want) {
      if (!held.empty()) s.keyUp(held, L"", 0);
      s.keyDown(want, L"", 0);
      held = want;
    }
    if (s.getTriangleIndex() == s.getCircleIndex()) {
      s.mouseMove(s.getCirclePos());
    } else {
      const float a = tick * 0.013f;
      s.mouseMove(TwoFloats(640 + 520 * std::cos(a), 360 + 260 * std::sin(2 * a)));
    }
  }

private:
  std::wstring held;
};

// Loads the game's resource list through the loading screen, as the game does.
void loadGame(FakeApplication& app, boost::shared_ptr<Drawer>& drawer, boost::shared_ptr<Sounder>& sounder) {
  boost::shared_ptr<GameState> loading(new LoadingScreen(app, sounder));
  for (int frame = 0; frame < 200 && app.nextStates.empty(); ++frame) {
    drawer->beginDrawing();
    loading->draw(drawer, 0.0f);
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  ASSERT_FALSE(app.nextStates.empty()) << "the loading screen did not finish";
}

// Plays the match on the drawer. Every tick is followed by one frame, as in the game at 60 frames a
// second (the shake and the tail colours advance per frame): into a recorder, except the three
// frames that are read back from the window.
void play(const gltest::DrawerKind& kind, Match& out) {
  gltest::GLDrawerFixture f;
  f.open(kind, Width, Height, Width, Height, AppSettings::KeepWidth);
  if (::testing::Test::HasFatalFailure()) return;
  FakeApplication app(f.drawer->getDrawingAreaSize());
  boost::shared_ptr<Sounder> sounder(new GenericFileSounder());
  loadGame(app, f.drawer, sounder);
  if (::testing::Test::HasFatalFailure()) return;

  Random::getGlobal().state = Seed;
  GamePlayState::userBars = true;
  GamePlayState state(app, sounder);
  boost::shared_ptr<Drawer> recorder(new RecordingDrawer(f.drawer->getDrawingAreaSize()));
  Players players;
  auto drawFrame = [&](Picture* picture, int scene) {
    boost::shared_ptr<Drawer>& drawer = picture ? f.drawer : recorder;
    drawer->beginDrawing();
    state.draw(drawer, 0.0f);
    drawer->endDrawing();
    if (picture) {
      f.read();
      picture->rgb = f.frame;
      out.backgrounds[scene] = state.getBackgroundIndex();
      gltest::swapBuffers();
    } else {
      static_cast<RecordingDrawer&>(*recorder).clear();
    }
  };

  const int titleTick = 40;
  int busyAt = -1, overAt = -1, points = 0;
  for (int tick = 0; tick < MaxTicks; ++tick) {
    if (tick == titleTick + 1) state.mouseDown(1, TwoFloats(640, 360));
    if (tick > titleTick && !state.isGameOver()) players.steer(state, tick);
    state.update();
    const int scored = state.getSquare().getScore() + state.getTriangle().getScore();
    // Busy: five frames after a pickup with the bars on and a few points each (a burst of particles
    // in flight, the screen shaking, the circle in its new place).
    if (busyAt < 0 && scored > points && scored >= 6 && state.areBarsActive()) busyAt = tick + 5;
    points = scored;
    // Game over: 30 ticks after the camera has reached the winner.
    if (overAt < 0 && state.isGameOver() && state.getCameraProgress() >= 1.0f) overAt = tick + 30;
    if (tick == titleTick) {
      drawFrame(&out.title, 0);
    } else if (tick == busyAt && !state.isGameOver()) {
      drawFrame(&out.busy, 1);
      out.busyTick = tick;
    } else if (tick == overAt) {
      drawFrame(&out.gameOver, 2);
      out.gameOverTick = tick;
      break;
    } else {
      drawFrame(nullptr, 0);
    }
  }
  out.squareScore = state.getSquare().getScore();
  out.triangleScore = state.getTriangle().getScore();
  f.close();
}

struct Difference {
  int differing = 0;  // pixels with a channel apart by more than PixelTolerance
  int largest = 0;    // the largest channel difference anywhere
  double fraction() const { return double(differing) / (double(Width) * Height); }
};

// Compares two pictures; `shown` becomes a picture of the difference: every pixel over the tolerance
// in magenta, every smaller difference in dark blue, the rest the first picture at a quarter of its
// brightness in grey.
Difference compare(const Picture& a, const Picture& b, Picture& shown) {
  Difference d;
  shown.rgb.assign(a.rgb.size(), 0);
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
    d.largest = std::max(d.largest, most);
    unsigned char* p = &shown.rgb[i];
    if (most > PixelTolerance) {
      ++d.differing;
      p[0] = 255, p[1] = 0, p[2] = 255;
    } else if (most > 0) {
      p[0] = 0, p[1] = 0, p[2] = 160;
    } else {
      p[0] = p[1] = p[2] = static_cast<unsigned char>((a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2]) / 12);
    }
  }
  return d;
}

// Pixels of a picture that are not the palette colour (white, black, red) of that index.
int notOfColour(const Picture& p, int paletteIndex) {
  const int palette[3][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}};
  int n = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(p.at(x, y, c) - palette[paletteIndex][c]) <= 8;
      n += same ? 0 : 1;
    }
  return n;
}

TEST(GameScenes, BothDrawersDrawTheTitleABusyMomentAndTheGameOverScreenAlike) {
  Match immediate, shader;
  play(gltest::immediateDrawer(), immediate);
  ASSERT_FALSE(HasFatalFailure());
  play(gltest::shaderDrawer(), shader);
  ASSERT_FALSE(HasFatalFailure());

  // One match, played the same way on both: the rules know nothing of the drawer.
  ASSERT_GT(immediate.busyTick, 0) << "no pickup with the bars on and 6 points before the match ended";
  ASSERT_GT(immediate.gameOverTick, 0) << "the match did not end within " << MaxTicks << " ticks";
  EXPECT_EQ(shader.busyTick, immediate.busyTick);
  EXPECT_EQ(shader.gameOverTick, immediate.gameOverTick);
  EXPECT_EQ(shader.squareScore, immediate.squareScore);
  EXPECT_EQ(shader.triangleScore, immediate.triangleScore);
  EXPECT_GE(std::max(immediate.squareScore, immediate.triangleScore), 15);
  std::printf("GameScenes: busy moment at tick %d, game over at tick %d, %d : %d\n", immediate.busyTick,
              immediate.gameOverTick, immediate.squareScore, immediate.triangleScore);

  struct Scene {
    const char* name;
    Picture Match::*picture;
    int index;
    int drawn;  // at least this many pixels are not the background colour: the scene is there
  };
  const Scene scenes[] = {{"title", &Match::title, 0, 10000},
                          {"busy", &Match::busy, 1, 100000},
                          {"game-over", &Match::gameOver, 2, 100000}};
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    const Picture& a = immediate.*scene.picture;
    const Picture& b = shader.*scene.picture;
    ASSERT_EQ(a.rgb.size(), size_t(Width) * Height * 3);
    ASSERT_EQ(b.rgb.size(), a.rgb.size());
    Picture shown;
    const Difference d = compare(a, b, shown);
    const std::string name = std::string("scene-") + scene.name;
    testartifacts::savePng(a.rgb, Width, Height, name + "-GLImmediateDrawer");
    testartifacts::savePng(b.rgb, Width, Height, name + "-GLESDrawer");
    testartifacts::savePng(shown.rgb, Width, Height, name + "-difference");
    std::printf("GameScenes: %-9s %6d pixels (%.3f %%) differ by more than %d, largest difference %d\n", scene.name,
                d.differing, 100.0 * d.fraction(), PixelTolerance, d.largest);
    EXPECT_LE(d.fraction(), SceneBudget) << d.differing << " pixels differ; see " << name << "-difference.png";
    EXPECT_GE(notOfColour(a, immediate.backgrounds[scene.index]), scene.drawn);
    EXPECT_GE(notOfColour(b, shader.backgrounds[scene.index]), scene.drawn);
  }
}

}  // namespace
