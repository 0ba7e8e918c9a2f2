// Star: spin, pulse and the two scaled star images.
#include "src/Star.h"

#include <cmath>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"

namespace {
const float PulseSpeed = 0.02f;  // one pulse period is about 314 ticks
// Half sizes of the two star images (177 and 164 pixels square).
const float Star0Half = 88.5f;
const float Star1Half = 82.0f;
}  // namespace

Star::Star() : position(0, 0), rotation(0.0f), rotationSpeed(0.01f), pulse(0.0f) {}

void Star::setPosition(const TwoFloats& p, float speed) {
  position = p;
  rotationSpeed = speed;
}

void Star::update() {
  rotation += rotationSpeed;
  if (rotation > TwoPi) rotation -= TwoPi;
  pulse += PulseSpeed;
  if (pulse > TwoPi) pulse -= TwoPi;
}

void Star::draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour) {
  // Scales between 0.75 and 1.
  const float s0 = (std::sin(pulse) + 1.0f) * 0.125f + 0.75f;
  drawer->drawRotImage(L"Star0", position - TwoFloats(Star0Half * s0, Star0Half * s0), rotation,
                       TwoFloats(Star0Half, Star0Half), TwoFloats(s0, s0), colour, 1.0f);
  const float s1 = (std::cos(pulse) + 1.0f) * 0.125f + 0.75f;
  drawer->drawRotImage(L"Star1", position - TwoFloats(Star1Half * s1, Star1Half * s1), rotation,
                       TwoFloats(Star1Half, Star1Half), TwoFloats(s1, s1), colour, 1.0f);
}
