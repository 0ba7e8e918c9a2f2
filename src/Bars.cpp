// Bars: building, moving and drawing the three background effects.
#include "src/Bars.h"

#include <cmath>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/helper/Random.h"

namespace {
const float BarPixels = 256.0f;      // bar width at a width factor of 1
const float BarHalfHeight = 1024.0f; // bars reach far past the area so they cover it when turned
const float TurnLeft = -256.0f;      // a bar's x beyond these turns it back (fixed pixels)
const float TurnRight = 1536.0f;
const float MinSpin = 0.005f;        // a spinning effect turns at least this fast
const float CheckerSpeed = 0.001f;   // pulse phase per tick
const int CheckerCells = 16;
const float CheckerOverhang = 512.0f;  // the board reaches this far past every edge
const float SegmentHalfWidth = 148.5f; // horizontal centre of the 297-pixel "OctagonSegment"
const int RingCount = 8;
const int SegmentsPerRing = 8;
}  // namespace

Bars::Bars()
    : rings(false), checker(false), checkerPhase(0.0f), checkerColour(0), angle(0.0f), angleSpeed(0.0f) {}

void Bars::reset(const TwoFloats& areaSize) {
  Random& random = Random::getGlobal();
  const float w = areaSize.x;
  const float h = areaSize.y;
  const int effect = random.pick(4);
  bars.clear();
  rings = false;
  checker = false;
  if (effect == 0) {
    const int count = 8 + random.pick(16);
    for (int i = 0; i < count; ++i) {
      Bar bar;
      bar.x = random.unitDraw() * w;
      bar.width = random.unitDraw() * 0.25f + 0.25f;
      bar.xSpeed = random.unitDraw() * 4.0f - 2.0f;
      bar.widthSpeed = random.unitDraw() * 0.02f - 0.01f;
      bar.colourIndex = random.pick(2);
      bar.y = h * 0.5f;
      bars.push_back(bar);
    }
  } else if (effect == 1) {
    // A mirrored fan: left bars thin towards the centre, right bars widen from it.
    const int c = random.pick(2);
    const int total = 8 + 2 * random.pick(2);
    const int half = total / 2;
    for (int i = 0; i < half; ++i) {
      Bar bar;
      bar.x = float(i) / float(half) * (w * 0.5f);
      bar.width = (bar.x / (w * -0.5f) + 1.0f) * 0.5f;
      bar.xSpeed = 2.0f;
      bars.push_back(bar);
    }
    for (int j = 0; j < total - half; ++j) {
      Bar bar;
      bar.x = float(j) / float(half) * (w * 0.5f) + w * 0.5f;
      bar.width = (bar.x - w * 0.5f) / (w * 0.5f) * 0.5f;
      bar.xSpeed = -2.0f;
      bars.push_back(bar);
    }
    for (Bar& bar : bars) {
      bar.y = h * 0.5f;
      bar.widthSpeed = -0.01f;
      bar.colourIndex = c;
    }
  } else if (effect == 2) {
    checker = true;
  } else {
    rings = true;
  }
  // Rings always spin; the other effects spin half of the time.
  if (rings || random.unitDraw() > 0.5f) {
    angleSpeed = random.unitDraw() * 0.02f - 0.01f;
    if (angleSpeed >= 0.0f && angleSpeed < MinSpin) angleSpeed = MinSpin;
    else if (angleSpeed < 0.0f && angleSpeed > -MinSpin) angleSpeed = -MinSpin;
  } else {
    angle = 0.0f;
    angleSpeed = 0.0f;
  }
}

void Bars::update() {
  for (Bar& bar : bars) {
    bar.x += bar.xSpeed;
    if (bar.x > TurnRight || bar.x < TurnLeft) bar.xSpeed = -bar.xSpeed;
    bar.width += bar.widthSpeed;
    if (bar.width > 1.0f || bar.width < -1.0f) bar.widthSpeed = -bar.widthSpeed;
  }
  angle += angleSpeed;
  if (angle > TwoPi) angle -= TwoPi;
  else if (angle < 0.0f) angle += TwoPi;
  checkerPhase += CheckerSpeed;
  if (checkerPhase > 1.0f) checkerPhase -= 1.0f;
}

void Bars::draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colourA, const ThreeFloats& colourB) {
  const TwoFloats area = drawer->getDrawingAreaSize();
  const float w = area.x;
  const float h = area.y;
  const TwoFloats centre(w * 0.5f, h * 0.5f);
  drawer->rotate(angle, centre);
  if (rings) {
    // Every ring turns about the same point, 19 units below the centre; largest ring first.
    const TwoFloats pivot(SegmentHalfWidth, h * 0.5f + 16.0f);
    static const std::wstring segment = L"OctagonSegment";  // made once: drawn 32 times a frame
    int drawn = 0;
    for (int r = 0; r < RingCount; ++r) {
      const float s = float(5 - r) / 3.0f;
      const TwoFloats p(w * 0.5f - SegmentHalfWidth * s, (1.0f - s) * (h * 0.5f + 16.0f) + 3.0f);
      if (r % 2 != 0) continue;
      for (int k = 0; k < SegmentsPerRing; ++k) {
        const ThreeFloats& colour = ((drawn + k) % 2 != 0) ? colourA : colourB;
        drawer->drawRotImage(segment, p, float(k) * Pi / 4.0f, pivot, TwoFloats(s, s), colour, 1.0f);
      }
      ++drawn;
    }
  } else if (checker) {
    const float m = std::sin(checkerPhase * TwoPi) + 2.0f;
    const float spanX = w + 2.0f * CheckerOverhang;
    const float spanY = h + 2.0f * CheckerOverhang;
    const TwoFloats cell(spanX / CheckerCells * m, spanY / CheckerCells * m);
    const ThreeFloats& colour = checkerColour == 0 ? colourA : colourB;
    for (int i = 0; i < CheckerCells; ++i) {
      for (int j = 0; j < CheckerCells; ++j) {
        if ((i + j) % 2 == 0) continue;
        const TwoFloats pos(float(j) / CheckerCells * m * spanX - CheckerOverhang,
                            float(i) / CheckerCells * m * spanY - CheckerOverhang);
        drawer->fillRect(pos, cell, colour, 1.0f);
      }
    }
  } else {
    for (const Bar& bar : bars) {
      drawer->fillRect(TwoFloats(bar.x - BarPixels * 0.5f * bar.width, bar.y - BarHalfHeight),
                       TwoFloats(BarPixels * bar.width, 2.0f * BarHalfHeight),
                       bar.colourIndex != 0 ? colourB : colourA, 1.0f);
    }
  }
  drawer->rotate(-angle, centre);
}
