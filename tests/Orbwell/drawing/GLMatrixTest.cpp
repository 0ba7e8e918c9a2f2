// Tests of GLMatrix against matrices worked out by hand: composition order, rotations and their axis,
// the orthographic projection as the shader drawer's vertex shader applies it, and the stack.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "Orbwell/drawing/GLMatrix.h"
#include "Orbwell/helper/MathConstants.h"

namespace {

using Mat = std::array<float, 16>;
using Vec = std::array<float, 4>;

const float Tol = 1e-5f;  // float rounding of a few products; cos(pi / 2) alone is about 4e-8

const Mat Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Mat current(const GLMatrix& m) {
  Mat out;
  std::memcpy(out.data(), m.matrix, sizeof(m.matrix));
  return out;
}

std::string show(const Mat& m) {
  std::ostringstream s;
  for (int i = 0; i < 16; ++i) s << (i ? (i % 4 ? ", " : " | ") : "") << m[i];
  return s.str();
}

void expectNear(const GLMatrix& actual, const Mat& expected, const std::string& what) {
  const Mat got = current(actual);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(got[i], expected[i], Tol) << what << ": element " << i << " of [" << show(got) << "]";
  }
}

// Bitwise equality: a restored matrix must be the saved one, not merely close.
void expectExact(const GLMatrix& actual, const Mat& expected, const std::string& what) {
  const Mat got = current(actual);
  EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(Mat)), 0)
      << what << ": got [" << show(got) << "], expected [" << show(expected) << "]";
}

// The modelview as the vertex shader applies it: matrix x column vector, column-major storage.
Vec columnTimes(const float* m, const Vec& v) {
  Vec out{};
  for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[r + 4] * v[1] + m[r + 8] * v[2] + m[r + 12] * v[3];
  return out;
}

// The projection as the vertex shader applies it: row vector x matrix, the matrix sent untransposed, so
// component j is the dot product of the vector with the stored elements 4j to 4j + 3.
Vec rowTimes(const Vec& v, const float* m) {
  Vec out{};
  for (int j = 0; j < 4; ++j) {
    out[j] = v[0] * m[4 * j] + v[1] * m[4 * j + 1] + v[2] * m[4 * j + 2] + v[3] * m[4 * j + 3];
  }
  return out;
}

TEST(GLMatrixTest, StartsAndResetsAtIdentity) {
  GLMatrix m;
  expectExact(m, Identity, "new matrix");
  m.translate(3, 4, 5);
  m.rotate(0.3f, 1, 2, 3);
  m.identity();
  expectExact(m, Identity, "after identity()");
}

// ---- Composition: each new transform multiplies on the right ----

struct ComposeCase {
  const char* label;
  void (*apply)(GLMatrix&);
  Mat expected;  // column-major
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.label; }  // not its bytes

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, GivesTheHandComputedMatrix) {
  GLMatrix m;
  GetParam().apply(m);
  expectNear(m, GetParam().expected, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, ComposeTest,
    ::testing::Values(
        ComposeCase{"Translate", [](GLMatrix& m) { m.translate(1, 2, 3); },
                    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        ComposeCase{"Scale", [](GLMatrix& m) { m.scale(2, 3, 4); },
                    {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        // A later scale leaves the earlier translation alone ...
        ComposeCase{"TranslateThenScale", [](GLMatrix& m) { m.translate(1, 2, 3); m.scale(2, 2, 1); },
                    {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        // ... and a later translation is scaled by the earlier scale.
        ComposeCase{"ScaleThenTranslate", [](GLMatrix& m) { m.scale(2, 2, 1); m.translate(1, 0, 0); },
                    {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}},
        ComposeCase{"NonUniformScaleThenTranslate", [](GLMatrix& m) { m.scale(2, 3, 5); m.translate(1, 1, 1); },
                    {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 0, 2, 3, 5, 1}},
        // The rotation turns (1, 0, 0) into (0, -1, 0), so a translation given after it moves along -y.
        ComposeCase{"RotateThenTranslate", [](GLMatrix& m) { m.rotate(Pi / 2, 0, 0, 1); m.translate(1, 0, 0); },
                    {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}},
        ComposeCase{"TranslateThenRotate", [](GLMatrix& m) { m.translate(1, 0, 0); m.rotate(Pi / 2, 0, 0, 1); },
                    {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
        // The drawer's scale has a z factor of 0.
        ComposeCase{"TranslateThenFlatScale", [](GLMatrix& m) { m.translate(5, 6, 7); m.scale(3, 4, 0); },
                    {3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1}}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.label); });

// ---- Rotation: the matrix for the angle and the unit axis ----

struct RotateCase {
  const char* label;
  float angle, x, y, z;
  Mat expected;  // column-major
};

void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.label; }  // not its bytes

class RotateTest : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, GivesTheHandComputedMatrix) {
  const RotateCase& c = GetParam();
  GLMatrix m;
  m.rotate(c.angle, c.x, c.y, c.z);
  expectNear(m, c.expected, c.label);
}

// About z: elements 0, 1, 4 and 5 are cos, -sin, sin, cos.
const float Cos30 = 0.866025404f;
const float Sin45 = 0.707106781f;

INSTANTIATE_TEST_SUITE_P(
    Angles, RotateTest,
    ::testing::Values(
        RotateCase{"ZQuarterTurn", Pi / 2, 0, 0, 1, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"ZMinusQuarterTurn", -Pi / 2, 0, 0, 1, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"ZSixth", Pi / 6, 0, 0, 1,
                   {Cos30, -0.5f, 0, 0, 0.5f, Cos30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"ZThreeEighths", 3 * Pi / 4, 0, 0, 1,
                   {-Sin45, -Sin45, 0, 0, Sin45, -Sin45, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"ZHalfTurn", Pi, 0, 0, 1, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // No axis at all means the z axis; a z axis of any length is normalised to it.
        RotateCase{"ZeroAxisIsZ", Pi / 6, 0, 0, 0,
                   {Cos30, -0.5f, 0, 0, 0.5f, Cos30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"LongZAxis", Pi / 6, 0, 0, 5,
                   {Cos30, -0.5f, 0, 0, 0.5f, Cos30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        RotateCase{"ShortZAxis", Pi / 6, 0, 0, 0.25f,
                   {Cos30, -0.5f, 0, 0, 0.5f, Cos30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // y turns to -z, z to y.
        RotateCase{"XQuarterTurn", Pi / 2, 1, 0, 0, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        // A third of a turn about (1, 1, 1) (given as (2, 2, 2)) permutes the axes: x -> z, y -> x, z -> y.
        RotateCase{"DiagonalThirdTurn", 2 * Pi / 3, 2, 2, 2, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        // Axis (1, 2, 2) / 3, c = 0, s = 1, t = 1, all in ninths.
        RotateCase{"ObliqueQuarterTurn", Pi / 2, 1, 2, 2,
                   {1.f / 9, -4.f / 9, 8.f / 9, 0, 8.f / 9, 4.f / 9, 1.f / 9, 0, -4.f / 9, 7.f / 9, 4.f / 9, 0, 0,
                    0, 0, 1}},
        // Axis (0, 3, 4) / 5 = (0, 0.6, 0.8).
        RotateCase{"YzQuarterTurn", Pi / 2, 0, 3, 4,
                   {0, -0.8f, 0.6f, 0, 0.8f, 0.36f, 0.48f, 0, -0.6f, 0.48f, 0.64f, 0, 0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.label); });

TEST(GLMatrixTest, RotationAboutAnObliqueAxisKeepsTheAxis) {
  GLMatrix m;
  m.rotate(1.1f, 1, 2, 2);
  const Vec axis = columnTimes(m.matrix, {1, 2, 2, 1});
  EXPECT_NEAR(axis[0], 1, Tol);
  EXPECT_NEAR(axis[1], 2, Tol);
  EXPECT_NEAR(axis[2], 2, Tol);
  EXPECT_NEAR(axis[3], 1, Tol);
}

TEST(GLMatrixTest, AZeroOrUnnormalisedZAxisGivesTheSameBitsAsTheUnitZAxis) {
  for (const float angle : {0.4f, -2.5f, Pi / 2}) {
    GLMatrix unit, zero, longAxis;
    unit.rotate(angle, 0, 0, 1);
    zero.rotate(angle, 0, 0, 0);
    longAxis.rotate(angle, 0, 0, 5);
    expectExact(zero, current(unit), "axis (0, 0, 0) at " + std::to_string(angle));
    expectExact(longAxis, current(unit), "axis (0, 0, 5) at " + std::to_string(angle));
  }
}

// ---- A vertex through the image rotation the shader drawer builds ----

struct PivotCase {
  const char* label;
  float px, py;        // position
  float pivotX, pivotY;  // in unscaled image pixels
  float sx, sy;        // scale
  float angle;         // the drawer's angle: positive turns clockwise on screen, y down
  float vx, vy;        // vertex in image pixels
  float ex, ey;        // where it lands on the drawing area
};

void PrintTo(const PivotCase& c, std::ostream* os) { *os << c.label; }  // not its bytes

class PivotTest : public ::testing::TestWithParam<PivotCase> {};

TEST_P(PivotTest, VertexLandsWhereTheTurnPutsIt) {
  const PivotCase& c = GetParam();
  GLMatrix m;
  m.translate(c.px, c.py, 0);
  m.translate(c.pivotX * c.sx, c.pivotY * c.sy, 0);
  m.rotate(-c.angle, 0, 0, 1);
  m.translate(-c.pivotX * c.sx, -c.pivotY * c.sy, 0);
  m.scale(c.sx, c.sy, 1);
  const Vec out = columnTimes(m.matrix, {c.vx, c.vy, 0, 1});
  EXPECT_NEAR(out[0], c.ex, 1e-3f) << c.label;
  EXPECT_NEAR(out[1], c.ey, 1e-3f) << c.label;
  EXPECT_NEAR(out[2], 0, 1e-6f) << c.label;
  EXPECT_NEAR(out[3], 1, 1e-6f) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    AboutAPoint, PivotTest,
    ::testing::Values(
        // About (100, 50): right of the pivot goes below it after a clockwise quarter turn.
        PivotCase{"RightGoesDown", 0, 0, 100, 50, 1, 1, Pi / 2, 110, 50, 100, 60},
        PivotCase{"AboveGoesRight", 0, 0, 100, 50, 1, 1, Pi / 2, 100, 40, 110, 50},
        PivotCase{"CounterclockwiseRightGoesUp", 0, 0, 100, 50, 1, 1, -Pi / 2, 110, 50, 100, 40},
        PivotCase{"HalfTurn", 0, 0, 100, 50, 1, 1, Pi, 110, 60, 90, 40},
        PivotCase{"PivotStays", 0, 0, 100, 50, 1, 1, 1.234f, 100, 50, 100, 50},
        // Placed at (200, 100), scaled by 2, pivot (16, 8) of the image lands at (232, 116); the image's
        // top-left is (-32, -16) from it and turns to (16, -32).
        PivotCase{"PlacedScaledImageCorner", 200, 100, 16, 8, 2, 2, Pi / 2, 0, 0, 248, 84},
        PivotCase{"PlacedScaledImagePivot", 200, 100, 16, 8, 2, 2, Pi / 2, 16, 8, 232, 116}),
    [](const ::testing::TestParamInfo<PivotCase>& info) { return std::string(info.param.label); });

// ---- Orthographic projection ----

TEST(GLMatrixTest, OrthoProjectionOfTheDrawingAreaIsStoredRowByRow) {
  GLMatrix m;
  m.rotate(0.5f, 1, 2, 3);  // overwritten entirely
  const Mat before = current(m);
  m.push();
  m.generateOrthoProjection(0, 1280, 720, 0);
  const Mat expected = {2.0f / 1280, 0, 0, -1, 0, -2.0f / 720, 0, 1, 0, 0, 1, -0.0f, 0, 0, 0, 1};
  expectExact(m, expected, "projection of (0, 1280, 720, 0)");
  EXPECT_TRUE(std::signbit(m.matrix[11])) << "element 11 must be a negative zero";
  m.pop();
  expectExact(m, before, "the stack is not touched by the projection");
}

struct OrthoCase {
  const char* label;
  float left, right, bottom, top;
  float x, y, z;       // vertex on the drawing area
  float cx, cy;        // clip coordinates
};

void PrintTo(const OrthoCase& c, std::ostream* os) { *os << c.label; }  // not its bytes

class OrthoTest : public ::testing::TestWithParam<OrthoCase> {};

TEST_P(OrthoTest, RowVectorTimesProjectionGivesClipCoordinates) {
  const OrthoCase& c = GetParam();
  GLMatrix p;
  p.generateOrthoProjection(c.left, c.right, c.bottom, c.top);
  const Vec clip = rowTimes({c.x, c.y, c.z, 1}, p.matrix);
  EXPECT_NEAR(clip[0], c.cx, 1e-6f) << c.label;
  EXPECT_NEAR(clip[1], c.cy, 1e-6f) << c.label;
  EXPECT_EQ(clip[2], c.z) << c.label << ": z passes unchanged";
  EXPECT_EQ(clip[3], 1.0f) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, OrthoTest,
    ::testing::Values(
        OrthoCase{"TopLeft", 0, 1280, 720, 0, 0, 0, 0, -1, 1},
        OrthoCase{"BottomRight", 0, 1280, 720, 0, 1280, 720, 0, 1, -1},
        OrthoCase{"TopRight", 0, 1280, 720, 0, 1280, 0, 0, 1, 1},
        OrthoCase{"BottomLeft", 0, 1280, 720, 0, 0, 720, 0, -1, -1},
        OrthoCase{"Centre", 0, 1280, 720, 0, 640, 360, 0, 0, 0},
        OrthoCase{"QuarterWithDepth", 0, 1280, 720, 0, 320, 180, 0.25f, -0.5f, 0.5f},
        // A viewport's own projection (0, width, height, 0).
        OrthoCase{"ViewportBottomRight", 0, 320, 200, 0, 320, 200, 0, 1, -1},
        OrthoCase{"ViewportInside", 0, 320, 200, 0, 80, 150, -0.5f, -0.5f, -0.5f},
        // An area not starting at 0, y growing upwards.
        OrthoCase{"OffsetYUp", 100, 300, 50, 150, 100, 50, 0, -1, -1},
        OrthoCase{"OffsetYUpTopRight", 100, 300, 50, 150, 300, 150, 0, 1, 1}),
    [](const ::testing::TestParamInfo<OrthoCase>& info) { return std::string(info.param.label); });

TEST(GLMatrixTest, ModelviewThenProjectionAsTheVertexShaderDoes) {
  // An image drawn at (100, 200) with size 64 x 32: its unit quad's corners through
  // (modelview x vertex) x projection.
  GLMatrix projection, modelview;
  projection.generateOrthoProjection(0, 1280, 720, 0);
  modelview.translate(100, 200, 0);
  modelview.scale(64, 32, 1);
  struct Corner {
    float u, v, cx, cy;
  };
  // x: pixel / 640 - 1; y: 1 - pixel / 360.
  const Corner corners[] = {{0, 0, -0.84375f, 0.444444f},    // (100, 200)
                            {1, 0, -0.74375f, 0.444444f},    // (164, 200)
                            {0, 1, -0.84375f, 0.355556f},    // (100, 232)
                            {1, 1, -0.74375f, 0.355556f}};   // (164, 232)
  for (const Corner& c : corners) {
    const Vec clip = rowTimes(columnTimes(modelview.matrix, {c.u, c.v, 0, 1}), projection.matrix);
    EXPECT_NEAR(clip[0], c.cx, 1e-5f) << "corner " << c.u << ", " << c.v;
    EXPECT_NEAR(clip[1], c.cy, 1e-5f) << "corner " << c.u << ", " << c.v;
    EXPECT_NEAR(clip[3], 1, 1e-6f) << "corner " << c.u << ", " << c.v;
  }
}

// ---- The stack ----

TEST(GLMatrixStackTest, NestedPushesAndPopsRestoreEachMatrixExactly) {
  GLMatrix m;
  m.translate(3, 4, 5);
  m.rotate(0.7f, 1, 2, 3);
  const Mat a = current(m);
  m.push();
  m.scale(1.5f, 0.25f, 1);
  m.rotate(-1.9f, 0, 0, 1);
  const Mat b = current(m);
  m.push();
  m.translate(-7, 11, 0);
  m.generateOrthoProjection(0, 640, 480, 0);
  m.pop();
  expectExact(m, b, "inner pop");
  m.pop();
  expectExact(m, a, "outer pop");
  m.pop();
  expectExact(m, Identity, "pop with nothing saved");
}

TEST(GLMatrixStackTest, PopWithNothingSavedGivesIdentity) {
  GLMatrix m;
  m.translate(9, 8, 7);
  m.scale(2, 2, 2);
  m.pop();
  expectExact(m, Identity, "first pop on a new matrix");
  m.rotate(1, 0, 1, 0);
  m.pop();
  expectExact(m, Identity, "second pop");
}

TEST(GLMatrixStackTest, ClearKeepsTheCurrentMatrixAndDropsTheSavedOnes) {
  GLMatrix m;
  m.translate(1, 2, 3);
  m.push();
  m.rotate(0.3f, 0, 0, 1);
  m.push();
  m.scale(4, 5, 6);
  const Mat now = current(m);
  m.clear();
  expectExact(m, now, "after clear");
  m.pop();
  expectExact(m, Identity, "pop after clear");
  // The stack works again after a clear.
  m.translate(5, 0, 0);
  const Mat saved = current(m);
  m.push();
  m.scale(3, 3, 3);
  m.pop();
  expectExact(m, saved, "push and pop after clear");
}

TEST(GLMatrixStackTest, ThousandsOfLevelsComeBackInOrder) {
  const int Levels = 5000;
  GLMatrix m;
  for (int i = 0; i < Levels; ++i) {
    m.push();               // saves the matrix of level i: a translation by i along x
    m.translate(1, 0, 0);
  }
  Mat level = Identity;
  level[12] = Levels;
  expectExact(m, level, "after every push");
  for (int i = Levels - 1; i >= 0; --i) {
    m.pop();
    level[12] = static_cast<float>(i);
    const Mat got = current(m);
    if (std::memcmp(got.data(), level.data(), sizeof(Mat)) != 0) {
      FAIL() << "pop back to level " << i << " gave [" << show(got) << "]";
    }
  }
  expectExact(m, Identity, "after as many pops as pushes");
  m.translate(2, 0, 0);
  m.pop();
  expectExact(m, Identity, "one pop more");
}

}  // namespace
