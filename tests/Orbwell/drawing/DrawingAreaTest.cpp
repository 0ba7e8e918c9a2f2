// Tests of the drawing-area fitting and the power-of-two padding (no OpenGL needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Orbwell/drawing/DrawingArea.h"
#include "Orbwell/drawing/TexturePadding.h"

namespace {

struct FitCase {
  const char* label;
  int windowW, windowH;
  float areaW, areaH;
  int mode;
  float expectAreaW, expectAreaH;
  float vx, vy, vw, vh;
  bool letterboxed;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, AreaAndViewport) {
  const FitCase& c = GetParam();
  const DrawingArea fitted = DrawingArea::fit(c.windowW, c.windowH, c.areaW, c.areaH, c.mode);
  EXPECT_FLOAT_EQ(fitted.area.x, c.expectAreaW);
  EXPECT_FLOAT_EQ(fitted.area.y, c.expectAreaH);
  EXPECT_FLOAT_EQ(fitted.viewport.x, c.vx);
  EXPECT_FLOAT_EQ(fitted.viewport.y, c.vy);
  EXPECT_FLOAT_EQ(fitted.viewport.width, c.vw);
  EXPECT_FLOAT_EQ(fitted.viewport.height, c.vh);
  EXPECT_EQ(fitted.letterboxed, c.letterboxed);
}

INSTANTIATE_TEST_SUITE_P(
    AspectModes, FitTest,
    ::testing::Values(
        // A taller window than the area: bars above and below.
        FitCase{"KeepRatioTaller", 1920, 1200, 1280, 720, 0, 1280, 720, 0, 60, 1920, 1080, true},
        // A wider window: bars left and right.
        FitCase{"KeepRatioWider", 2000, 720, 1280, 720, 0, 1280, 720, 360, 0, 1280, 720, true},
        FitCase{"KeepRatioSameShape", 1920, 1080, 1280, 720, 0, 1280, 720, 0, 0, 1920, 1080, false},
        FitCase{"KeepWidth", 1920, 1200, 1280, 720, 1, 1280, 800, 0, 0, 1920, 1200, false},
        FitCase{"KeepWidth1440x900", 1440, 900, 1280, 720, 1, 1280, 800, 0, 0, 1440, 900, false},
        FitCase{"KeepWidth1280x1024", 1280, 1024, 1280, 720, 1, 1280, 1024, 0, 0, 1280, 1024, false},
        FitCase{"Stretch", 1920, 1200, 1280, 720, 5, 1280, 720, 0, 0, 1920, 1200, false},
        FitCase{"StretchNegativeMode", 800, 600, 1280, 720, -1, 1280, 720, 0, 0, 800, 600, false}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.label); });

TEST(DrawingAreaTest, SubViewportTruncatesEveryTermAndCountsYFromTheBottom) {
  // The letterboxed viewport of a 1280 x 720 area in a 1920 x 1200 window.
  DrawingArea::Viewport v;
  v.x = 0;
  v.y = 60;
  v.width = 1920;
  v.height = 1080;
  const TwoFloats area(1280, 720);
  // The area's top-left quarter: x 0..640, y 0..360 -> window x 0..960, from the top of the viewport.
  DrawingArea::IntViewport r = DrawingArea::subViewport(v, area, TwoFloats(0, 0), TwoFloats(640, 360));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 960);
  EXPECT_EQ(r.height, 540);
  EXPECT_EQ(r.y, 60 + 1080 - 540);
  // Fractions truncate on their own: 100 / 1280 x 1920 = 150, 33 / 720 x 1080 = 49.5 -> 49.
  r = DrawingArea::subViewport(v, area, TwoFloats(100, 33), TwoFloats(101, 33));
  EXPECT_EQ(r.x, 150);
  EXPECT_EQ(r.width, 151);  // 151.5
  EXPECT_EQ(r.height, 49);
  EXPECT_EQ(r.y, 60 + 1080 - (49 + 49));
}

// ---- Power-of-two padding ----

TEST(TexturePaddingTest, NextPowerOfTwo) {
  const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {100, 128}, {128, 128}, {129, 256}, {1 << 30, 1 << 30},
                          {(1 << 30) + 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(TexturePadding::nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TexturePaddingTest, PowerOfTwoSidesPassTheBufferThrough) {
  for (int side : {1, 8}) {
    unsigned char* pixels = new unsigned char[side * side * 4]();
    TexturePadding result;
    ASSERT_TRUE(TexturePadding::prepare(pixels, side, side, result));
    EXPECT_EQ(result.pixels, pixels);
    EXPECT_FALSE(result.padded);
    EXPECT_EQ(result.textureWidth, side);
    EXPECT_EQ(result.textureHeight, side);
    EXPECT_EQ(result.textureSize, TwoFloats(1, 1));
    delete[] result.pixels;
  }
}

TEST(TexturePaddingTest, PadsRowsWithTheirLastPixelAndRepeatsTheLastRow) {
  const int w = 100, h = 50;
  unsigned char* pixels = new unsigned char[w * h * 4];
  // Every byte distinct per row and column so a wrong source shows.
  for (int r = 0; r < h; ++r)
    for (int j = 0; j < w * 4; ++j) pixels[r * w * 4 + j] = static_cast<unsigned char>((r * 7 + j * 3) & 0xff);
  std::vector<unsigned char> original(pixels, pixels + w * h * 4);

  TexturePadding result;
  ASSERT_TRUE(TexturePadding::prepare(pixels, w, h, result));
  ASSERT_TRUE(result.padded);
  EXPECT_EQ(result.textureWidth, 128);
  EXPECT_EQ(result.textureHeight, 64);
  EXPECT_FLOAT_EQ(result.textureSize.x, 0.78125f);
  EXPECT_FLOAT_EQ(result.textureSize.y, 0.78125f);
  const int stride = 128 * 4;
  const unsigned char* out = result.pixels;
  for (int r = 0; r < 64; ++r) {
    const int source = std::min(r, h - 1);  // rows below the image repeat the last one
    const unsigned char* src = &original[source * w * 4];
    ASSERT_EQ(0, std::memcmp(out + r * stride, src, w * 4)) << "row " << r;
    for (int j = w * 4; j < stride; ++j) {
      ASSERT_EQ(out[r * stride + j], src[(w - 1) * 4 + j % 4]) << "row " << r << " byte " << j;
    }
  }
  delete[] result.pixels;
}

// For the white, premultiplied images the game draws, a padding pixel equals the repeated last byte.
TEST(TexturePaddingTest, WhitePremultipliedPaddingEqualsTheEdgeAlpha) {
  unsigned char* pixels = new unsigned char[3 * 4];
  const unsigned char alphas[3] = {2, 33, 192};
  for (int x = 0; x < 3; ++x) for (int c = 0; c < 4; ++c) pixels[x * 4 + c] = alphas[x];
  TexturePadding result;
  ASSERT_TRUE(TexturePadding::prepare(pixels, 3, 1, result));
  EXPECT_EQ(result.textureWidth, 4);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(result.pixels[12 + c], 192);
  delete[] result.pixels;
}

TEST(TexturePaddingTest, RefusesEmptySidesAndNullBuffers) {
  struct Case {
    int w, h;
    bool withBuffer;
  } cases[] = {{0, 4, true}, {4, 0, true}, {-3, 4, true}, {4, 4, false}, {(1 << 30) + 1, 1, true}};
  for (const Case& c : cases) {
    // The refused buffer is freed by prepare (a leak or double free shows under ASan).
    unsigned char* pixels = c.withBuffer ? new unsigned char[16]() : nullptr;
    TexturePadding result;
    EXPECT_FALSE(TexturePadding::prepare(pixels, c.w, c.h, result)) << c.w << "x" << c.h;
    EXPECT_EQ(result.pixels, nullptr);
  }
}

}  // namespace
