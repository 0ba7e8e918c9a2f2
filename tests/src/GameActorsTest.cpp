// Tests of the game's actors: square, triangle, star, particles, tweeners and background bars.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/helper/Random.h"
#include "src/Bars.h"
#include "src/ParticleGenerator.h"
#include "src/Square.h"
#include "src/Star.h"
#include "src/Triangle.h"
#include "src/Tweener.h"
#include "support/RecordingDrawer.h"

namespace {

// Play field size handed to the actors and the recorder. Many expected numbers derive from it: the
// centre (640, 360), the square's limits 80..1200 by 80..640, and the bars' turning points -256
// and 1536 (1280 + 256). Changing it means reworking those literals.
const TwoFloats Area(1280, 720);

struct DrawerFixture {
  // Non-owning view of the object that `drawer` owns, kept so tests can read the recorded calls.
  // It must stay declared before `drawer`, because members are initialised in declaration order
  // and the shared pointer takes its value from this one.
  RecordingDrawer* recorder = new RecordingDrawer(Area);
  boost::shared_ptr<Drawer> drawer{recorder};
};

// The first random state from `from` whose next draws satisfy `pred` (which may draw freely).
int32_t findSeed(const std::function<bool(Random&)>& pred, int32_t from = 1) {
  // The search works on the global generator itself, since the actors under test draw from it.
  // Whatever state it had before the call is lost.
  Random& r = Random::getGlobal();
  for (int32_t s = from; s < from + 100000; ++s) {
    // Each trial starts from its own fresh state, because the previous call of `pred` has already
    // advanced the generator.
    r.state = s;
    // On success the generator is left behind the draws made by `pred`, not at `s`. Callers must
    // assign the returned value to `r.state` before the reset they want to steer.
    if (pred(r)) return s;
  }
  // This failure is non-fatal: the test is marked as failed but carries on with `from`, so later
  // expectations may fail as a consequence.
  ADD_FAILURE() << "no seed found";
  return from;
}

// ---------------------------------------------------------------- Square

struct DirectionCase {
  const char* name;
  std::vector<std::pair<bool, std::wstring>> events;  // (down?, action), applied before the tick
  TwoFloats step;                                      // the move of the following tick
};

// Each row applies its key events to a fresh square and then ticks once, so the result shows which
// held key won. The expected rule is a list of presses whose newest entry decides, at 17 units a
// tick.
TEST(Square, HeldDirectionsDecideTheMove) {
  // The last row tells two removal rules apart. Up, Left, Up with one Up released leaves Up, Left
  // when the newest equal entry goes, so the square moves left; removing the oldest would leave
  // Left, Up and move it up.
  const std::vector<DirectionCase> cases = {
      {"nothing held", {}, {0, 0}},
      {"up", {{true, L"P1Up"}}, {0, -17}},
      {"down", {{true, L"P1Down"}}, {0, 17}},
      {"right", {{true, L"P1Right"}}, {17, 0}},
      {"latest press wins", {{true, L"P1Up"}, {true, L"P1Left"}}, {-17, 0}},
      {"release latest resumes older", {{true, L"P1Up"}, {true, L"P1Left"}, {false, L"P1Left"}}, {0, -17}},
      {"release older keeps latest", {{true, L"P1Up"}, {true, L"P1Left"}, {false, L"P1Up"}}, {-17, 0}},
      {"release of a key not held", {{true, L"P1Up"}, {false, L"P1Down"}}, {0, -17}},
      {"double press, one release", {{true, L"P1Up"}, {true, L"P1Up"}, {false, L"P1Up"}}, {0, -17}},
      {"other actions ignored", {{true, L"Action"}, {true, L"DrawBars"}}, {0, 0}},
      {"last equal entry removed", {{true, L"P1Up"}, {true, L"P1Left"}, {true, L"P1Up"}, {false, L"P1Up"}},
       {-17, 0}},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Square sq;
    sq.setPosition(TwoFloats(640, 360));
    for (const auto& e : c.events) {
      if (e.first) sq.keyDown(e.second);
      else sq.keyUp(e.second);
    }
    sq.update(Area, true);
    EXPECT_EQ(sq.getPosition().x, 640 + c.step.x);
    EXPECT_EQ(sq.getPosition().y, 360 + c.step.y);
    // The newest tail point is at the back of the vector and must equal the position after the
    // tick, even when nothing is held and the square has not moved.
    EXPECT_EQ(sq.getTail().back(), sq.getPosition());
  }
}

TEST(Square, MovesByKeysStayInsideTheMargin) {
  struct Case { const char* key; TwoFloats end; };
  // The limits lie 80 inside the area: 1280 - 80 = 1200 and 720 - 80 = 640. The axis that is not
  // moved keeps its start value.
  const Case cases[] = {{"P1Left", {80, 360}}, {"P1Right", {1200, 360}}, {"P1Up", {640, 80}}, {"P1Down", {640, 640}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Square sq;
    sq.setPosition(TwoFloats(640, 360));
    // Widens the key name character by character through the iterator range constructor, which is
    // enough for these plain ASCII names.
    const std::wstring action(c.key, c.key + std::string(c.key).size());
    sq.keyDown(action);
    // The longest way is 560 units, reached in 33 ticks of 17, and another 71 ticks replace the
    // remaining tail points. 200 ticks therefore cover both the clamping and the collapsed tail
    // checked below.
    for (int i = 0; i < 200; ++i) {
      sq.update(Area, true);
      ASSERT_GE(sq.getPosition().x, 80);
      ASSERT_LE(sq.getPosition().x, 1200);
      ASSERT_GE(sq.getPosition().y, 80);
      ASSERT_LE(sq.getPosition().y, 640);
    }
    EXPECT_EQ(sq.getPosition(), c.end);
    // Standing against the edge, the whole tail has collapsed onto the position.
    for (const TwoFloats& t : sq.getTail()) EXPECT_EQ(t, c.end);
  }
}

// Runs five active ticks and then one inactive tick, comparing the whole tail before and after to
// pin down exactly which point an inactive tick may touch.
TEST(Square, TailKeepsItsLengthAndInactiveSquareOnlySpins) {
  Square sq;
  EXPECT_EQ(sq.getTail().size(), 72u);
  EXPECT_FLOAT_EQ(sq.getRotation(), TwoPi);
  sq.setPosition(TwoFloats(300, 300));
  sq.keyDown(L"P1Right");
  for (int i = 0; i < 5; ++i) sq.update(Area, true);
  ASSERT_EQ(sq.getTail().size(), 72u);
  // Five steps of 17 lead from 300 to 385, and the point before it is one step back at 368. Index
  // 71 is the newest point.
  EXPECT_EQ(sq.getTail()[71], TwoFloats(385, 300));
  EXPECT_EQ(sq.getTail()[70], TwoFloats(368, 300));
  // The first tick wrapped the rotation past 2 pi.
  EXPECT_NEAR(sq.getRotation(), 0.05f, 1e-5);

  const std::vector<TwoFloats> before = sq.getTail();
  sq.update(Area, false);
  EXPECT_EQ(sq.getPosition(), TwoFloats(385, 300));
  EXPECT_NEAR(sq.getRotation(), 0.06f, 1e-5);
  std::vector<TwoFloats> expected = before;
  // An inactive tick does not shift the tail, but it does write the current position into index
  // 69. That is the point the body is drawn on, so an inactive square shows its body at its real
  // position instead of two ticks behind.
  expected[69] = sq.getPosition();
  EXPECT_EQ(sq.getTail(), expected);
}

// A collision computes a push away from the point and applies just its larger component, with a
// tie going to y. The expected push is rebuilt here from the same formula, so both sides can be
// compared exactly.
TEST(Square, CollidePushesAlongOneAxis) {
  enum Axis { X, Y, Neither };
  struct Case { const char* name; TwoFloats point; Axis axis; };
  const Case cases[] = {
      {"point to the right: x only", {110, 105}, X},
      {"point below: y only", {101, 130}, Y},
      {"equal displacements: y only", {110, 110}, Y},
      {"point at the position: no move", {100, 100}, Neither},
  };
  const TwoFloats start(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Square sq;
    sq.setPosition(start);
    const TwoFloats d = c.point - start;
    // The push restores a distance of 64. For the point (110, 105) the offset is (10, 5) with
    // length 11.18, so the push is 52.82 long, about 47.2 in x and 23.6 in y; x is larger and the
    // square ends near (52.8, 100). The row with a zero offset does not use this value.
    const TwoFloats full = start - d.normal() * (64 - d.length());
    sq.collide(c.point);
    const TwoFloats p = sq.getPosition();
    if (c.axis == X) {
      EXPECT_EQ(p, TwoFloats(full.x, 100));
      EXPECT_LT(p.x, 100);
    } else if (c.axis == Y) {
      EXPECT_EQ(p, TwoFloats(100, full.y));
      EXPECT_LT(p.y, 100);
    } else {
      EXPECT_EQ(p, start);
    }
    EXPECT_EQ(sq.getTail().back(), p);  // the tail advances in every case
    // `setPosition` fills the whole tail with the start, so a single advance leaves the start in
    // the second-newest slot, whether or not the collision moved the square.
    EXPECT_EQ(sq.getTail()[70], start);
  }
}

TEST(Square, PushIsNotClampedToTheMargin) {
  Square sq;
  sq.setPosition(TwoFloats(82, 300));
  // The point is 10 to the right, so the push is 64 - 10 = 54 and x ends at 28, well below the
  // limit of 80 that movement by keys respects.
  sq.collide(TwoFloats(92, 300));
  EXPECT_FLOAT_EQ(sq.getPosition().x, 82 - 54);
}

// Builds a path with one corner and checks the rectangle made for each tail step, then the two
// body layers. The tail is a band 30 wide, so each rectangle reaches 15 to either side of the
// path.
TEST(Square, DrawsTailRectanglesWithClosedCornersThenTheBody) {
  DrawerFixture f;
  Square sq;
  sq.setPosition(TwoFloats(200, 200));
  sq.draw(f.drawer, ThreeFloats(1, 1, 1), ThreeFloats(1, 0, 0));
  EXPECT_EQ(f.recorder->count(L"fillRect"), 0);  // all 72 points equal
  // Equal neighbouring points produce no rectangle, which leaves just the two layers of the body.
  ASSERT_EQ(f.recorder->calls.size(), 2u);

  // Right for three ticks, then down for two.
  sq.keyDown(L"P1Right");
  for (int i = 0; i < 3; ++i) sq.update(Area, true);
  sq.keyDown(L"P1Down");
  for (int i = 0; i < 2; ++i) sq.update(Area, true);
  // Drops the two calls of the first draw, so that the counts and indexes below refer to the
  // second draw alone.
  f.recorder->clear();
  const ThreeFloats white(1, 1, 1), red(1, 0, 0);
  sq.draw(f.drawer, white, red);
  const auto rects = f.recorder->callsOf(L"fillRect");
  // The path is (200, 200), (217, 200), (234, 200), (251, 200), (251, 217), (251, 234): five steps
  // with a length, hence five rectangles, oldest first.
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_EQ(rects[0].position, TwoFloats(200, 185));
  EXPECT_EQ(rects[0].size, TwoFloats(17, 30));
  EXPECT_EQ(rects[2].position, TwoFloats(234, 185));
  // The first downward step starts 15 above the corner and is 15 taller.
  EXPECT_EQ(rects[3].position, TwoFloats(236, 185));
  EXPECT_EQ(rects[3].size, TwoFloats(30, 32));
  EXPECT_EQ(rects[4].position, TwoFloats(236, 217));
  EXPECT_EQ(rects[4].size, TwoFloats(30, 17));
  for (const auto& r : rects) {
    EXPECT_EQ(r.colour, white);
    EXPECT_EQ(r.alpha, 1.0f);
  }
  // The body sits on the third-newest point: (251, 200) is two ticks behind (251, 234).
  const auto bodies = f.recorder->callsOf(L"drawRotImage");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].name, L"SquareBack");
  EXPECT_EQ(bodies[0].colour, red);
  EXPECT_EQ(bodies[1].name, L"SquareTop");
  EXPECT_EQ(bodies[1].colour, white);
  for (const auto& b : bodies) {
    EXPECT_EQ(b.position, TwoFloats(251 - 36.5f, 200 - 36.5f));
    EXPECT_EQ(b.pivot, TwoFloats(36.5f, 36.5f));
    EXPECT_EQ(b.scale, TwoFloats(1, 1));
    EXPECT_EQ(b.angle, sq.getRotation());
  }
  // The body has to come after the tail rectangles, as later calls paint over earlier ones.
  EXPECT_EQ(f.recorder->calls.back().op, L"drawRotImage");
}

// Covers the two directions in which a step runs towards smaller coordinates. The path is (500,
// 500), (500, 483), (483, 483), (483, 466); releasing Left lets the still held Up take over again
// for the third tick.
TEST(Square, LeftAndUpRectanglesExtendAfterATurn) {
  DrawerFixture f;
  Square sq;
  sq.setPosition(TwoFloats(500, 500));
  sq.keyDown(L"P1Up");
  sq.update(Area, true);
  sq.keyDown(L"P1Left");
  sq.update(Area, true);
  sq.keyUp(L"P1Left");
  sq.update(Area, true);
  sq.draw(f.drawer, ThreeFloats(0, 0, 0), ThreeFloats(1, 1, 1));
  const auto rects = f.recorder->callsOf(L"fillRect");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].position, TwoFloats(485, 483));
  EXPECT_EQ(rects[0].size, TwoFloats(30, 17));
  // The step runs from x = 500 to 483. Its left edge stays at 483 and the extra 15 goes to the
  // right, up to 515, which closes the corner behind the turn.
  EXPECT_EQ(rects[1].position, TwoFloats(483, 468));  // leftwards after vertical: 15 wider
  EXPECT_EQ(rects[1].size, TwoFloats(32, 30));
  EXPECT_EQ(rects[2].position, TwoFloats(468, 466));  // upwards after horizontal: 15 taller
  EXPECT_EQ(rects[2].size, TwoFloats(30, 32));
}

// ---------------------------------------------------------------- Triangle

TEST(Triangle, GlidesAtMostSixteenUnitsATick) {
  Triangle tri;
  tri.setPosition(TwoFloats(100, 100));
  tri.move(TwoFloats(1100, 100));
  float previous = 100;
  int ticks = 0;
  // Runs while the cap applies. After 43 ticks 688 units are covered and 312 remain, so the next
  // tick is the first proportional one.
  while (1100 - tri.getPosition().x > 320) {
    tri.update(true);
    ++ticks;
    ASSERT_NEAR(tri.getPosition().x - previous, 16.0f, 1e-3) << "tick " << ticks;
    ASSERT_EQ(tri.getPosition().y, 100);
    previous = tri.getPosition().x;
  }
  EXPECT_EQ(ticks, 43);  // (1000 - 320) / 16 = 42.5
  // Within 320, 5 % of the remaining distance per tick.
  const float remaining = 1100 - tri.getPosition().x;
  tri.update(true);
  EXPECT_NEAR(1100 - tri.getPosition().x, remaining * 0.95f, 1e-3);
  // It snaps onto the target within 0.25 and then rests there.
  int more = 0;
  // Shrinking from about 296 to 0.25 at 5 % a tick takes roughly 140 ticks. The limit of 1000 ends
  // the loop should the snap not happen, as a purely proportional approach need not land exactly
  // on the target.
  while (tri.getPosition() != tri.getTarget() && more < 1000) {
    tri.update(true);
    ++more;
    // Guards against overshooting: the distance to the target may not grow beyond what it was at
    // the start of this phase.
    ASSERT_LE(std::fabs(1100 - tri.getPosition().x), remaining);
  }
  EXPECT_EQ(tri.getPosition(), TwoFloats(1100, 100));
  EXPECT_GT(more, 50);
}

TEST(Triangle, SnapsWhenCloseAndMovesOnlyOnUpdate) {
  Triangle tri;
  tri.setPosition(TwoFloats(10, 10));
  tri.move(TwoFloats(10.2f, 10));
  EXPECT_EQ(tri.getPosition(), TwoFloats(10, 10));
  // The gap of 0.2 is inside the snapping distance of 0.25, so one tick covers it completely; 5 %
  // of it would be a move of just 0.01.
  tri.update(true);
  EXPECT_EQ(tri.getPosition(), TwoFloats(10.2f, 10));
  // The diagonal limit applies to the length of the step, not per axis.
  tri.move(TwoFloats(1010.2f, 1010));
  tri.update(true);
  EXPECT_NEAR((tri.getPosition() - TwoFloats(10.2f, 10)).length(), 16.0f, 1e-3);
}

TEST(Triangle, TailAdvancesAtRestAndFreezesWhenInactive) {
  Triangle tri;
  tri.setPosition(TwoFloats(50, 50));
  tri.move(TwoFloats(150, 50));
  for (int i = 0; i < 10; ++i) tri.update(true);
  // Aiming at its own position stops the triangle. The following 72 ticks push 72 equal points
  // through the tail, which replaces all the points left from the glide.
  tri.move(tri.getPosition());
  for (int i = 0; i < 72; ++i) tri.update(true);
  for (const TwoFloats& t : tri.getTail()) EXPECT_EQ(t, tri.getPosition());

  // Sets a far target first, so that an unchanged position proves the inactive tick holds the
  // triangle back and not that it had nowhere to go. The rotation still falls by 0.01.
  tri.move(TwoFloats(900, 900));
  const TwoFloats at = tri.getPosition();
  const float rot = tri.getRotation();
  tri.update(false);
  EXPECT_EQ(tri.getPosition(), at);
  EXPECT_NEAR(tri.getRotation(), rot - 0.01f, 1e-6);
}

TEST(Triangle, RotationWrapsBelowZero) {
  Triangle tri;
  EXPECT_FLOAT_EQ(tri.getRotation(), TwoPi);
  // The rotation starts at 2 pi, about 6.283, and loses 0.01 a tick. After 628 ticks about 0.003
  // is left; tick 629 passes zero and must bring it back to about 6.276.
  for (int i = 0; i < 629; ++i) tri.update(false);
  EXPECT_GE(tri.getRotation(), 0.0f);
  EXPECT_LT(tri.getRotation(), TwoPi);
  EXPECT_GT(tri.getRotation(), 6.0f);  // 629 * 0.01 passed 2 pi once
}

TEST(Triangle, CollidePushesAlongBothAxesWithoutClamp) {
  Triangle tri;
  tri.setPosition(TwoFloats(10, 10));
  const std::vector<TwoFloats> tail = tri.getTail();
  tri.collide(TwoFloats(13, 14));  // distance 5: pushed back 59 along (0.6, 0.8)
  // The offset (3, 4) has length 5, so the push is 64 - 5 = 59, or (35.4, 47.2), and the triangle
  // ends near (-25.4, -37.2). Unlike the square it takes both components.
  EXPECT_NEAR(tri.getPosition().x, 10 - 0.6f * 59, 1e-4);
  EXPECT_NEAR(tri.getPosition().y, 10 - 0.8f * 59, 1e-4);
  EXPECT_LT(tri.getPosition().x, 0);
  // A collision changes the position alone. The tail waits for the next update, and the target
  // remains where it was, so the triangle glides back towards it.
  EXPECT_EQ(tri.getTail(), tail);
  EXPECT_EQ(tri.getTarget(), TwoFloats(10, 10));
  const TwoFloats p = tri.getPosition();
  // A point exactly on the position gives no direction to push in, so the triangle must stay where
  // it is.
  tri.collide(p);
  EXPECT_EQ(tri.getPosition(), p);
}

// Checks the draw order of band, dots and body in both phases. During play the dots stop at the
// point under the body, index 69; after the game they run on to the newest point, index 71.
TEST(Triangle, DrawsBandDotsAndBodyPerPhase) {
  struct Case { bool gameOver; int dots; int bodyPoint; };
  // Dots run from index 0 up to the body point, which gives 70 or 72. The extra 16 after the game
  // are eight for each of the last two gaps, 69 to 70 and 70 to 71.
  const Case cases[] = {{false, 70, 69}, {true, 72 + 16, 71}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameOver);
    DrawerFixture f;
    Triangle tri;
    tri.setPosition(TwoFloats(400, 400));
    tri.move(TwoFloats(600, 400));
    // Three ticks from 400 towards 600 give x = 410, 419.5 and 428.525, since 5 % of 200 is below
    // the cap of 16. The newest three points therefore differ, and a body or dot on the wrong one
    // is noticed.
    for (int i = 0; i < 3; ++i) tri.update(true);
    const ThreeFloats black(0, 0, 0), white(1, 1, 1);
    tri.draw(f.drawer, black, white, c.gameOver);
    const auto& calls = f.recorder->calls;
    ASSERT_EQ(calls.front().op, L"drawConnectedLine");
    EXPECT_EQ(calls.front().name, L"TailImage");
    EXPECT_EQ(calls.front().points, tri.getTail());
    EXPECT_EQ(calls.front().widths, std::vector<float>(72, 16.0f));
    EXPECT_EQ(calls.front().colours, std::vector<ThreeFloats>(72, black));
    EXPECT_EQ(calls.front().alphas, std::vector<float>(72, 1.0f));
    const auto dots = f.recorder->callsOf(L"drawImage");
    ASSERT_EQ(int(dots.size()), c.dots);
    for (const auto& d : dots) {
      EXPECT_EQ(d.name, L"TriangleTailEnd");
      EXPECT_EQ(d.scale, TwoFloats(0.91f, 0.91f));
      EXPECT_EQ(d.colour, black);
    }
    EXPECT_EQ(dots[5].position, tri.getTail()[5] - TwoFloats(15.47f, 15.47f));
    if (c.gameOver) {
      const auto& t = tri.getTail();
      const TwoFloats mid = t[69] + (t[70] - t[69]) * 0.5f;
      // Number 4 of the eight steps from point 69 to point 70 lies halfway, here at x = 414.75.
      // Number 8 then starts the next gap exactly on point 70.
      EXPECT_EQ(dots[72 + 4].position, mid - TwoFloats(15.47f, 15.47f));
      EXPECT_EQ(dots[72 + 8].position, t[70] - TwoFloats(15.47f, 15.47f));
    }
    const auto bodies = f.recorder->callsOf(L"drawRotImage");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].name, L"TriangleBack");
    EXPECT_EQ(bodies[0].colour, white);
    EXPECT_EQ(bodies[1].name, L"TriangleTop");
    EXPECT_EQ(bodies[1].colour, black);
    EXPECT_EQ(bodies[1].position, tri.getTail()[c.bodyPoint] - TwoFloats(44.5f, 53));
    EXPECT_EQ(bodies[1].pivot, TwoFloats(44.5f, 53));
  }
}

TEST(Triangle, TailColoursFollowThePlayerColour) {
  DrawerFixture f;
  Triangle tri;
  EXPECT_EQ(tri.getTailColours(), std::vector<ThreeFloats>(72, ThreeFloats(1, 1, 1)));
  tri.draw(f.drawer, ThreeFloats(1, 0, 0), ThreeFloats(0, 0, 0), false);
  EXPECT_EQ(tri.getTailColours(), std::vector<ThreeFloats>(72, ThreeFloats(1, 0, 0)));
  tri.draw(f.drawer, ThreeFloats(0, 0, 0), ThreeFloats(1, 1, 1), false);
  // A draw during play makes 73 calls: one band, 70 dots and two body layers. Counting 73 back
  // from the end therefore finds the band of the second draw.
  EXPECT_EQ(f.recorder->calls[f.recorder->calls.size() - 73].colours,
            std::vector<ThreeFloats>(72, ThreeFloats(0, 0, 0)));
}

// ---------------------------------------------------------------- Star

TEST(Star, SpinsPulsesAndDrawsTwoScaledLayers) {
  DrawerFixture f;
  Star star;
  star.setPosition(TwoFloats(300, 200), -0.01f);
  // Before any update: Star0 at 0.875, Star1 at 1, unturned.
  star.draw(f.drawer, ThreeFloats(0, 0, 0));
  auto calls = f.recorder->callsOf(L"drawRotImage");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, L"Star0");
  EXPECT_EQ(calls[0].scale, TwoFloats(0.875f, 0.875f));
  // The position is the centre minus the scaled pivot, while the pivot itself is passed unscaled.
  // Leaving the scale out of the offset would shift the smaller layer off the centre.
  EXPECT_EQ(calls[0].position, TwoFloats(300 - 88.5f * 0.875f, 200 - 88.5f * 0.875f));
  EXPECT_EQ(calls[0].pivot, TwoFloats(88.5f, 88.5f));
  EXPECT_EQ(calls[1].name, L"Star1");
  EXPECT_EQ(calls[1].scale, TwoFloats(1, 1));
  EXPECT_EQ(calls[1].position, TwoFloats(300 - 82, 200 - 82));
  EXPECT_EQ(calls[1].pivot, TwoFloats(82, 82));
  EXPECT_EQ(calls[0].angle, 0.0f);

  star.update();
  EXPECT_FLOAT_EQ(star.getRotation(), -0.01f);  // turns the other way, below zero
  EXPECT_FLOAT_EQ(star.getPulse(), 0.02f);
  // With the first one this makes 401 updates. The pulse would reach 8.02 and has to wrap at 2 pi,
  // while the rotation of -4.01 has not yet completed a turn and stays negative.
  for (int i = 0; i < 400; ++i) star.update();
  EXPECT_GE(star.getPulse(), 0.0f);
  EXPECT_LE(star.getPulse(), TwoPi);
  EXPECT_NEAR(star.getRotation(), -4.01f, 1e-3);

  Star forward;
  // This star keeps its default spin, which must be positive and stay within one turn however long
  // it runs.
  for (int i = 0; i < 700; ++i) forward.update();
  EXPECT_GT(forward.getRotation(), 0.0f);
  EXPECT_LE(forward.getRotation(), TwoPi);
}

// ---------------------------------------------------------------- ParticleGenerator

TEST(ParticleGenerator, TriggerThrowsEightParticlesInDrawOrder) {
  ParticleGenerator gen;
  Random& r = Random::getGlobal();
  r.state = 4242;
  std::vector<float> draws;
  // Records the 16 values that the trigger is about to consume, two per particle, and then rewinds
  // the generator so that the trigger sees the same ones.
  for (int i = 0; i < 16; ++i) draws.push_back(r.unitDraw());
  r.state = 4242;
  gen.trigger(TwoFloats(5, 6), ThreeFloats(1, 0, 0));
  // The state grows by one per draw, so this also proves that the trigger draws exactly 16 times.
  EXPECT_EQ(r.state, 4242 + 16);
  ASSERT_EQ(gen.getParticles().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const auto& p = gen.getParticles()[i];
    const float a = draws[2 * i] * TwoPi;
    EXPECT_EQ(p.position, TwoFloats(5, 6));
    // The first draw of a pair is the angle, with sine for x and cosine for y. The second maps
    // 0..1 onto speeds from 0.5 to 6. Swapping the draws would change each particle even though
    // the count stays right.
    EXPECT_EQ(p.direction, TwoFloats(std::sin(a), std::cos(a)));
    EXPECT_EQ(p.speed, 0.5f + draws[2 * i + 1] * 5.5f);
    EXPECT_EQ(p.life, 1.0f);
    EXPECT_EQ(p.colour, ThreeFloats(1, 0, 0));
  }
  gen.trigger(TwoFloats(0, 0), ThreeFloats(0, 0, 0));
  EXPECT_EQ(gen.getParticles().size(), 16u);
}

TEST(ParticleGenerator, LifetimeDependsOnSpeed) {
  struct Case { float speed; int removedOn; };
  // Life falls faster for faster particles. At 0.66 * speed per update, speed 6 covers 3.96 * 12 =
  // 47.52 before its last update and speed 0.5 covers 0.33 * 144 = 47.52.
  const Case cases[] = {{6.0f, 13}, {0.5f, 145}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ParticleGenerator gen;
    gen.trigger(TwoFloats(0, 0), ThreeFloats(1, 1, 1));
    auto& ps = gen.editParticles();
    // Keeps one particle and overwrites its random speed and direction, so that the number of
    // updates and the distance along x can be predicted.
    ps.resize(1);
    ps[0].speed = c.speed;
    ps[0].direction = TwoFloats(1, 0);
    for (int i = 1; i < c.removedOn; ++i) {
      gen.update();
      ASSERT_EQ(gen.getParticles().size(), 1u) << "update " << i;
    }
    EXPECT_GT(gen.getParticles()[0].life, 0.0f);
    // About 47.5 units travelled, whatever the speed.
    EXPECT_NEAR(gen.getParticles()[0].position.x, 0.66f * c.speed * (c.removedOn - 1), 1e-2);
    gen.update();
    EXPECT_TRUE(gen.getParticles().empty());
  }
}

TEST(ParticleGenerator, RemovalKeepsTheOthersAndDrawsShrinkingBlobs) {
  ParticleGenerator gen;
  gen.trigger(TwoFloats(100, 100), ThreeFloats(0, 0, 0));
  auto& ps = gen.editParticles();
  ps.resize(3);
  ps[0].speed = 0.5f;
  ps[1].speed = 6.0f;  // dies first; its neighbours survive
  ps[2].speed = 0.5f;
  // Speed 6 runs out on exactly the thirteenth update, while speed 0.5 lasts until the 145th. With
  // the dying particle in the middle, a removal that skips or drops a neighbour shows up in the
  // size or the speeds.
  for (int i = 0; i < 13; ++i) gen.update();
  ASSERT_EQ(gen.getParticles().size(), 2u);
  EXPECT_EQ(gen.getParticles()[0].speed, 0.5f);
  EXPECT_EQ(gen.getParticles()[1].speed, 0.5f);

  DrawerFixture f;
  gen.draw(f.drawer, 0.3f);
  ASSERT_EQ(f.recorder->calls.size(), 2u);
  const auto& p = gen.getParticles()[1];
  const auto& call = f.recorder->calls[1];
  EXPECT_EQ(call.op, L"drawImage");
  EXPECT_EQ(call.name, L"Blob");
  // Offset and scale both shrink with the remaining life, so the blob stays centred on its
  // particle while it gets smaller.
  EXPECT_EQ(call.position, p.position - TwoFloats(8 * p.life, 8 * p.life));
  EXPECT_EQ(call.scale, TwoFloats(0.5f * p.life, 0.5f * p.life));
  EXPECT_EQ(call.alpha, 1.0f);
}

TEST(ParticleGenerator, GravityBendsTheDirection) {
  ParticleGenerator gen;
  gen.setGravity(TwoFloats(0, 1));
  gen.trigger(TwoFloats(0, 0), ThreeFloats(1, 1, 1));
  auto& ps = gen.editParticles();
  ps.resize(1);
  ps[0].direction = TwoFloats(1, 0);
  gen.update();
  // Gravity is added to the direction and the sum is brought back to unit length: (1, 0) + (0, 1)
  // becomes (0.707, 0.707). It turns the particle instead of lengthening its direction.
  EXPECT_NEAR(gen.getParticles()[0].direction.x, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(gen.getParticles()[0].direction.y, std::sqrt(0.5f), 1e-6);
}

// ---------------------------------------------------------------- Tweeners

TEST(Tweener, LinearMovesAndClampsAtOne) {
  // The tweener writes into `v` by reference, so the test can overwrite `v` between ticks and see
  // whether a tick writes it again. Progress grows by tick length times speed.
  TwoFloats v(0, 0);
  Tweener<TwoFloats> t(v, TwoFloats(10, 20), 0.25f);
  t.tick(1.0f);
  EXPECT_EQ(v, TwoFloats(2.5f, 5));
  t.tick(0.0f);  // no progress, the value is still written
  v = TwoFloats(-1, -1);
  t.tick(0.0f);
  EXPECT_EQ(v, TwoFloats(2.5f, 5));
  t.tick(10.0f);
  EXPECT_EQ(t.getProgress(), 1.0f);
  EXPECT_EQ(v, TwoFloats(10, 20));
  v = TwoFloats(3, 3);
  t.tick(1.0f);  // past the end the end is written again
  EXPECT_EQ(v, TwoFloats(10, 20));
  // A reset restarts from the current value.
  v = TwoFloats(0, 20);
  t.reset(TwoFloats(4, 20));
  EXPECT_EQ(t.getProgress(), 0.0f);
  // The reset took (0, 20) as the new start. A tick of 2 at speed 0.25 gives progress 0.5, halfway
  // to (4, 20).
  t.tick(2.0f);
  EXPECT_EQ(v, TwoFloats(2, 20));
}

TEST(Tweener, DelayHoldsTheValue) {
  TwoFloats v(1, 1);
  Tweener<TwoFloats> t(v, TwoFloats(1, 1), 0.5f);
  // The delay is set before the reset because the reset turns it into a negative start progress.
  // At speed 0.5 a delay of 1 then lasts two ticks: -1, -0.5, 0.
  t.setDelay(1.0f);
  t.reset(TwoFloats(3, 3));
  EXPECT_EQ(t.getProgress(), -1.0f);
  v = TwoFloats(7, 7);
  t.tick(1.0f);
  // At progress -0.5 the tweener must not write at all, so the 7 placed from outside survives.
  EXPECT_EQ(v, TwoFloats(7, 7));
  t.tick(1.0f);  // progress 0: the start value (read at the reset)
  EXPECT_EQ(v, TwoFloats(1, 1));
}

TEST(STweener, EasedPanTakesOneHundredTicks) {
  TwoFloats v(0, 0);
  STweener<TwoFloats> t(v, TwoFloats(0, 0), 0.01f);
  // Marks the tween as finished, and the reset then has to start it again from zero.
  t.setProgress(1.0f);
  t.reset(TwoFloats(100, -50));
  std::vector<float> xs;
  int ticks = 0;
  while (t.getProgress() < 1.0f && ticks < 1000) {
    t.tick(1.0f);
    ++ticks;
    xs.push_back(v.x);
  }
  // Adding 0.01f a hundred times ends just below 1 through rounding, so one more tick is needed,
  // and that one clamps to the end exactly.
  EXPECT_EQ(ticks, 101);
  EXPECT_EQ(v, TwoFloats(100, -50));
  // Eased: slow at both ends, fastest in the middle.
  EXPECT_LT(xs[1] - xs[0], xs[50] - xs[49]);
  EXPECT_LT(xs[99] - xs[98], xs[50] - xs[49]);
  // Index 49 holds the value after 50 ticks, at progress 0.5, where the eased curve crosses the
  // middle.
  EXPECT_NEAR(xs[49], 50.0f, 0.5f);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  // Polymorphic use goes through the eased step.
  TwoFloats w(0, 0);
  STweener<TwoFloats> s(w, TwoFloats(10, 0), 0.25f);
  Tweener<TwoFloats>& base = s;
  // Ticking through the base reference must still reach the eased version. At progress 0.25 easing
  // gives about 1.46 of 10, while the linear step would give 2.5.
  base.tick(1.0f);
  EXPECT_NEAR(w.x, 10 * (1 - (std::cos(0.25f * Pi) * 0.5f + 0.5f)), 1e-5);
}

// ---------------------------------------------------------------- Bars

TEST(Bars, EveryResetMakesExactlyOneEffect) {
  Random& r = Random::getGlobal();
  r.state = 777;
  int seen[4] = {0, 0, 0, 0};
  int still = 0;
  for (int i = 0; i < 2000; ++i) {
    Bars bars;
    const int32_t before = r.state;
    // Peeks at the effect the reset will choose, then puts the state back so that the reset
    // repeats the same draw.
    const int effect = r.pick(4);
    r.state = before;
    bars.reset(Area);
    ++seen[effect];
    const size_t n = bars.getBars().size();
    switch (effect) {
      case 0:
        EXPECT_GE(n, 8u);
        EXPECT_LE(n, 23u);
        EXPECT_FALSE(bars.hasRings() || bars.hasChecker());
        break;
      case 1:
        EXPECT_TRUE(n == 8u || n == 10u);
        EXPECT_FALSE(bars.hasRings() || bars.hasChecker());
        break;
      case 2:
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(bars.hasChecker());
        EXPECT_FALSE(bars.hasRings());
        break;
      default:
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(bars.hasRings());
        EXPECT_FALSE(bars.hasChecker());
        EXPECT_NE(bars.getAngleSpeed(), 0.0f);
    }
    const float speed = bars.getAngleSpeed();
    // A speed of zero means the background does not turn, and its angle must then be zero as well.
    // Otherwise the speed lies between 0.005 and 0.01 in either direction.
    if (speed == 0.0f) {
      ++still;
      EXPECT_EQ(bars.getAngle(), 0.0f);
    } else {
      EXPECT_GE(std::fabs(speed), 0.005f);
      EXPECT_LE(std::fabs(speed), 0.01f);
    }
  }
  // 2000 resets over four equally likely effects give about 500 each. The fixed start state makes
  // the counts repeatable from run to run.
  for (int e = 0; e < 4; ++e) EXPECT_GT(seen[e], 400) << e;
  // Non-ring effects stand still half of the time.
  EXPECT_NEAR(still, (seen[0] + seen[1] + seen[2]) / 2, 120);
}

// Replays the expected draws by hand and compares values and final state with a real reset. A draw
// that is added, dropped or reordered in the reset breaks the test even if the ranges remain
// right.
TEST(Bars, ResetDrawsInOrder) {
  Random& r = Random::getGlobal();
  // Moving bars: pick(4) = 0, then the count, then five draws per bar, then the spin.
  const int32_t s0 = findSeed([](Random& g) { return g.pick(4) == 0; });
  r.state = s0;
  r.pick(4);
  const int count = 8 + r.pick(16);
  std::vector<Bars::Bar> expected;
  for (int i = 0; i < count; ++i) {
    Bars::Bar b;
    // The order of these five draws is part of the expectation. Width falls in 0.25..0.5, x speed
    // in -2..2 and width speed in -0.01..0.01; y takes no draw and is the middle of the area.
    b.x = r.unitDraw() * 1280;
    b.width = r.unitDraw() * 0.25f + 0.25f;
    b.xSpeed = r.unitDraw() * 4 - 2;
    b.widthSpeed = r.unitDraw() * 0.02f - 0.01f;
    b.colourIndex = r.pick(2);
    expected.push_back(b);
  }
  const bool spins = r.unitDraw() > 0.5f;
  float speed = 0;
  // This draw happens just when the coin toss chose spinning, so the number of draws consumed
  // depends on the seed.
  if (spins) speed = r.unitDraw() * 0.02f - 0.01f;
  const int32_t after = r.state;
  r.state = s0;
  Bars bars;
  bars.reset(Area);
  EXPECT_EQ(r.state, after);
  ASSERT_EQ(bars.getBars().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Bars::Bar& b = bars.getBars()[i];
    EXPECT_EQ(b.x, expected[i].x);
    EXPECT_EQ(b.y, 360.0f);
    EXPECT_EQ(b.width, expected[i].width);
    EXPECT_EQ(b.xSpeed, expected[i].xSpeed);
    EXPECT_EQ(b.widthSpeed, expected[i].widthSpeed);
    EXPECT_EQ(b.colourIndex, expected[i].colourIndex);
  }
  if (!spins) {
    EXPECT_EQ(bars.getAngleSpeed(), 0.0f);
  } else if (std::fabs(speed) >= 0.005f) {
    EXPECT_EQ(bars.getAngleSpeed(), speed);
  }

  // Mirrored fan of ten: colour first, then the count.
  const int32_t s1 = findSeed([](Random& g) { return g.pick(4) == 1 && g.pick(2) == 1 && g.pick(2) == 1; });
  r.state = s1;
  // Resets the same object again, so the exact count of ten also shows that the earlier bars were
  // replaced and not added to.
  bars.reset(Area);
  ASSERT_EQ(bars.getBars().size(), 10u);
  // The left half has x = 0, 128, 256, 384, 512 with widths 0.5 down to 0.1. The right half has x
  // = 640 to 1152 with widths 0 up to 0.4. The halves move towards each other.
  for (int i = 0; i < 5; ++i) {
    const Bars::Bar& left = bars.getBars()[i];
    const Bars::Bar& right = bars.getBars()[5 + i];
    EXPECT_FLOAT_EQ(left.x, i / 5.0f * 640);
    EXPECT_FLOAT_EQ(left.width, (left.x / -640.0f + 1) * 0.5f);
    EXPECT_EQ(left.xSpeed, 2.0f);
    EXPECT_FLOAT_EQ(right.x, i / 5.0f * 640 + 640);
    EXPECT_FLOAT_EQ(right.width, (right.x - 640) / 640 * 0.5f);
    EXPECT_EQ(right.xSpeed, -2.0f);
    for (const Bars::Bar* b : {&left, &right}) {
      EXPECT_EQ(b->widthSpeed, -0.01f);
      EXPECT_EQ(b->colourIndex, 1);
      EXPECT_EQ(b->y, 360.0f);
    }
  }
  EXPECT_EQ(bars.getBars()[0].width, 0.5f);
  EXPECT_EQ(bars.getBars()[5].width, 0.0f);
}

TEST(Bars, SmallSpinsAreRaisedAndRingsSkipTheTestDraw) {
  Random& r = Random::getGlobal();
  // Rings: pick(4) = 3, then straight to the speed draw, which here is small and positive.
  const int32_t s = findSeed([](Random& g) {
    if (g.pick(4) != 3) return false;
    const float v = g.unitDraw() * 0.02f - 0.01f;
    return v >= 0 && v < 0.005f;
  });
  r.state = s;
  Bars bars;
  bars.reset(Area);
  EXPECT_TRUE(bars.hasRings());
  EXPECT_EQ(bars.getAngleSpeed(), 0.005f);
  // Two draws were consumed, the effect and the speed. A coin toss as in the other effects would
  // make it three.
  EXPECT_EQ(r.state, s + 2);
  const int32_t n = findSeed([](Random& g) {
    // The checkerboard does toss the coin, so the seed must also win it. The drawn speed is small
    // and negative, and raising it has to keep the sign: -0.005.
    if (g.pick(4) != 2 || !(g.unitDraw() > 0.5f)) return false;
    const float v = g.unitDraw() * 0.02f - 0.01f;
    return v < 0 && v > -0.005f;
  });
  r.state = n;
  bars.reset(Area);
  EXPECT_TRUE(bars.hasChecker());
  EXPECT_EQ(bars.getAngleSpeed(), -0.005f);
}

TEST(Bars, UpdateTurnsBarsBackAndKeepsAnglesInRange) {
  Random& r = Random::getGlobal();
  r.state = findSeed([](Random& g) { return g.pick(4) == 0 && g.pick(16) == 0; });
  Bars bars;
  bars.reset(Area);
  bool xTurned = false, widthTurned = false;
  for (int i = 0; i < 5000; ++i) {
    // A copy of the bars before the tick, since the new values are checked against the old speeds.
    const std::vector<Bars::Bar> before = bars.getBars();
    bars.update();
    for (size_t k = 0; k < before.size(); ++k) {
      const Bars::Bar& b = bars.getBars()[k];
      ASSERT_EQ(b.x, before[k].x + before[k].xSpeed);
      // The bar moves first and the limits are tested on the new x, so a bar may lie outside for a
      // moment. Speeds are at most 2, which keeps the overshoot within the 4.1 allowed below.
      const bool outside = b.x > 1536 || b.x < -256;
      ASSERT_EQ(b.xSpeed, outside ? -before[k].xSpeed : before[k].xSpeed);
      xTurned = xTurned || outside;
      // Width swings between -1 and 1 and may be negative, so the test must not assume a positive
      // size.
      const bool wide = b.width > 1 || b.width < -1;
      ASSERT_EQ(b.widthSpeed, wide ? -before[k].widthSpeed : before[k].widthSpeed);
      widthTurned = widthTurned || wide;
      ASSERT_GT(b.x, -256 - 4.1f);
      ASSERT_LT(b.x, 1536 + 4.1f);
    }
    ASSERT_GE(bars.getAngle(), 0.0f);
    ASSERT_LE(bars.getAngle(), TwoPi);
    ASSERT_GE(bars.getCheckerPhase(), 0.0f);
    ASSERT_LE(bars.getCheckerPhase(), 1.0f);
  }
  EXPECT_TRUE(xTurned);
  EXPECT_TRUE(widthTurned);
}

TEST(Bars, AngleWrapsInBothDirections) {
  Random& r = Random::getGlobal();
  for (float sign : {1.0f, -1.0f}) {
    // Rings are used because they spin without a coin toss. Multiplying by `sign` lets one
    // condition look for a positive or a negative speed.
    r.state = findSeed([sign](Random& g) {
      return g.pick(4) == 3 && (g.unitDraw() * 0.02f - 0.01f) * sign > 0;
    });
    Bars bars;
    bars.reset(Area);
    // Both start outside the possible angles, so the first update replaces them.
    float lowest = 10, highest = -10;
    // Even the slowest spin of 0.005 turns by 15 in 3000 updates, more than two full rounds, so
    // the angle has to wrap in either direction.
    for (int i = 0; i < 3000; ++i) {
      bars.update();
      lowest = std::fmin(lowest, bars.getAngle());
      highest = std::fmax(highest, bars.getAngle());
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, TwoPi);
    EXPECT_GT(highest - lowest, 6.0f);  // went all the way round
  }
}

TEST(Bars, DrawCallsPerEffect) {
  Random& r = Random::getGlobal();
  const ThreeFloats a(1, 1, 1), b(0, 0, 0);
  struct Case { int effect; const wchar_t* op; int count; };
  // The checkerboard fills every other cell of a 16 by 16 grid, 128 in all, and the rings are 4 *
  // 8 = 32 segments. The two rotate calls come on top.
  const Case cases[] = {{2, L"fillRect", 128}, {3, L"drawRotImage", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    r.state = findSeed([&c](Random& g) { return g.pick(4) == c.effect; });
    Bars bars;
    bars.reset(Area);
    for (int i = 0; i < 37; ++i) bars.update();
    DrawerFixture f;
    bars.draw(f.drawer, a, b);
    const auto& calls = f.recorder->calls;
    ASSERT_EQ(int(calls.size()), c.count + 2);
    EXPECT_EQ(calls.front().op, L"rotate");
    EXPECT_EQ(calls.front().angle, bars.getAngle());
    EXPECT_EQ(calls.front().pivot, TwoFloats(640, 360));
    EXPECT_EQ(calls.back().op, L"rotate");
    // The closing call turns back by the same angle about the same centre, so whatever is drawn
    // afterwards is not tilted.
    EXPECT_EQ(calls.back().angle, -bars.getAngle());
    EXPECT_EQ(calls.back().pivot, TwoFloats(640, 360));
    EXPECT_EQ(f.recorder->count(c.op), c.count);
    for (const auto& call : calls) {
      if (call.op != L"rotate") {
        EXPECT_EQ(call.alpha, 1.0f);
      }
    }
  }
}

TEST(Bars, CheckerboardCellsPulse) {
  Random& r = Random::getGlobal();
  r.state = findSeed([](Random& g) { return g.pick(4) == 2; });
  Bars bars;
  bars.reset(Area);
  // Brings the phase near a quarter, where the sine peaks. The cell factor m, which ranges from 1
  // to 3, is then close to 3 and clearly differs from its resting value of 2.
  for (int i = 0; i < 250; ++i) bars.update();
  DrawerFixture f;
  bars.draw(f.drawer, ThreeFloats(1, 1, 1), ThreeFloats(0, 0, 0));
  const auto rects = f.recorder->callsOf(L"fillRect");
  ASSERT_EQ(rects.size(), 128u);
  const float m = std::sin(bars.getCheckerPhase() * TwoPi) + 2;
  EXPECT_GT(m, 2.9f);
  // Row 0, column 1 is the first odd cell; the colour is the first one.
  EXPECT_NEAR(rects[0].position.x, 1.0f / 16 * m * 2304 - 512, 1e-2);
  EXPECT_EQ(rects[0].position.y, -512.0f);
  EXPECT_NEAR(rects[0].size.x, 2304.0f / 16 * m, 1e-3);
  EXPECT_NEAR(rects[0].size.y, 1744.0f / 16 * m, 1e-3);
  EXPECT_EQ(rects[0].colour, ThreeFloats(1, 1, 1));
  // Eight cells a row: row 1 starts at column 0.
  EXPECT_NEAR(rects[8].position.x, -512.0f, 1e-3);
  EXPECT_NEAR(rects[8].position.y, 1.0f / 16 * m * 1744 - 512, 1e-2);
}

TEST(Bars, RingSegmentsAlternateColours) {
  Random& r = Random::getGlobal();
  r.state = findSeed([](Random& g) { return g.pick(4) == 3; });
  Bars bars;
  bars.reset(Area);
  DrawerFixture f;
  const ThreeFloats a(1, 1, 1), b(0, 0, 0);
  bars.draw(f.drawer, a, b);
  const auto segs = f.recorder->callsOf(L"drawRotImage");
  ASSERT_EQ(segs.size(), 32u);
  // The scales are 2/3 apart and the draw follows the reset without an update. The last one is
  // negative, so its offsets from the centre change sign too.
  const float scales[4] = {5.0f / 3, 1.0f, 1.0f / 3, -1.0f / 3};
  for (int ring = 0; ring < 4; ++ring) {
    const float s = scales[ring];
    for (int k = 0; k < 8; ++k) {
      const auto& c = segs[ring * 8 + k];
      EXPECT_EQ(c.name, L"OctagonSegment");
      EXPECT_FLOAT_EQ(c.scale.x, s);
      EXPECT_FLOAT_EQ(c.position.x, 640 - 148.5f * s);
      // Adding s * 376 gives 379 for each scale, and adding s * 148.5 to x gives 640, so the four
      // rings share one centre.
      EXPECT_FLOAT_EQ(c.position.y, (1 - s) * 376 + 3);
      EXPECT_FLOAT_EQ(c.angle, k * Pi / 4);
      EXPECT_EQ(c.pivot, TwoFloats(148.5f, 376));
      // Colour follows the parity of ring plus segment, so neighbours differ both around a ring
      // and from one ring to the next.
      EXPECT_EQ(c.colour, (ring + k) % 2 ? a : b);
    }
  }
  EXPECT_NE(segs[0].colour, segs[1].colour);
  EXPECT_EQ(segs[8].colour, segs[1].colour);
}

TEST(Bars, MovingBarsDrawAsTallRectangles) {
  Random& r = Random::getGlobal();
  r.state = findSeed([](Random& g) { return g.pick(4) == 0; });
  Bars bars;
  bars.reset(Area);
  DrawerFixture f;
  const ThreeFloats a(1, 0, 0), b(0, 0, 0);
  bars.draw(f.drawer, a, b);
  const auto rects = f.recorder->callsOf(L"fillRect");
  ASSERT_EQ(rects.size(), bars.getBars().size());
  for (size_t i = 0; i < rects.size(); ++i) {
    const Bars::Bar& bar = bars.getBars()[i];
    // Subtracting half of 256 * width centres the bar on its x. Vertically it spans 360 - 1024 =
    // -664 to 1384, far beyond the area at both ends.
    EXPECT_EQ(rects[i].position, TwoFloats(bar.x - 128 * bar.width, 360 - 1024));
    EXPECT_EQ(rects[i].size, TwoFloats(256 * bar.width, 2048));
    // Index 0 selects the first colour passed to the draw and index 1 the second.
    EXPECT_EQ(rects[i].colour, bar.colourIndex ? b : a);
  }
}

}  // namespace
