// DrawingArea: aspect-mode fitting and sub-viewport arithmetic.
#include "Orbwell/drawing/DrawingArea.h"

// Fits a drawing area to a window and maps rectangles of that area to window pixels. Ratios are
// height over width, and fit compares the window's with the area's to choose which side of the
// viewport shrinks. The fitted area and its viewport belong together: subViewport divides by the
// one and scales by the other.
DrawingArea DrawingArea::fit(int windowWidth, int windowHeight, float areaWidth, float areaHeight, int aspectMode) {
  DrawingArea result;
  const float winW = static_cast<float>(windowWidth);
  const float winH = static_cast<float>(windowHeight);
  const float windowRatio = winH / winW;
  result.area = TwoFloats(areaWidth, areaHeight);
  if (aspectMode == 1 && windowRatio != areaHeight / areaWidth) {
    // An area of 400x400 in an 800x600 window becomes 400x300.
    result.area.y = areaWidth * windowRatio;
  }
  const float areaRatio = result.area.y / result.area.x;
  result.viewport.x = 0;
  result.viewport.y = 0;
  result.viewport.width = winW;
  result.viewport.height = winH;
  if (aspectMode == 0 && windowRatio != areaRatio) {
    result.letterboxed = true;
    if (windowRatio < areaRatio) {
      // The area is taller in shape than the window, so the full height stays: 100x100 in 800x600
      // gives width 600 and x 100.
      const float w = result.area.x / result.area.y * winH;
      result.viewport.x = (winW - w) * 0.5f;
      result.viewport.width = w;
    } else {
      const float h = areaRatio * winW;
      result.viewport.y = (winH - h) * 0.5f;
      result.viewport.height = h;
    }
  }
  // Not above 0 (or not a number): the whole window.
  if (!(result.viewport.width > 0)) result.viewport.width = winW;
  if (!(result.viewport.height > 0)) result.viewport.height = winH;
  return result;
}

DrawingArea::IntViewport DrawingArea::subViewport(const Viewport& viewport, const TwoFloats& area,
                                                  const TwoFloats& position, const TwoFloats& size) {
  IntViewport r;
  r.x = static_cast<int>(viewport.x) + static_cast<int>(position.x / area.x * viewport.width);
  r.width = static_cast<int>(size.x / area.x * viewport.width);
  r.height = static_cast<int>(size.y / area.y * viewport.height);
  // Positions count down from the area's top, r.y up from the window's bottom, so r.height must be
  // known first: viewport height 600 with position 25 and size 50 of 100 gives 600 - (150 + 300) =
  // 150.
  r.y = static_cast<int>(viewport.y) + static_cast<int>(viewport.height) -
        (static_cast<int>(position.y / area.y * viewport.height) + r.height);
  return r;
}

DrawingArea::IntViewport DrawingArea::truncated(const Viewport& viewport) {
  IntViewport r;
  r.x = static_cast<int>(viewport.x);
  r.y = static_cast<int>(viewport.y);
  r.width = static_cast<int>(viewport.width);
  r.height = static_cast<int>(viewport.height);
  return r;
}
