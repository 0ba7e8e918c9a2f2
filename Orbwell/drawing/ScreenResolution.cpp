// ScreenResolution: the X server's default screen size, with a fixed fallback when no display opens.
#include "Orbwell/drawing/ScreenResolution.h"

#include <X11/Xlib.h>

#include "Orbwell/helper/DebugLogFile.h"

namespace {

// The engine's default drawing-area size stands in for a display that cannot be asked.
const int FallbackWidth = 1280;
const int FallbackHeight = 720;

// Width and height of the default screen, or the fallback (logged) when the display cannot be opened.
void queryScreen(int& width, int& height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    OBW_LOG(L"ScreenResolution: Could not open the X display; using " << FallbackWidth << L" by "
                                                                       << FallbackHeight << L".");
    width = FallbackWidth;
    height = FallbackHeight;
    return;
  }
  int screen = DefaultScreen(display);
  width = DisplayWidth(display, screen);
  height = DisplayHeight(display, screen);
  XCloseDisplay(display);
}

}  // namespace

int ScreenResolution::getScreenWidth() {
  int width = 0, height = 0;
  queryScreen(width, height);
  return width;
}

int ScreenResolution::getScreenHeight() {
  int width = 0, height = 0;
  queryScreen(width, height);
  return height;
}
