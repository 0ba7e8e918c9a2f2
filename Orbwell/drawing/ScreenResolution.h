// ScreenResolution: the size of the main display in pixels (the X server's default screen).
#pragma once

class ScreenResolution {
public:
  // Whole pixels; with no display reachable, logs once and returns 1280 by 720.
  static int getScreenWidth();
  static int getScreenHeight();
};
