// Triangle: gliding, push-back and drawing of the mouse player.
#include "src/Triangle.h"

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"

namespace {
const float Easing = 0.05f;       // share of the remaining distance covered per tick
const float MaxStep = 16.0f;      // units per tick at most
const float SnapDistance = 0.25f;
const float Spin = 0.01f;         // radians per tick, against the square's spin
const float PushDistance = 64.0f;
const float TailHalfWidth = 16.0f;
const float DotOffset = 15.47f;   // half of the 34-pixel dot at scale 0.91
const float DotScale = 0.91f;
const TwoFloats BodyPivot(44.5f, 53.0f);  // the point of the 89-pixel body images on the position
const int BodyPoint = 69;         // third-newest tail point during play
const int DotSteps = 8;           // extra dots per step of the tail's head after the win
}  // namespace

Triangle::Triangle()
    : position(0, 0),
      target(0, 0),
      rotation(TwoPi),
      score(0),
      tail(TailLength, position),
      tailWidths(TailLength, TailHalfWidth),
      tailColours(TailLength, ThreeFloats(1, 1, 1)),
      tailAlphas(TailLength, 1.0f) {}

void Triangle::setPosition(const TwoFloats& p) {
  position = p;
  target = p;
  for (TwoFloats& t : tail) t = p;
}

void Triangle::update(bool active) {
  rotation -= Spin;
  if (rotation < 0.0f) rotation += TwoPi;
  if (!active) return;
  if (position != target) {
    const TwoFloats next = position + (target - position) * Easing;
    const TwoFloats step = next - position;
    if (step.length() > MaxStep) position += step.normal() * MaxStep;
    else position = next;
    if ((target - position).length() < SnapDistance) position = target;
  }
  tail.erase(tail.begin());
  tail.push_back(position);
}

void Triangle::collide(const TwoFloats& point) {
  const TwoFloats d = point - position;
  position -= d.normal() * (PushDistance - d.length());
}

void Triangle::drawDot(boost::shared_ptr<Drawer>& drawer, const TwoFloats& point, const ThreeFloats& colour) {
  static const std::wstring dot = L"TriangleTailEnd";  // made once: drawn up to 88 times a frame
  drawer->drawImage(dot, point - TwoFloats(DotOffset, DotOffset), TwoFloats(DotScale, DotScale),
                    colour, 1.0f);
}

void Triangle::draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour, ThreeFloats background,
                    bool gameOver) {
  if (tailColours[0] != colour) {
    for (ThreeFloats& c : tailColours) c = colour;
  }
  drawer->drawConnectedLine(L"TailImage", tail, tailWidths, tailColours, tailAlphas);
  // During play the last two points lie under the body.
  const int lastDot = gameOver ? TailLength - 1 : BodyPoint;
  for (int i = 0; i <= lastDot; ++i) drawDot(drawer, tail[i], colour);
  if (gameOver) {
    for (int k = 0; k < DotSteps; ++k)
      drawDot(drawer, tail[69] + (tail[70] - tail[69]) * (float(k) / DotSteps), colour);
    for (int k = 0; k < DotSteps; ++k)
      drawDot(drawer, tail[70] + (tail[71] - tail[70]) * (float(k) / DotSteps), colour);
  }
  const TwoFloats p = gameOver ? tail[TailLength - 1] : tail[BodyPoint];
  drawer->drawRotImage(L"TriangleBack", p - BodyPivot, rotation, BodyPivot, TwoFloats(1, 1), background, 1.0f);
  drawer->drawRotImage(L"TriangleTop", p - BodyPivot, rotation, BodyPivot, TwoFloats(1, 1), colour, 1.0f);
}
