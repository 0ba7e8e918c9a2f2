// Random: the process's one pseudo-random source (an integer-noise formula over a 32-bit state).
#pragma once

#include <cstdint>

class Random {
public:
  // The one instance; seeded on the first call with the seconds since 1970, cut to 32 bits.
  static Random& getGlobal();

  // One draw in -1 .. 1 (both ends reachable); advances the state by one.
  float generate();
  // (generate() + 1) * 0.5: 0 .. 1, both ends reachable.
  float unitDraw() { return (generate() + 1.0f) * 0.5f; }
  // An index 0 .. n-1: unitDraw() times the float nearest to n - 0.0001, truncated.
  int pick(int n);

  // The raw state; tests set it to replay a sequence. Main thread only.
  int32_t state = 0;

private:
  Random() = default;
};
