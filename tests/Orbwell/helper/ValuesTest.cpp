// Tests of TwoFloats, ThreeFloats and the Random draw against values computed from its formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Orbwell/helper/Random.h"
#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

namespace {

// The expected values come from a second copy of the noise formula and from literal floats, so
// Random is checked against arithmetic outside itself. Random's global object is shared by these
// tests, which therefore set its state before drawing; a draw advances the state by one and uses
// the new value as the counter. The vector tests use components that are exact in binary, which
// allows plain equality, and fall back to a tolerance for normalised results.
uint32_t bitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The formula's noise value v for the counter c, written out independently of Random.
uint32_t noise(uint32_t c) {
  // Unsigned arithmetic wraps modulo 2^32, which the formula relies on; the final mask keeps 31
  // bits, so v lies between 0 and 2^31 - 1.
  const uint32_t n = (c << 13) ^ c;
  return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

TEST(Random, DrawsFollowTheFormula) {
  // From state 0 the first draw uses c = 1: n = 8193, v = 1316808037, r = 1 - v / 2^30.
  Random& random = Random::getGlobal();
  random.state = 0;
  EXPECT_EQ(noise(1), 1316808037u);
  EXPECT_EQ(random.generate(), -0.22637304663658142f);
  EXPECT_EQ(random.state, 1);
  EXPECT_EQ(noise(2), 758455919u);
  // The second draw uses c = 2: 1 - 758455919 / 2^30 is about 0.29363.
  EXPECT_EQ(random.generate(), 0.2936328947544098f);
  EXPECT_EQ(random.state, 2);
  random.state = 0;
  EXPECT_EQ(random.unitDraw(), 0.3868134617805481f);  // (r + 1) * 0.5 in single precision
}

// The step past 2147483647 must land on the smallest int32, whose bits are the counter 0x80000000.
// The expected value is worked out in double and rounded to float once.
TEST(Random, TheStateWrapsAt32Bits) {
  Random& random = Random::getGlobal();
  random.state = 2147483647;
  const float r = random.generate();
  EXPECT_EQ(random.state, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(r, static_cast<float>(1.0 - noise(0x80000000u) / 1073741824.0));
  random.state = -1;
  random.generate();
  EXPECT_EQ(random.state, 0);
}

// Just below 1 floats are 2^-24 apart, so v = 32 lies half a step down and still rounds to 1,
// while v = 37 gives 0.99999994. A unit draw of exactly 1 is therefore possible, and pick must
// still stay under n.
TEST(Random, TheEndsOfTheRangeAreReached) {
  // States found by searching the formula: v = 0 never occurs, but every v up to 32 rounds to 1,
  // and every v from 2^31 - 32 up rounds to -1.
  struct Case {
    int32_t state;
    uint32_t v;
    float r, u;
    int pick2, pick120;
  };
  const Case cases[] = {
      {267750435, 1u, 1.0f, 1.0f, 1, 119},
      {224405993, 23u, 1.0f, 1.0f, 1, 119},
      {49929254, 37u, 0.99999994f, 1.0f, 1, 119},  // r + 1 rounds up to 2
      {230204177, 0x7FFFFFFFu, -1.0f, 0.0f, 0, 0},
      {2676097, 0x7FFFFFEFu, -1.0f, 0.0f, 0, 0},
      {646579185, 0x7FFFFFDFu, -0.99999994f, 2.98023224e-08f, 0, 0},
  };
  Random& random = Random::getGlobal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The table is checked against the formula first, so a wrong state can't pass for a fault in
    // Random.
    ASSERT_EQ(noise(static_cast<uint32_t>(c.state) + 1u), c.v);
    random.state = c.state;
    EXPECT_EQ(random.generate(), c.r);
    // The state is put back before each call because every one of them consumes a draw.
    random.state = c.state;
    EXPECT_EQ(random.unitDraw(), c.u);
    random.state = c.state;
    EXPECT_EQ(random.pick(2), c.pick2);
    random.state = c.state;
    EXPECT_EQ(random.pick(120), c.pick120);
  }
}

// Multiplying by n - 0.0001 keeps a unit draw of 1 in range: for n = 120 it gives about 119.9999,
// which truncates to 119. The bit patterns pin the constant after rounding to float.
TEST(Random, PickConstantsAreJustBelowN) {
  struct Case {
    int n;
    uint32_t bits;
  };
  const Case cases[] = {{2, 0x3FFFFCB9u}, {3, 0x403FFE5Du}, {4, 0x407FFE5Du}, {16, 0x417FFF97u}, {120, 0x42EFFFF3u}};
  Random& random = Random::getGlobal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    float f;
    std::memcpy(&f, &c.bits, sizeof f);
    EXPECT_EQ(bitsOf(static_cast<float>(c.n - 0.0001)), c.bits);
    // The pick is the unit draw times that constant, truncated: compare over a run of states.
    for (int32_t state = 1000; state < 1200; ++state) {
      random.state = state;
      const float u = random.unitDraw();
      random.state = state;
      const int k = random.pick(c.n);
      EXPECT_EQ(k, static_cast<int>(u * f));
      EXPECT_GE(k, 0);
      EXPECT_LT(k, c.n);
    }
  }
}

// A zero or NaN vector normalises to (0, 0) instead of spreading NaN; (3, 4) has length 5 and
// gives (0.6, 0.8).
TEST(TwoFloats, Normal) {
  struct Case {
    TwoFloats in, out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {TwoFloats(3, 4), TwoFloats(0.6f, 0.8f)},
      {TwoFloats(0, 0), TwoFloats(0, 0)},
      {TwoFloats(0, -2), TwoFloats(0, -1)},
      {TwoFloats(nan, 1), TwoFloats(0, 0)},
  };
  for (const Case& c : cases) {
    TwoFloats n = c.in.normal();
    EXPECT_FLOAT_EQ(n.x, c.out.x);
    EXPECT_FLOAT_EQ(n.y, c.out.y);
  }
  EXPECT_FLOAT_EQ(TwoFloats(3, 4).length(), 5.0f);
}

TEST(TwoFloats, OperatorsAreComponentWise) {
  const TwoFloats v(2, 4);
  EXPECT_EQ(1.0f / v, TwoFloats(0.5f, 0.25f));
  EXPECT_EQ(1.0f - v, TwoFloats(-1, -3));
  EXPECT_EQ(1.0f + v, TwoFloats(3, 5));
  EXPECT_EQ(3.0f * v, TwoFloats(6, 12));
  EXPECT_EQ(v / 2.0f, TwoFloats(1, 2));
  EXPECT_EQ(v * 0.5f, TwoFloats(1, 2));
  EXPECT_EQ(v + TwoFloats(1, 1), TwoFloats(3, 5));
  EXPECT_EQ(v - TwoFloats(1, 1), TwoFloats(1, 3));
  EXPECT_EQ(-v, TwoFloats(-2, -4));
  EXPECT_EQ(v * TwoFloats(2, 3), TwoFloats(4, 12));
  EXPECT_EQ(v / TwoFloats(2, 8), TwoFloats(1, 0.5f));
  TwoFloats w = v;
  w += TwoFloats(1, 2);
  w -= TwoFloats(0, 1);
  w *= 2;
  w /= 4;
  // From (2, 4) the steps give (3, 6), (3, 5), (6, 10) and (1.5, 2.5).
  EXPECT_EQ(w, TwoFloats(1.5f, 2.5f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(TwoFloats(nan, 0) == TwoFloats(nan, 0));
  // Inequality has to hold for NaN as well, in step with equality being false.
  EXPECT_TRUE(TwoFloats(nan, 0) != TwoFloats(nan, 0));
  // Division has no guard for zero: the component becomes infinite.
  EXPECT_TRUE(std::isinf((1.0f / TwoFloats(0, 1)).x));
}

TEST(ThreeFloats, OperatorsAndEquality) {
  const ThreeFloats c(0.5f, 0.25f, 1);
  EXPECT_EQ(2.0f * c, ThreeFloats(1, 0.5f, 2));
  EXPECT_EQ(c * 2.0f, ThreeFloats(1, 0.5f, 2));
  EXPECT_EQ(c / 0.5f, ThreeFloats(1, 0.5f, 2));
  EXPECT_EQ(c + c, ThreeFloats(1, 0.5f, 2));
  EXPECT_EQ(c - c, ThreeFloats());
  ThreeFloats d = c;
  d += c;
  d *= 0.5f;
  EXPECT_EQ(d, c);
  // Only the third component differs, so a comparison that skipped it would fail here.
  EXPECT_NE(c, ThreeFloats(0.5f, 0.25f, 0.999f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(ThreeFloats(nan, 0, 0), ThreeFloats(nan, 0, 0));
}

}  // namespace
