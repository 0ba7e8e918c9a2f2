// GameBench: frames per second of a busy match scene (bars, particle bursts, long moving tails) drawn
// by the immediate-mode drawer in a 1280x720 window, against empty frames (clear and swap) measured
// in the same run. Prints both and their ratio. Usage: GameBench [frames]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/AppSettings.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "Orbwell/helper/Random.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "GLTestWindow.h"  // from tests/Orbwell/drawing
#include "src/GamePlayState.h"
#include "src/MainAtlas.h"
#include "src/TailImage.h"
#include "support/FakeApplication.h"

// Scripts the busy scene inside the match.
class GamePlayStateProbe {
public:
  static void start(GamePlayState& s) {
    s.waitingToStart = false;
    s.barsActive = true;
    s.bars.reset(s.areaSize);
  }
  static void keepBusy(GamePlayState& s, int frame) {
    s.barsActive = true;
    if (frame % 120 == 0) s.bars.reset(s.areaSize);  // cycle through the effects
    if (frame % 10 == 0) s.particles.trigger(s.circlePos, s.colours[s.circleIndex]);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void loadImages(boost::shared_ptr<Drawer>& drawer) {
  ImageLoader loader;
  MainAtlas atlas;
  ImageLoader::ImageData a = loader.loadImage(reinterpret_cast<const char*>(atlas.imageData), atlas.imageDataSize);
  drawer->loadTextureAtlas(a.pixels, a.width, a.height, atlas);
  TailImage tail;
  ImageLoader::ImageData t = loader.loadImage(reinterpret_cast<const char*>(tail.imageData), tail.imageDataSize);
  drawer->loadSingleImage(t.pixels, t.width, t.height, tail.getName());
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  std::string error;
  if (!gltest::openWindow(1280, 720, error)) {
    std::fprintf(stderr, "GameBench: %s\n", error.c_str());
    return 1;
  }
  AppSettings settings;
  settings.aspectMode = AppSettings::KeepWidth;
  boost::shared_ptr<Drawer> drawer(new GLImmediateDrawer());
  drawer->initialise(1280, 720, settings);
  loadImages(drawer);

  FakeApplication app(drawer->getDrawingAreaSize());
  boost::shared_ptr<Sounder> sounder(new GenericFileSounder());  // no sounds: requests are only logged
  Random::getGlobal().state = 20240601;
  GamePlayState state(app, sounder);
  GamePlayStateProbe::start(state);
  const wchar_t* directions[] = {L"P1Right", L"P1Down", L"P1Left", L"P1Up"};

  // Empty frames: clear and swap only.
  for (int i = 0; i < 30; ++i) {
    drawer->beginDrawing();
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  const Clock::time_point e0 = Clock::now();
  for (int i = 0; i < frames; ++i) {
    drawer->beginDrawing();
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  const Clock::time_point e1 = Clock::now();

  // Busy frames: one tick and one drawn frame each; the square turns every 12 ticks and the
  // triangle chases a point on a wide circle, so both tails stay long.
  const Clock::time_point b0 = Clock::now();
  for (int i = 0; i < frames; ++i) {
    if (i % 12 == 0) {
      state.keyUp(directions[(i / 12 + 3) % 4], L"", 0);
      state.keyDown(directions[(i / 12) % 4], L"", 0);
    }
    const float a = i * 0.05f;
    state.mouseMove(TwoFloats(640 + 500 * std::cos(a), 360 + 280 * std::sin(a)));
    GamePlayStateProbe::keepBusy(state, i);
    state.update();
    drawer->beginDrawing();
    state.draw(drawer, 0.0f);
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  const Clock::time_point b1 = Clock::now();

  const double emptyFps = frames / seconds(e0, e1);
  const double busyFps = frames / seconds(b0, b1);
  std::printf("GameBench: %d frames at 1280x720, GLImmediateDrawer\n", frames);
  std::printf("empty frame (clear + swap): %8.1f fps\n", emptyFps);
  std::printf("busy match scene:           %8.1f fps\n", busyFps);
  std::printf("ratio busy / empty:         %8.3f\n", busyFps / emptyFps);
  drawer.reset();
  gltest::closeWindow();
  return 0;
}
