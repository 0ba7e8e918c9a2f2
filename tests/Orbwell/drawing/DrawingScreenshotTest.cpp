// Draws a test scene, takes a screenshot of it from the X server itself (xwd, not glReadPixels) and
// checks colours in it: proof that the picture reached the window. The test runs its own X server
// sized to the window, so the screen holds nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "support/GLDrawerFixture.h"
#include "support/Waiting.h"

extern char** environ;

namespace {

const int Width = 320;
const int Height = 180;

// An Xvfb of Width x Height on a free display, stopped (by its process id) at the end of the scope.
class OwnXServer {
public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fdText = std::to_string(fds[1]);
    const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
    std::vector<std::string> args = {"/usr/bin/env", "-u", "LD_PRELOAD", "Xvfb", "-displayfd", fdText,
                                     "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes its display number and a line feed once it accepts clients.
    std::string number;
    char c;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~OwnXServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  std::string display;
};

std::string artifactsDir() {
  const char* dir = std::getenv("ORBWELL_ARTIFACTS_DIR");
  return dir && *dir ? dir : ORBWELL_BINARY_DIR;
}

// Runs a shell command without the sanitizer preload (the tools are not instrumented).
int run(const std::string& command) { return std::system(("env -u LD_PRELOAD " + command).c_str()); }

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DrawingScreenshotTest, SceneReachesTheWindow) {
  OwnXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display.c_str(), 1);
  setenv("SDL_VIDEO_WINDOW_POS", "0,0", 1);

  gltest::GLDrawerFixture f;
  f.open(gltest::immediateDrawer(), Width, Height, Width, Height, AppSettings::KeepRatio);
  Drawer& d = *f.drawer;
  // Drawn again before every photograph: a frame swapped before the server showed the window may be lost.
  auto drawScene = [&] {
    d.beginDrawing();
    d.fillGradient(TwoFloats(0, 0), TwoFloats(320, 180), ThreeFloats(0, 0, 0.3f), ThreeFloats(0, 0, 0), 1, 1);
    d.fillRect(TwoFloats(20, 20), TwoFloats(80, 60), ThreeFloats(1, 0, 0), 1);
    d.fillRect(TwoFloats(120, 20), TwoFloats(80, 60), ThreeFloats(0, 1, 0), 1);
    d.fillRect(TwoFloats(220, 20), TwoFloats(80, 60), ThreeFloats(1, 1, 0), 1);
    d.drawLine(L"-default-line-", TwoFloats(20, 120), TwoFloats(300, 120), ThreeFloats(1, 1, 1), 1);
    const std::vector<TwoFloats> points = {TwoFloats(20, 160), TwoFloats(60, 150), TwoFloats(160, 165),
                                           TwoFloats(260, 150), TwoFloats(300, 160)};
    d.drawConnectedLine(L"-default-line-", points, std::vector<float>(5, 5.0f),
                        std::vector<ThreeFloats>(5, ThreeFloats(0, 1, 1)), std::vector<float>(5, 1.0f));
    d.endDrawing();
    gltest::swapBuffers();
  };

  // Screenshot rows run from the top.
  std::vector<unsigned char> pixels;
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
    return gltest::Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
  };
  auto near = [&](int x, int y, gltest::Rgb want) {
    const gltest::Rgb got = at(x, y);
    return std::abs(got.r - want.r) <= 6 && std::abs(got.g - want.g) <= 6 && std::abs(got.b - want.b) <= 6;
  };
  // The server puts the frame up in its own time: photographs until the three boxes show (the last one
  // stays as the artefact), then checks the whole scene in it.
  const std::string png = artifactsDir() + "/drawing-test-scene.png";
  const std::string raw = std::string(ORBWELL_BINARY_DIR) + "/drawing-test-scene.rgb";
  const std::string bound = "timeout " + std::to_string(60 * ORBWELL_TEST_TIME_SCALE) + " ";
  testwait::until(testwait::ceiling(60), [&] {
    drawScene();
    pixels.clear();
    // xwd reads the window without grabbing the server (import grabs it, and a stuck grab freezes it).
    if (run(bound + "sh -c \"xwd -display " + server.display + " -root -silent | convert xwd:- '" + png + "'\"") == 0 &&
        run(bound + "convert '" + png + "' -depth 8 'rgb:" + raw + "'") == 0)
      pixels = readFile(raw);
    return pixels.size() == static_cast<size_t>(Width) * Height * 3 && near(60, 50, gltest::Rgb{255, 0, 0}) &&
           near(160, 50, gltest::Rgb{0, 255, 0}) && near(260, 50, gltest::Rgb{255, 255, 0});
  }, std::chrono::milliseconds(100));
  std::remove(raw.c_str());
  f.close();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(Width) * Height * 3) << "no screenshot of the scene";
  EXPECT_TRUE(near(60, 50, gltest::Rgb{255, 0, 0})) << at(60, 50);
  EXPECT_TRUE(near(160, 50, gltest::Rgb{0, 255, 0})) << at(160, 50);
  EXPECT_TRUE(near(260, 50, gltest::Rgb{255, 255, 0})) << at(260, 50);
  EXPECT_GT(at(160, 120).r, 200) << at(160, 120);
  // The background gradient: blue 0.3 at the top fading to black at the bottom.
  EXPECT_GT(at(5, 2).b, 60) << at(5, 2);
  EXPECT_LT(at(5, 177).b, 10) << at(5, 177);
  EXPECT_EQ(at(5, 2).r, 0);
}

}  // namespace
