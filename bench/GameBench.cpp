// GameBench: frames per second of a busy match scene (bars, particle bursts, long moving tails) drawn
// by each drawer in a 1280x720 window, against empty frames (clear and swap) measured in the same
// run. Prints the three figures, each drawer's busy / empty ratio and shader / immediate.
// Every figure is the median of a few rounds of the three measurements in turn.
// Usage: GameBench [frames [rounds [drawer]]]; with a drawer's class name only that drawer's busy
// scene runs (for profiling one of them).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/AppSettings.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "Orbwell/drawing/GLESDrawer.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "Orbwell/helper/Random.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "src/GamePlayState.h"
#include "src/MainAtlas.h"
#include "src/TailImage.h"
#include "support/FakeApplication.h"
#include "support/GLTestWindow.h"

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

// A window with the drawer initialised on it, the game's images loaded; closed with the window.
boost::shared_ptr<Drawer> openDrawer(bool shader) {
  std::string error;
  if (!gltest::openWindow(1280, 720, error)) {
    std::fprintf(stderr, "GameBench: %s\n", error.c_str());
    return boost::shared_ptr<Drawer>();
  }
  AppSettings settings;
  settings.aspectMode = AppSettings::KeepWidth;
  boost::shared_ptr<Drawer> drawer;
  if (shader) drawer.reset(new GLESDrawer());
  else drawer.reset(new GLImmediateDrawer());
  drawer->initialise(1280, 720, settings);
  loadImages(drawer);
  return drawer;
}

void closeDrawer(boost::shared_ptr<Drawer>& drawer) {
  drawer.reset();
  gltest::closeWindow();
}

// Empty frames: clear and swap only.
double emptyFps(boost::shared_ptr<Drawer>& drawer, int frames) {
  for (int i = 0; i < 30; ++i) {
    drawer->beginDrawing();
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < frames; ++i) {
    drawer->beginDrawing();
    drawer->endDrawing();
    gltest::swapBuffers();
  }
  return frames / seconds(t0, Clock::now());
}

// Busy frames, the same on every drawer (one seed, one script): one tick and one drawn frame each;
// the square turns every 12 ticks and the triangle chases a point on a wide circle, so both tails
// stay long.
double busyFps(boost::shared_ptr<Drawer>& drawer, int frames) {
  FakeApplication app(drawer->getDrawingAreaSize());
  boost::shared_ptr<Sounder> sounder(new GenericFileSounder());  // no sounds: requests are only logged
  Random::getGlobal().state = 20240601;
  GamePlayState state(app, sounder);
  GamePlayStateProbe::start(state);
  const wchar_t* directions[] = {L"P1Right", L"P1Down", L"P1Left", L"P1Up"};
  const Clock::time_point t0 = Clock::now();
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
  return frames / seconds(t0, Clock::now());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string only = argc > 3 ? argv[3] : "";
  if (!only.empty() && only != "GLImmediateDrawer" && only != "GLESDrawer") {
    std::fprintf(stderr, "GameBench: no drawer %s\n", only.c_str());
    return 1;
  }
  // Rounds of the three measurements in turn, so that a change in the machine's load meets all three.
  std::vector<double> empty, immediate, shader;
  std::printf("GameBench: %d frames at 1280x720, %d rounds (fps: empty, GLImmediateDrawer, GLESDrawer)\n", frames,
              rounds);
  for (int round = 0; round < rounds; ++round) {
    for (const bool useShader : {false, true}) {
      const bool busy = only.empty() || only == (useShader ? "GLESDrawer" : "GLImmediateDrawer");
      if (useShader && !busy) continue;
      boost::shared_ptr<Drawer> drawer = openDrawer(useShader);
      if (!drawer) return 1;
      if (!useShader) empty.push_back(emptyFps(drawer, frames));
      if (busy) (useShader ? shader : immediate).push_back(busyFps(drawer, frames));
      closeDrawer(drawer);
    }
    std::printf("round %d: %8.1f %8.1f %8.1f\n", round + 1, empty.back(), immediate.empty() ? 0.0 : immediate.back(),
                shader.empty() ? 0.0 : shader.back());
  }
  const double e = median(empty);
  const double i = immediate.empty() ? 0 : median(immediate);
  const double g = shader.empty() ? 0 : median(shader);
  std::printf("medians of the rounds:\n");
  std::printf("empty frame (clear + swap):           %8.1f fps\n", e);
  std::printf("busy match scene, GLImmediateDrawer:  %8.1f fps\n", i);
  std::printf("busy match scene, GLESDrawer:         %8.1f fps\n", g);
  std::printf("ratio GLImmediateDrawer busy / empty: %8.3f\n", i / e);
  std::printf("ratio GLESDrawer busy / empty:        %8.3f\n", g / e);
  if (i > 0) std::printf("ratio GLESDrawer / GLImmediateDrawer: %8.3f\n", g / i);
  return 0;
}
