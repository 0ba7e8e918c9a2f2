// DrawingArea: how the drawing area is fitted to the window (aspect modes, viewports), shared by
// both drawers. Pure arithmetic, no OpenGL.
#pragma once

#include "Orbwell/helper/TwoFloats.h"

struct DrawingArea {
  // A viewport in window pixels, y counted from the bottom as OpenGL counts it.
  struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
  };
  struct IntViewport {
    int x = 0, y = 0, width = 0, height = 0;
  };

  TwoFloats area;     // the drawing area after fitting (KeepWidth may change its height)
  Viewport viewport;  // where the area lands in the window
  bool letterboxed = false;  // KeepRatio with a different ratio: bars outside the viewport

  // Fits an area of areaWidth x areaHeight into the window under the aspect mode (0 KeepRatio,
  // 1 KeepWidth, anything else stretches).
  static DrawingArea fit(int windowWidth, int windowHeight, float areaWidth, float areaHeight, int aspectMode);

  // The window rectangle that shows the area rectangle (position, size), each term truncated.
  static IntViewport subViewport(const Viewport& viewport, const TwoFloats& area, const TwoFloats& position,
                                 const TwoFloats& size);
  // The viewport truncated to whole pixels.
  static IntViewport truncated(const Viewport& viewport);
};
