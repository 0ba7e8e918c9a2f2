// Tests of what only the immediate-mode drawer does: its shader path with
// release of the current shader, and missing glyphs that need a second atlas texture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cwchar>
#include <fstream>
#include <string>

#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "support/GLDrawerFixture.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

using gltest::makeImage;
using gltest::setRgba;

const ThreeFloats WhiteColour(1, 1, 1);

class GLImmediateDrawerTest : public ::testing::Test, public gltest::GLDrawerFixture {
protected:
  void SetUp() override {
    open(gltest::immediateDrawer(), 320, 180, 320, 180, AppSettings::KeepRatio);
    immediate = dynamic_cast<GLImmediateDrawer*>(drawer.get());
  }
  void TearDown() override { close(); }
  GLImmediateDrawer* immediate = nullptr;
};

const wchar_t* const Vertex =
    L"#version 120\n"
    L"void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_FrontColor = gl_Color; gl_Position = ftransform(); }\n";
const wchar_t* const Fragment =
    L"#version 120\n"
    L"uniform sampler2D base;\n"
    L"uniform float gain;\n"
    L"void main() { gl_FragColor = texture2D(base, gl_TexCoord[0].st) * gl_Color * gain; }\n";

TEST_F(GLImmediateDrawerTest, ShaderParametersAndReleasingTheCurrentShader) {
  LogCapture log;
  drawer->loadSingleImage(makeImage(2, 2, [](int, int, unsigned char* p) { setRgba(p, 255, 255, 255, 255); }), 2, 2,
                          L"White");
  ASSERT_TRUE(drawer->loadShader(Vertex, Fragment, L"Gain"));
  EXPECT_FALSE(log.anyContaining(L"Could not compile"));
  EXPECT_FALSE(log.anyContaining(L"Could not link"));
  drawer->useShader(L"Gain");
  drawer->registerShaderParam(L"gain");
  drawer->setShaderParam(L"gain", 0.5f);
  drawer->useShader(L"never loaded");  // refused: Gain stays current
  drawer->beginDrawing();
  drawer->drawImage(L"White", TwoFloats(10, 10), TwoFloats(10, 10), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(20, 20, gltest::Rgb{128, 128, 128}));

  // Releasing the current shader returns to the fixed-function path.
  drawer->releaseShader(L"Gain");
  drawer->setShaderParam(L"gain", 0.25f);  // no shader holds it now: nothing happens
  drawer->beginDrawing();
  drawer->drawImage(L"White", TwoFloats(10, 10), TwoFloats(10, 10), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(20, 20, gltest::Rgb{255, 255, 255}));
  drawer->releaseShader(L"Gain");
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Could not find shader Gain to release."));
}

TEST_F(GLImmediateDrawerTest, BrokenShaderSourcesAreLoggedAndStillRegistered) {
  LogCapture log;
  EXPECT_TRUE(drawer->loadShader(L"#version 120\nthis is not glsl", Fragment, L"Broken"));
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: loadShader(); Could not compile Vertex shader Broken"));
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: loadShader(); Could not link shader Broken"));
  EXPECT_TRUE(log.anyContaining(L"infologLength = "));
}

TEST_F(GLImmediateDrawerTest, MissingGlyphsGoIntoTheAtlasThenIntoANewTexture) {
  gltest::FontHome fonts;
  ASSERT_TRUE(fonts.ok);
  LogCapture log;
  drawer->loadFont(L"DejaVuSans-Bold", 12, L"Small");
  const GLImmediateDrawer::FontInternal* font = immediate->getFont(L"Small");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->textures.size(), 1u);
  const unsigned int first = font->currentTexture;
  EXPECT_EQ(immediate->getTexture(L"SmallA"), first);
  // The atlas pixels went to the drawer: the atlas keeps no pointer to them.
  EXPECT_EQ(font->atlas->imageData, nullptr);

  drawer->beginDrawing();
  drawer->drawText(L"\u00e9", L"Small", TwoFloats(10, 20), 1000, TextLayout::Left, 1, WhiteColour, 1);
  EXPECT_EQ(font->currentTexture, first);
  EXPECT_EQ(immediate->getTexture(L"Small\u00e9"), first);
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Inserting glyph into existing atlas."));

  // Cyrillic and Greek letters, a few hundred of them, fill the atlas.
  std::wstring many;
  for (wchar_t c = 0x0400; c < 0x0700; ++c) many += c;
  drawer->drawText(many, L"Small", TwoFloats(0, 40), 320, TextLayout::Left, 1, WhiteColour, 1);
  ASSERT_GE(font->textures.size(), 2u);
  EXPECT_NE(font->currentTexture, first);
  EXPECT_EQ(font->textures.back(), font->currentTexture);
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Need new atlas to accommodate missing glyph."));
  // The last letter lies on the new texture and draws.
  const std::wstring last = std::wstring(L"Small") + many.back();
  ASSERT_NE(drawer->getInternalImageData(last), nullptr);
  EXPECT_EQ(immediate->getTexture(last), font->currentTexture);

  drawer->beginDrawing();
  drawer->drawText(std::wstring(1, many.back()), L"Small", TwoFloats(100, 100), 1000, TextLayout::Left, 2,
                   WhiteColour, 1);
  read();
  EXPECT_GT(countLit(90, 60, 140, 110), 10);

  // Releasing the font takes the glyph images of both textures with it.
  drawer->releaseFont(L"Small");
  EXPECT_EQ(drawer->getInternalImageData(L"SmallA"), nullptr);
  EXPECT_EQ(drawer->getInternalImageData(last), nullptr);
  EXPECT_EQ(immediate->getFont(L"Small"), nullptr);
}

TEST_F(GLImmediateDrawerTest, FontsThatCannotBeFoundOrReadRegisterNothing) {
  helpertest::TempDir home;
  helpertest::ScopedEnv env("HOME", home.path);
  mkdir(home.sub(".fonts").c_str(), 0700);
  // A file with a font's name that holds no font.
  std::ofstream(home.sub(".fonts/NotAFont.ttf").c_str()) << "not a font";
  LogCapture log;
  drawer->loadFont(L"NoSuchFaceAnywhere", 20, L"Missing");
  drawer->loadFont(L"NotAFont", 20, L"Broken");
  EXPECT_EQ(immediate->getFont(L"Missing"), nullptr);
  EXPECT_EQ(immediate->getFont(L"Broken"), nullptr);
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Font file  doesn't exist."));
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Could not load font file: "));
  drawer->releaseFont(L"Missing");
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: Could not find font Missing to release."));
}

}  // namespace

namespace {

// The set-up messages in their order; a letterboxed window also names its viewport.
TEST(GLImmediateDrawerInitialiseTest, LogsItsSetUpInOrder) {
  gltest::GLDrawerFixture f;
  LogCapture log;
  f.open(gltest::immediateDrawer(), 320, 200, 320, 180, AppSettings::KeepRatio);
  log.expectInOrder({
      L"GLImmediateDrawer: Window dimensions: 320x200",
      L"GLImmediateDrawer: Drawing area dimensions: 320x180",
      L"GLImmediateDrawer: OSX, Not using GLEW.",
      L"GLImmediateDrawer: OpenGL implementation = ",
      L"GLImmediateDrawer: GL_MAX_TEXTURE_SIZE = ",
      L"GLImmediateDrawer: GL_TEXTURE_WIDTH = ",
      L"GLImmediateDrawer: KeepRatio; setting viewport to: 0x10 : 320x180",
      L"GLImmediateDrawer: Frame buffer initialised.",
      L"GLImmediateDrawer: Loading single image: -default-line-",
      L"GLImmediateDrawer: Single image -default-line- loaded.",
  });
  f.close();
}

// Support follows the version the context reports, not the pointers Mesa hands out for any name.
TEST(GLImmediateDrawerVersionTest, AnOldContextReportsNoShaders) {
  helpertest::ScopedEnv version("MESA_GL_VERSION_OVERRIDE", "1.5");
  gltest::GLDrawerFixture f;
  f.open(gltest::immediateDrawer(), 64, 64, 64, 64, AppSettings::KeepRatio);
  LogCapture log;
  EXPECT_FALSE(f.drawer->canSupport(Drawer::Shaders));
  EXPECT_FALSE(f.drawer->loadShader(Vertex, Fragment, L"Old"));
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: canSupport(Shaders): 0"));
  EXPECT_TRUE(log.anyContaining(L"GLImmediateDrawer: System does not support shaders. Shader Old not loaded."));
  // Fixed-function drawing goes on.
  f.drawer->beginDrawing();
  f.drawer->fillRect(TwoFloats(0, 0), TwoFloats(64, 64), ThreeFloats(0, 1, 0), 1);
  f.read();
  EXPECT_TRUE(f.near(32, 32, gltest::Rgb{0, 255, 0}));
  f.close();
}

}  // namespace
