// TwoFloats: the operations that need the maths library.
#include "Orbwell/helper/TwoFloats.h"

#include <cmath>

float TwoFloats::length() const { return std::sqrt(x * x + y * y); }

TwoFloats TwoFloats::normal() const {
  const float len = length();
  // A NaN length fails the test as well.
  if (len > 0.0f) return TwoFloats(x / len, y / len);
  return TwoFloats(0.0f, 0.0f);
}
