// GLDrawerFixture: a window, a drawer initialised on it, and pixel read-back for the GL tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/AppSettings.h"
#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/GLESDrawer.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "support/GLTestWindow.h"
#include "support/HelperTestSupport.h"

namespace gltest {

struct Rgb {
  int r, g, b;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Which drawer a suite runs over, and what differs between drawers on purpose.
struct DrawerKind {
  const char* name;
  std::function<boost::shared_ptr<Drawer>()> make;
  // drawConnectedLine over n points draws the n - 3 segments from this point on: the immediate
  // drawer from the second point, the shader drawer from the first.
  int connectedLineFirstPoint;
  // A cached layout is laid out at size 1 (the shader drawer scales its cached quads) rather than
  // at the size of its first draw, so its lines wrap at size x the line width on screen.
  bool cachedLayoutAtSizeOne;
};

inline std::ostream& operator<<(std::ostream& out, const DrawerKind& k) { return out << k.name; }

inline const DrawerKind& immediateDrawer() {
  static const DrawerKind kind{"GLImmediateDrawer", [] { return boost::shared_ptr<Drawer>(new GLImmediateDrawer()); },
                               1, false};
  return kind;
}

inline const DrawerKind& shaderDrawer() {
  static const DrawerKind kind{"GLESDrawer", [] { return boost::shared_ptr<Drawer>(new GLESDrawer()); }, 0, true};
  return kind;
}

class GLDrawerFixture {
public:
  // Opens a window of the size and initialises the drawer with the area and aspect mode.
  void open(const DrawerKind& kind, int windowW, int windowH, int areaW, int areaH, int aspectMode) {
    std::string error;
    ASSERT_TRUE(openWindow(windowW, windowH, error)) << error;
    opened = true;
    width = windowW;
    height = windowH;
    drawer = kind.make();
    AppSettings settings;
    settings.drawingAreaWidth = areaW;
    settings.drawingAreaHeight = areaH;
    settings.aspectMode = aspectMode;
    drawer->initialise(windowW, windowH, settings);
  }
  void close() {
    drawer.reset();
    if (opened) closeWindow();
    opened = false;
  }

  // Reads the window back; at() then answers by window pixel, y from the top.
  void read() {
    drawer->getScreenPixels(frame);
    ASSERT_EQ(frame.size(), static_cast<size_t>(width) * height * 3);
  }
  Rgb at(int x, int yFromTop) const {
    const size_t i = (static_cast<size_t>(height - 1 - yFromTop) * width + x) * 3;
    return Rgb{frame[i], frame[i + 1], frame[i + 2]};
  }
  ::testing::AssertionResult near(int x, int y, Rgb want, int tolerance = 3) const {
    const Rgb got = at(x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got << ", wanted " << want;
  }
  // Pixels in the rectangle whose brightest channel exceeds the threshold.
  int countLit(int x0, int y0, int x1, int y1, int threshold = 40) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const Rgb c = at(x, y);
        n += std::max(c.r, std::max(c.g, c.b)) > threshold ? 1 : 0;
      }
    return n;
  }

  boost::shared_ptr<Drawer> drawer;
  std::vector<unsigned char> frame;
  int width = 0;
  int height = 0;
  bool opened = false;
};

// A new[] RGBA buffer (premultiplied) filled pixel by pixel; the drawer takes it over.
inline unsigned char* makeImage(int w, int h, const std::function<void(int x, int y, unsigned char* rgba)>& fill) {
  unsigned char* p = new unsigned char[static_cast<size_t>(w) * h * 4];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) fill(x, y, p + (static_cast<size_t>(y) * w + x) * 4);
  return p;
}

inline void setRgba(unsigned char* p, int r, int g, int b, int a) {
  p[0] = static_cast<unsigned char>(r);
  p[1] = static_cast<unsigned char>(g);
  p[2] = static_cast<unsigned char>(b);
  p[3] = static_cast<unsigned char>(a);
}

// HOME pointing at a folder whose ".fonts" holds DejaVu Sans Bold, so loadFont finds it by face name.
class FontHome {
public:
  FontHome() : env("HOME", home.path) {
    const std::string fonts = home.sub(".fonts");
    mkdir(fonts.c_str(), 0700);
    ok = symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", (fonts + "/DejaVuSans-Bold.ttf").c_str()) == 0;
  }
  helpertest::TempDir home;
  helpertest::ScopedEnv env;
  bool ok = false;
};

}  // namespace gltest
