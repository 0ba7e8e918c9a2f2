// Random: the integer-noise draw over a wrapping 32-bit state.
#include "Orbwell/helper/Random.h"

#include <cassert>
#include <ctime>

Random& Random::getGlobal() {
  static Random instance = [] {
    Random seeded;
    seeded.state = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    return seeded;
  }();
  return instance;
}

float Random::generate() {
  // Unsigned arithmetic: the same wrapping bits as 32-bit two's complement, without overflow.
  const uint32_t c = static_cast<uint32_t>(state) + 1u;
  state = static_cast<int32_t>(c);
  const uint32_t n = (c << 13) ^ c;
  const uint32_t v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  // Exact in double (v < 2^31); the cast rounds to the nearest float, so both -1 and 1 occur.
  return static_cast<float>(1.0 - static_cast<double>(v) / 1073741824.0);
}

int Random::pick(int n) {
  assert(n > 0 && "a pick needs at least one choice");
  // Just below n, so that a unit draw of exactly 1 still gives n - 1.
  const float f = static_cast<float>(static_cast<double>(n) - 0.0001);
  return static_cast<int>(unitDraw() * f);
}
