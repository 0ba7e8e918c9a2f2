// Pixel read-back tests of the drawers on a real OpenGL context: every drawing operation, the
// off-screen target, blend modes and aspect modes. The suite runs over a drawer factory so the
// same cases serve every Drawer implementation.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Orbwell/drawing/FreetypeFontAtlas.h"
#include "Orbwell/helper/MathConstants.h"
#include "support/GLDrawerFixture.h"
#include "support/GLLiveObjects.h"
#include "support/LogCapture.h"

namespace {

using gltest::DrawerKind;
using gltest::Rgb;
using gltest::makeImage;
using gltest::setRgba;

const Rgb Black{0, 0, 0};
const Rgb Red{255, 0, 0};
const Rgb Green{0, 255, 0};
const Rgb Blue{0, 0, 255};
const Rgb White{255, 255, 255};
const ThreeFloats WhiteColour(1, 1, 1);
const ThreeFloats RedColour(1, 0, 0);
const TwoFloats One(1, 1);

// A 4 x 4 image of four 2 x 2 quadrants: red, green (top); blue, white (bottom).
void loadQuadrants(Drawer& drawer, const std::wstring& name) {
  drawer.loadSingleImage(makeImage(4, 4, [](int x, int y, unsigned char* p) {
                           if (y < 2) setRgba(p, x < 2 ? 255 : 0, x < 2 ? 0 : 255, 0, 255);
                           else if (x < 2) setRgba(p, 0, 0, 255, 255);
                           else setRgba(p, 255, 255, 255, 255);
                         }),
                         4, 4, name);
}

// An atlas record over a caller-owned table.
class TestAtlas : public TextureAtlas {
public:
  explicit TestAtlas(const std::vector<AtlasImage>& entries) : table(entries) {
    numImages = static_cast<int>(table.size());
    images = table.empty() ? nullptr : table.data();
  }
  std::vector<AtlasImage> table;
};

class DrawerPixelTest : public ::testing::TestWithParam<DrawerKind>, public gltest::GLDrawerFixture {
protected:
  // The common case: a 320 x 180 window showing a 320 x 180 area, one unit per pixel.
  void SetUp() override { open(GetParam(), 320, 180, 320, 180, AppSettings::KeepRatio); }
  void TearDown() override { close(); }
};

TEST_P(DrawerPixelTest, InitialiseRegistersTheReservedImages) {
  EXPECT_EQ(drawer->getWindowSize(), TwoFloats(320, 180));
  EXPECT_EQ(drawer->getDrawingAreaSize(), TwoFloats(320, 180));
  const Drawer::Image* line = drawer->getInternalImageData(L"-default-line-");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->size, TwoFloats(8, 8));
  EXPECT_EQ(line->textureSize, One);
  EXPECT_EQ(drawer->getFrameBufferImage(), L"-frame-buffer-image-");
  const Drawer::Image* target = drawer->getInternalImageData(drawer->getFrameBufferImage());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->size, TwoFloats(320, 180));
  EXPECT_EQ(target->texturePosition, TwoFloats(0, 0));
  EXPECT_EQ(target->textureSize, One);
  EXPECT_EQ(drawer->getInternalImageData(L"never loaded"), nullptr);
}

// The font renderer refuses atlases that the context could not upload: initialise makes its limit
// the context's largest texture side, at most the default.
TEST_P(DrawerPixelTest, InitialiseLimitsFontAtlasesToTheLargestTexture) {
  close();
  FreetypeFontAtlas::creator.setMaxAtlasSide(64);
  ASSERT_NO_FATAL_FAILURE(open(GetParam(), 320, 180, 320, 180, AppSettings::KeepRatio));
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  ASSERT_GT(largest, 64);
  EXPECT_EQ(FreetypeFontAtlas::creator.getMaxAtlasSide(),
            std::min<int>(largest, FontAtlas::Creator::DefaultMaxAtlasSide));
  FreetypeFontAtlas::creator.setMaxAtlasSide(FontAtlas::Creator::DefaultMaxAtlasSide);
}

TEST_P(DrawerPixelTest, CapabilitiesAreLoggedWithTheirAnswer) {
  LogCapture log;
  const std::wstring prefix = std::wstring(GetParam().name, GetParam().name + std::strlen(GetParam().name));
  const struct {
    Drawer::GraphicsCapabilities capability;
    const wchar_t* name;
  } capabilities[] = {{Drawer::Shaders, L"Shaders"},
                      {Drawer::FrameBuffer, L"FrameBuffer"},
                      {Drawer::VertexArrayObjects, L"VertexArrayObjects"}};
  for (const auto& c : capabilities) {
    // Mesa's llvmpipe offers all three.
    EXPECT_TRUE(drawer->canSupport(c.capability));
    EXPECT_TRUE(log.anyContaining(prefix + L": canSupport(" + c.name + L"): 1")) << c.capability;
  }
  EXPECT_FALSE(drawer->canSupport(static_cast<Drawer::GraphicsCapabilities>(3)));
  EXPECT_EQ(log.countContaining(L"canSupport("), 3);
}

// A program takes its shader objects along: loading it (again under a name in use, too) and
// releasing it leaves no GL object behind.
TEST_P(DrawerPixelTest, ShadersLoadedAndReleasedLeaveNoObjects) {
  const wchar_t* const vertex = L"#version 120\nvoid main() { gl_Position = ftransform(); }\n";
  const wchar_t* const fragment = L"#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
  gltest::LiveObjectCounter live;
  const gltest::LiveObjects before = live.count();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(drawer->loadShader(vertex, fragment, L"Plain"));
    ASSERT_TRUE(drawer->loadShader(vertex, fragment, L"Plain"));  // the first program stays
    drawer->releaseShader(L"Plain");
  }
  EXPECT_EQ(live.count(), before);
}

TEST_P(DrawerPixelTest, FillsArePremultipliedAndGradientsShadeTopToBottom) {
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(10, 10), TwoFloats(50, 30), RedColour, 1);
  drawer->fillRect(TwoFloats(70, 10), TwoFloats(50, 30), RedColour, 0.5f);
  drawer->fillGradient(TwoFloats(200, 20), TwoFloats(40, 101), RedColour, ThreeFloats(0, 0, 1), 1, 1);
  read();
  EXPECT_TRUE(near(20, 20, Red));
  EXPECT_TRUE(near(59, 39, Red));
  EXPECT_TRUE(near(61, 20, Black));
  EXPECT_TRUE(near(9, 20, Black));
  EXPECT_TRUE(near(80, 20, Rgb{128, 0, 0}));
  EXPECT_TRUE(near(220, 21, Red, 6));
  EXPECT_TRUE(near(220, 119, Blue, 6));
  EXPECT_TRUE(near(220, 70, Rgb{128, 0, 128}, 6));
  EXPECT_TRUE(near(220, 125, Black));
}

TEST_P(DrawerPixelTest, ImagesKeepChannelOrderPlacementAndColour) {
  loadQuadrants(*drawer, L"Quad");
  drawer->beginDrawing();
  // 4 x 4 at scale 8: covers (100, 50) to (132, 82).
  drawer->drawImage(L"Quad", TwoFloats(100, 50), TwoFloats(8, 8), WhiteColour, 1);
  drawer->drawImage(L"Quad", TwoFloats(200, 50), TwoFloats(8, 8), RedColour, 0.5f);
  drawer->drawImage(L"not registered", TwoFloats(0, 0), TwoFloats(50, 50), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(108, 58, Red));
  EXPECT_TRUE(near(124, 58, Green));
  EXPECT_TRUE(near(108, 74, Blue));
  EXPECT_TRUE(near(124, 74, White));
  EXPECT_TRUE(near(99, 58, Black));
  EXPECT_TRUE(near(133, 74, Black));
  EXPECT_TRUE(near(124, 83, Black));
  // Colour (1, 0, 0) at alpha 0.5: the white quadrant becomes half red, the green one black.
  EXPECT_TRUE(near(224, 74, Rgb{128, 0, 0}));
  EXPECT_TRUE(near(224, 58, Black));
  EXPECT_TRUE(near(10, 10, Black));
}

TEST_P(DrawerPixelTest, NonPowerOfTwoImagesDrawAtTheirOwnSize) {
  drawer->loadSingleImage(makeImage(3, 3, [](int, int, unsigned char* p) { setRgba(p, 0, 255, 0, 255); }), 3, 3,
                          L"Green3");
  const Drawer::Image* image = drawer->getInternalImageData(L"Green3");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size, TwoFloats(3, 3));
  EXPECT_FLOAT_EQ(image->textureSize.x, 0.75f);
  EXPECT_FLOAT_EQ(image->textureSize.y, 0.75f);
  drawer->beginDrawing();
  drawer->drawImage(L"Green3", TwoFloats(10, 10), TwoFloats(10, 10), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(12, 12, Green));
  EXPECT_TRUE(near(35, 35, Green));
  EXPECT_TRUE(near(41, 41, Black));
  EXPECT_TRUE(near(41, 20, Black));
}

TEST_P(DrawerPixelTest, LoadingRefusesNullAndEmptyBuffersAndKeepsTheFirstName) {
  LogCapture log;
  drawer->loadSingleImage(nullptr, 4, 4, L"Null");
  drawer->loadSingleImage(new unsigned char[16](), 0, 4, L"Empty");
  EXPECT_EQ(drawer->getInternalImageData(L"Null"), nullptr);
  EXPECT_EQ(drawer->getInternalImageData(L"Empty"), nullptr);
  EXPECT_TRUE(log.anyContaining(L"No data passed in!"));
  drawer->loadSingleImage(makeImage(2, 2, [](int, int, unsigned char* p) { setRgba(p, 255, 0, 0, 255); }), 2, 2,
                          L"Twice");
  drawer->loadSingleImage(makeImage(4, 4, [](int, int, unsigned char* p) { setRgba(p, 0, 0, 255, 255); }), 4, 4,
                          L"Twice");
  ASSERT_NE(drawer->getInternalImageData(L"Twice"), nullptr);
  EXPECT_EQ(drawer->getInternalImageData(L"Twice")->size, TwoFloats(2, 2));
  drawer->beginDrawing();
  drawer->drawImage(L"Twice", TwoFloats(0, 0), TwoFloats(10, 10), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(10, 10, Red));
  drawer->releaseImage(L"Twice");
  EXPECT_EQ(drawer->getInternalImageData(L"Twice"), nullptr);
  drawer->releaseImage(L"Twice");
  EXPECT_TRUE(log.anyContaining(L"Could not find image Twice to release."));
}

TEST_P(DrawerPixelTest, AtlasEntriesShareOneTextureAndGoTogether) {
  // 8 x 4: left half red, right half blue.
  TestAtlas atlas({AtlasImage(L"AtlasRed", L"TestAtlas", TwoFloats(0, 0), TwoFloats(0.5f, 1)),
                   AtlasImage(L"AtlasBlue", L"TestAtlas", TwoFloats(0.5f, 0), TwoFloats(0.5f, 1))});
  drawer->loadTextureAtlas(makeImage(8, 4, [](int x, int, unsigned char* p) {
                             if (x < 4) setRgba(p, 255, 0, 0, 255);
                             else setRgba(p, 0, 0, 255, 255);
                           }),
                           8, 4, atlas);
  const Drawer::Image* blue = drawer->getInternalImageData(L"AtlasBlue");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->size, TwoFloats(4, 4));
  EXPECT_EQ(blue->texturePosition, TwoFloats(0.5f, 0));
  EXPECT_EQ(blue->textureSize, TwoFloats(0.5f, 1));
  drawer->beginDrawing();
  drawer->drawImage(L"AtlasRed", TwoFloats(10, 100), TwoFloats(4, 4), WhiteColour, 1);
  drawer->drawImage(L"AtlasBlue", TwoFloats(40, 100), TwoFloats(4, 4), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(18, 108, Red));
  EXPECT_TRUE(near(48, 108, Blue));
  EXPECT_TRUE(near(27, 108, Black));

  drawer->releaseImage(L"AtlasRed");
  EXPECT_EQ(drawer->getInternalImageData(L"AtlasBlue"), nullptr);

  // A 6 x 4 atlas is padded to 8 x 4: entry fractions are scaled by 6 / 8 into the texture.
  TestAtlas padded({AtlasImage(L"PadLeft", L"Padded", TwoFloats(0, 0), TwoFloats(0.5f, 1)),
                    AtlasImage(L"PadRight", L"Padded", TwoFloats(0.5f, 0), TwoFloats(0.5f, 1))});
  drawer->loadTextureAtlas(new unsigned char[6 * 4 * 4](), 6, 4, padded);
  const Drawer::Image* right = drawer->getInternalImageData(L"PadRight");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->size, TwoFloats(3, 4));
  EXPECT_FLOAT_EQ(right->texturePosition.x, 0.375f);
  EXPECT_FLOAT_EQ(right->textureSize.x, 0.375f);
  EXPECT_FLOAT_EQ(right->textureSize.y, 1.0f);

  // An atlas without entries is refused (its buffer is freed all the same).
  TestAtlas empty({});
  drawer->loadTextureAtlas(new unsigned char[16](), 2, 2, empty);
}

TEST_P(DrawerPixelTest, RotatedImageTurnsClockwiseAboutItsPivot) {
  // 2 x 1: red left, green right; at scale 20 a 40 x 20 bar centred on (120, 110).
  drawer->loadSingleImage(makeImage(2, 1, [](int x, int, unsigned char* p) {
                            setRgba(p, x == 0 ? 255 : 0, x == 0 ? 0 : 255, 0, 255);
                          }),
                          2, 1, L"Bar");
  drawer->beginDrawing();
  drawer->drawRotImage(L"Bar", TwoFloats(100, 100), Pi / 2, TwoFloats(1, 0.5f), TwoFloats(20, 20), WhiteColour,
                       1);
  read();
  EXPECT_TRUE(near(120, 95, Red));     // the left half now points up
  EXPECT_TRUE(near(120, 125, Green));  // the right half down
  EXPECT_TRUE(near(104, 110, Black));
  EXPECT_TRUE(near(136, 110, Black));
}

TEST_P(DrawerPixelTest, SubImagesAndTiledImages) {
  loadQuadrants(*drawer, L"Quad");
  drawer->beginDrawing();
  // The top-right quadrant only: 2 x 2 at scale 8.
  drawer->drawSubImage(L"Quad", TwoFloats(200, 20), TwoFloats(0.5f, 0), TwoFloats(0.5f, 0.5f), TwoFloats(8, 8),
                       WhiteColour, 1);
  // Right after a plain draw of the same texture: the tiles must still repeat.
  drawer->drawTiledImage(L"Quad", TwoFloats(200, 100), TwoFloats(64, 64), TwoFloats(0, 0), TwoFloats(2, 2),
                         WhiteColour, 1);
  read();
  EXPECT_TRUE(near(208, 28, Green));
  EXPECT_TRUE(near(217, 28, Black));
  // Tiles of 32 x 32, quadrants of 16 x 16; sampled at the quadrants' centres.
  EXPECT_TRUE(near(208, 108, Red));
  EXPECT_TRUE(near(224, 108, Green));
  EXPECT_TRUE(near(208, 124, Blue));
  EXPECT_TRUE(near(232 + 8, 108, Red));        // second tile across
  EXPECT_TRUE(near(208, 132 + 8, Red));        // second tile down
  EXPECT_TRUE(near(232 + 24, 132 + 24, White));
  EXPECT_TRUE(near(266, 108, Black));
}

TEST_P(DrawerPixelTest, LinesAreSoftEdgedBands) {
  const int half = 4;  // both drawers draw a band 8 units wide
  drawer->beginDrawing();
  drawer->drawLine(L"-default-line-", TwoFloats(50, 100), TwoFloats(250, 100), WhiteColour, 1);
  // An unregistered image falls back to the default line; a zero-length line draws nothing.
  drawer->drawLine(L"no such line", TwoFloats(50, 40), TwoFloats(250, 40), RedColour, 1);
  drawer->drawLine(L"-default-line-", TwoFloats(150, 150), TwoFloats(150, 150), WhiteColour, 1);
  read();
  const Rgb centre = at(150, 100);
  EXPECT_GT(centre.r, 200) << centre;
  EXPECT_TRUE(near(150, 100 + half + 3, Black));
  EXPECT_TRUE(near(150, 100 - half - 3, Black));
  EXPECT_LT(at(150, 100 - half).r, centre.r / 2);  // soft edge
  EXPECT_TRUE(near(45, 100, Black));
  EXPECT_TRUE(near(255, 100, Black));
  EXPECT_GT(at(150, 40).r, 200);
  EXPECT_EQ(countLit(140, 140, 160, 160), 0);
}

TEST_P(DrawerPixelTest, ConnectedLinesDrawOnlyTheInnerSegments) {
  // Segments 0, 1 and 2 of four points have their middles at x 40, 110 and 180.
  const std::vector<TwoFloats> points = {TwoFloats(20, 50), TwoFloats(60, 50), TwoFloats(160, 50),
                                         TwoFloats(200, 50)};
  const int middles[] = {40, 110, 180};
  const std::vector<float> widths(4, 10.0f);
  const std::vector<ThreeFloats> colours(6, RedColour);
  const std::vector<float> alphas(6, 1.0f);
  // Six points but only four half-widths: only the four points with every attribute count.
  const std::vector<TwoFloats> six = {TwoFloats(20, 120), TwoFloats(60, 120), TwoFloats(160, 120),
                                      TwoFloats(200, 120), TwoFloats(240, 120), TwoFloats(280, 120)};
  const std::vector<TwoFloats> three(points.begin(), points.begin() + 3);
  drawer->beginDrawing();
  drawer->drawConnectedLine(L"-default-line-", points, widths, colours, alphas);
  drawer->drawConnectedLine(L"-default-line-", six, widths, colours, alphas);
  drawer->translate(TwoFloats(0, 120));
  drawer->drawConnectedLine(L"-default-line-", three, widths, colours, alphas);
  read();
  // Four points: one segment, which one is the drawer's own.
  const int drawn = GetParam().connectedLineFirstPoint;
  for (int segment = 0; segment < 3; ++segment) {
    for (int y : {50, 120}) {
      if (segment == drawn) EXPECT_GT(at(middles[segment], y).r, 200) << "segment " << segment << " at y " << y;
      else EXPECT_TRUE(near(middles[segment], y, Black)) << "segment " << segment << " at y " << y;
    }
  }
  EXPECT_TRUE(near(middles[drawn], 63, Black));
  EXPECT_TRUE(near(250, 120, Black));
  EXPECT_EQ(countLit(0, 160, 320, 180), 0);
}

TEST_P(DrawerPixelTest, TransformsStayUntilTheNextFrame) {
  drawer->beginDrawing();
  drawer->translate(TwoFloats(100, 50));
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(10, 10), RedColour, 1);
  drawer->scale(TwoFloats(2, 2));
  drawer->fillRect(TwoFloats(10, 0), TwoFloats(10, 10), ThreeFloats(0, 1, 0), 1);
  read();
  EXPECT_TRUE(near(105, 55, Red));
  EXPECT_TRUE(near(125, 65, Green));  // (100 + 2 x 10 .. 100 + 2 x 20, 50 .. 70)
  drawer->beginDrawing();
  drawer->rotate(Pi, TwoFloats(160, 90));
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(10, 10), RedColour, 1);
  read();
  EXPECT_TRUE(near(315, 175, Red));  // half a turn about the centre
  EXPECT_TRUE(near(5, 5, Black));
}

TEST_P(DrawerPixelTest, TextDrawsItsGlyphsAndCachesLayouts) {
  gltest::FontHome fonts;
  ASSERT_TRUE(fonts.ok);
  drawer->loadFont(L"DejaVuSans-Bold", 32, L"Test");
  const Drawer::Image* a = drawer->getInternalImageData(L"TestA");
  ASSERT_NE(a, nullptr);
  const TwoFloats aSize = a->size;
  // A second font under the same name keeps the first.
  drawer->loadFont(L"DejaVuSans-Bold", 64, L"Test");
  ASSERT_NE(drawer->getInternalImageData(L"TestA"), nullptr);
  EXPECT_EQ(drawer->getInternalImageData(L"TestA")->size, aSize);

  drawer->beginDrawing();
  drawer->drawText(L"A", L"Test", TwoFloats(20, 60), 1000, TextLayout::Left, 1, WhiteColour, 1);
  drawer->drawText(L"A", L"No such font", TwoFloats(200, 60), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  EXPECT_GT(countLit(20, 30, 50, 61), 100);
  EXPECT_EQ(countLit(0, 62, 320, 180), 0);
  EXPECT_EQ(countLit(60, 0, 320, 62), 0);

  // A caller's layout is laid out once; later texts are not consulted until it is emptied.
  TextLayout layout;
  drawer->beginDrawing();
  drawer->drawText(L"AB", L"Test", layout, TwoFloats(20, 140), 1000, TextLayout::Left, 1, WhiteColour, 1);
  ASSERT_EQ(layout.size(), 2);
  read();
  const std::vector<unsigned char> first = frame;
  drawer->beginDrawing();
  drawer->drawText(L"WWW", L"Test", layout, TwoFloats(20, 140), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  EXPECT_EQ(layout.size(), 2);
  EXPECT_TRUE(first == frame);

  // A character outside the default set is rendered on demand.
  EXPECT_EQ(drawer->getInternalImageData(L"Test\u00e9"), nullptr);
  drawer->beginDrawing();
  drawer->drawText(L"\u00e9", L"Test", TwoFloats(200, 60), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  EXPECT_NE(drawer->getInternalImageData(L"Test\u00e9"), nullptr);
  EXPECT_GT(countLit(200, 30, 230, 61), 50);

  drawer->releaseFont(L"Test");
  EXPECT_EQ(drawer->getInternalImageData(L"TestA"), nullptr);
  EXPECT_EQ(drawer->getInternalImageData(L"Test\u00e9"), nullptr);
}

// Releasing a font releases every texture made for it, also those its missing glyphs needed: the
// font loaded again at another size renders such a glyph anew at that size.
TEST_P(DrawerPixelTest, AReleasedFontTakesEveryTextureMadeForIt) {
  gltest::FontHome fonts;
  ASSERT_TRUE(fonts.ok);
  gltest::LiveObjectCounter live;
  const int texturesBefore = live.count().textures;
  drawer->loadFont(L"DejaVuSans-Bold", 12, L"Test");
  // Cyrillic and Greek letters, a few hundred of them, need a second atlas texture.
  std::wstring many;
  for (wchar_t c = 0x0400; c < 0x0700; ++c) many += c;
  drawer->drawText(many, L"Test", TwoFloats(0, 40), 320, TextLayout::Left, 1, WhiteColour, 1);
  ASSERT_GE(live.count().textures, texturesBefore + 2);
  const std::wstring late(1, many.back());
  const std::wstring lateImage = L"Test" + late;
  ASSERT_NE(drawer->getInternalImageData(lateImage), nullptr);
  const TwoFloats smallSize = drawer->getInternalImageData(lateImage)->size;
  drawer->beginDrawing();
  drawer->drawText(late, L"Test", TwoFloats(100, 100), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  const int smallLit = countLit(0, 0, 320, 180);
  ASSERT_GT(smallLit, 10);

  drawer->releaseFont(L"Test");
  EXPECT_EQ(drawer->getInternalImageData(lateImage), nullptr);
  EXPECT_EQ(live.count().textures, texturesBefore);

  drawer->loadFont(L"DejaVuSans-Bold", 24, L"Test");
  drawer->beginDrawing();
  drawer->drawText(late, L"Test", TwoFloats(100, 100), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  ASSERT_NE(drawer->getInternalImageData(lateImage), nullptr);
  EXPECT_GT(drawer->getInternalImageData(lateImage)->size.y, 1.5f * smallSize.y);
  EXPECT_GT(countLit(0, 0, 320, 180), 2 * smallLit);  // twice as tall and wide
  drawer->releaseFont(L"Test");
  EXPECT_EQ(live.count().textures, texturesBefore);
}

TEST_P(DrawerPixelTest, CachedTextWrapsAtTheSizeItWasLaidOutAt) {
  gltest::FontHome fonts;
  ASSERT_TRUE(fonts.ok);
  drawer->loadFont(L"DejaVuSans-Bold", 32, L"Test");
  // "AA AA" is about 110 units wide at size 1: one line of at most 150 at size 1, not at size 2.
  TextLayout layout;
  drawer->beginDrawing();
  drawer->drawText(L"AA AA", L"Test", layout, TwoFloats(10, 60), 150, TextLayout::Left, 2, WhiteColour, 1);
  read();
  const int secondWordOnFirstLine = countLit(160, 0, 320, 62);
  const int secondLine = countLit(0, 90, 150, 140);
  if (GetParam().cachedLayoutAtSizeOne) {
    // Laid out at size 1 and drawn twice as large: one line, running on past the line width.
    EXPECT_GT(secondWordOnFirstLine, 200);
    EXPECT_EQ(secondLine, 0);
  } else {
    EXPECT_EQ(secondWordOnFirstLine, 0);
    EXPECT_GT(secondLine, 200);
  }
}

TEST_P(DrawerPixelTest, ViewportMapsAPartOfTheArea) {
  drawer->beginDrawing();
  drawer->setViewport(TwoFloats(160, 90), TwoFloats(160, 90));
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(20, 20), RedColour, 1);
  drawer->fillRect(TwoFloats(150, 80), TwoFloats(40, 40), ThreeFloats(0, 1, 0), 1);  // clipped at the edge
  drawer->resetViewport();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(10, 10), ThreeFloats(0, 0, 1), 1);
  read();
  EXPECT_TRUE(near(170, 100, Red));
  EXPECT_TRUE(near(159, 100, Black));
  EXPECT_TRUE(near(315, 175, Green));
  EXPECT_TRUE(near(5, 5, Blue));
}

TEST_P(DrawerPixelTest, OffScreenTargetHoldsWhatWasDrawnIntoIt) {
  ASSERT_TRUE(drawer->canSupport(Drawer::FrameBuffer));
  drawer->startFrameBufferDrawing();
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(40, 20), RedColour, 1);  // the area's top-left
  drawer->endFrameBufferDrawing();
  drawer->beginDrawing();
  read();
  EXPECT_EQ(countLit(0, 0, 320, 180), 0);  // nothing reached the window
  drawer->drawImage(drawer->getFrameBufferImage(), TwoFloats(0, 0), One, WhiteColour, 1);
  read();
  // Upright: what was drawn at the area's top-left shows there.
  EXPECT_TRUE(near(20, 10, Red));
  EXPECT_TRUE(near(20, 169, Black));
  EXPECT_TRUE(near(60, 10, Black));
  // A part of the target counts its fractions from the top as any image's do: the top-left quarter,
  // at scale 2, shows the red rectangle at twice its size.
  drawer->beginDrawing();
  drawer->drawSubImage(drawer->getFrameBufferImage(), TwoFloats(0, 0), TwoFloats(0, 0), TwoFloats(0.5f, 0.5f),
                       TwoFloats(2, 2), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(70, 30, Red));
  EXPECT_TRUE(near(90, 30, Black));
  EXPECT_TRUE(near(70, 50, Black));
}

// Tiled, the target counts its texture coordinates from the top too: offset (0, 0) and size (1, 1)
// over the whole area show it as it was drawn.
TEST_P(DrawerPixelTest, OffScreenTargetTilesUpright) {
  ASSERT_TRUE(drawer->canSupport(Drawer::FrameBuffer));
  drawer->startFrameBufferDrawing();
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(320, 30), RedColour, 1);  // a band along the area's top
  drawer->endFrameBufferDrawing();
  drawer->beginDrawing();
  drawer->drawTiledImage(drawer->getFrameBufferImage(), TwoFloats(0, 0), TwoFloats(320, 180), TwoFloats(0, 0), One,
                         WhiteColour, 1);
  read();
  EXPECT_TRUE(near(160, 15, Red));
  EXPECT_TRUE(near(160, 90, Black));
  EXPECT_TRUE(near(160, 165, Black));
}

TEST_P(DrawerPixelTest, BlendModes) {
  LogCapture log;
  drawer->beginDrawing();
  // Initial blending composes premultiplied colour.
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(20, 20), RedColour, 0.5f);
  // Additive: red and green add up to yellow.
  drawer->setBlendMode(1);
  drawer->fillRect(TwoFloats(40, 0), TwoFloats(20, 20), RedColour, 1);
  drawer->fillRect(TwoFloats(40, 0), TwoFloats(20, 20), ThreeFloats(0, 1, 0), 1);
  // An unknown id is logged and leaves additive blending in force.
  drawer->setBlendMode(7);
  drawer->fillRect(TwoFloats(40, 0), TwoFloats(20, 20), ThreeFloats(0, 0, 1), 1);
  // Mode 0 weighs the (already premultiplied) colour by alpha once more.
  drawer->setBlendMode(0);
  drawer->fillRect(TwoFloats(80, 0), TwoFloats(20, 20), RedColour, 0.5f);
  read();
  EXPECT_TRUE(near(10, 10, Rgb{128, 0, 0}));
  EXPECT_TRUE(near(50, 10, White));
  EXPECT_TRUE(near(90, 10, Rgb{64, 0, 0}));
  EXPECT_TRUE(log.anyContaining(L"Could not find custom blend mode: 7"));
}

TEST_P(DrawerPixelTest, CustomBlendModesAreAppliedByTheirId) {
  class Counting : public Drawer::CustomBlendMode {
  public:
    void apply() override { ++applied; }
    int applied = 0;
  } first, second;
  LogCapture log;
  drawer->registerCustomBlendMode(9, &first);
  drawer->registerCustomBlendMode(9, &second);  // the first registration of an id wins
  drawer->setBlendMode(9);
  drawer->setBlendMode(9);
  EXPECT_EQ(first.applied, 2);
  EXPECT_EQ(second.applied, 0);
  EXPECT_FALSE(log.anyContaining(L"Could not find custom blend mode"));
}

// What a custom mode sets holds for opaque fills too, until a built-in mode replaces it.
TEST_P(DrawerPixelTest, ACustomBlendModeHoldsForOpaqueFills) {
  class KeepDestination : public Drawer::CustomBlendMode {
  public:
    void apply() override { glBlendFunc(GL_ZERO, GL_ONE); }
  } keep;
  drawer->registerCustomBlendMode(5, &keep);
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(40, 20), RedColour, 1);
  drawer->setBlendMode(5);
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(20, 20), ThreeFloats(0, 1, 0), 1);
  drawer->setBlendMode(0);
  drawer->fillRect(TwoFloats(20, 0), TwoFloats(20, 20), ThreeFloats(0, 0, 1), 1);
  read();
  EXPECT_TRUE(near(10, 10, Red));
  EXPECT_TRUE(near(30, 10, Blue));
}

// A custom mode may switch blending off. The built-in modes set the function alone, so blending
// stays off, opaque fills included, in both drawers.
TEST_P(DrawerPixelTest, BlendingSwitchedOffByACustomModeStaysOff) {
  class NoBlending : public Drawer::CustomBlendMode {
  public:
    void apply() override { glDisable(GL_BLEND); }
  } off;
  drawer->registerCustomBlendMode(6, &off);
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(40, 20), RedColour, 1);
  drawer->setBlendMode(6);
  drawer->setBlendMode(0);
  drawer->fillRect(TwoFloats(60, 0), TwoFloats(20, 20), ThreeFloats(0, 0, 1), 1);  // opaque
  // Unblended, half-transparent green replaces the red beneath it.
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(20, 20), ThreeFloats(0, 1, 0), 0.5f);
  read();
  EXPECT_TRUE(near(10, 10, Rgb{0, 128, 0}));
  EXPECT_TRUE(near(30, 10, Red));
  EXPECT_TRUE(near(70, 10, Blue));
}

// ---- Aspect modes, each in its own window ----

struct AspectCase;
std::ostream& operator<<(std::ostream& out, const AspectCase& c);

struct AspectCase {
  const char* label;
  int windowW, windowH, mode;
  TwoFloats area;                    // expected drawing area after initialise
  std::vector<std::pair<int, int>> white;  // window pixels inside the area
  std::vector<std::pair<int, int>> black;  // window pixels in the bars
};

std::ostream& operator<<(std::ostream& out, const AspectCase& c) { return out << c.label; }

class DrawerAspectTest : public ::testing::TestWithParam<std::tuple<DrawerKind, AspectCase>>,
                         public gltest::GLDrawerFixture {
protected:
  void TearDown() override { close(); }
};

TEST_P(DrawerAspectTest, AreaFillsItsViewport) {
  const AspectCase& c = std::get<1>(GetParam());
  ASSERT_NO_FATAL_FAILURE(open(std::get<0>(GetParam()), c.windowW, c.windowH, 320, 180, c.mode));
  EXPECT_EQ(drawer->getDrawingAreaSize(), c.area);
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), drawer->getDrawingAreaSize(), WhiteColour, 1);
  // A marker in the area's bottom-right corner.
  drawer->fillRect(drawer->getDrawingAreaSize() - TwoFloats(10, 10), TwoFloats(10, 10), RedColour, 1);
  read();
  for (const auto& p : c.white) EXPECT_TRUE(near(p.first, p.second, White)) << c.label;
  for (const auto& p : c.black) EXPECT_TRUE(near(p.first, p.second, Black)) << c.label;
}

const AspectCase AspectCases[] = {
    // 320 x 180 in 320 x 200: bars of 10 above and below.
    {"KeepRatioTaller", 320, 200, AppSettings::KeepRatio, TwoFloats(320, 180),
     {{160, 11}, {160, 180}, {5, 100}}, {{160, 5}, {160, 195}}},
    // 320 x 180 in 400 x 180: bars of 40 left and right.
    {"KeepRatioWider", 400, 180, AppSettings::KeepRatio, TwoFloats(320, 180), {{45, 90}, {340, 90}},
     {{20, 90}, {380, 90}}},
    {"KeepWidth", 320, 200, AppSettings::KeepWidth, TwoFloats(320, 200), {{160, 2}, {160, 185}}, {}},
    {"Stretch", 320, 200, 2, TwoFloats(320, 180), {{160, 2}, {160, 185}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Drawers, DrawerAspectTest,
                         ::testing::Combine(::testing::Values(gltest::immediateDrawer(), gltest::shaderDrawer()),
                                            ::testing::ValuesIn(AspectCases)),
                         [](const ::testing::TestParamInfo<DrawerAspectTest::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).label;
                         });

TEST_P(DrawerPixelTest, ScreenPixelsArePackedBottomRowFirst) {
  close();
  ASSERT_NO_FATAL_FAILURE(open(GetParam(), 323, 181, 323, 181, AppSettings::KeepRatio));
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(322, 0), TwoFloats(1, 1), RedColour, 1);   // top-right pixel
  drawer->fillRect(TwoFloats(0, 180), TwoFloats(1, 1), ThreeFloats(0, 0, 1), 1);  // bottom-left pixel
  read();
  ASSERT_EQ(frame.size(), 323u * 181u * 3u);
  // The bottom-left pixel is the first one read, the top-right the last.
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[2], 255);
  EXPECT_EQ(frame[frame.size() - 3], 255);
  EXPECT_EQ(frame[frame.size() - 1], 0);
  EXPECT_TRUE(near(321, 0, Black));
}

INSTANTIATE_TEST_SUITE_P(Drawers, DrawerPixelTest, ::testing::Values(gltest::immediateDrawer(), gltest::shaderDrawer()),
                         [](const ::testing::TestParamInfo<DrawerKind>& info) { return std::string(info.param.name); });

}  // namespace
