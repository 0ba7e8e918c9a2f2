// Tests of what only the shader drawer does: its set-up messages, support on the context at hand,
// shader programs that fail to build or take parameters, releasing the current shader, and the
// text cache with its expiry and its GL objects.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "Orbwell/drawing/GLESDrawer.h"
#include "support/GLDrawerFixture.h"
#include "support/GLLiveObjects.h"
#include "support/GLTestWindow.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

using gltest::LiveObjects;
using gltest::Rgb;
using gltest::makeImage;
using gltest::setRgba;

const ThreeFloats WhiteColour(1, 1, 1);
const ThreeFloats RedColour(1, 0, 0);
const Rgb Black{0, 0, 0};

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class GLESDrawerTest : public ::testing::Test, public gltest::GLDrawerFixture {
protected:
  void SetUp() override {
    open(gltest::shaderDrawer(), 320, 180, 320, 180, AppSettings::KeepRatio);
    es = dynamic_cast<GLESDrawer*>(drawer.get());
    ASSERT_NE(es, nullptr);
  }
  void TearDown() override { close(); }

  // A 2 x 2 image in one colour.
  void loadPlain(const std::wstring& name, int r, int g, int b) {
    drawer->loadSingleImage(makeImage(2, 2, [=](int, int, unsigned char* p) { setRgba(p, r, g, b, 255); }), 2, 2,
                            name);
  }

  GLESDrawer* es = nullptr;
  gltest::LiveObjectCounter live;
};

// ---- Set-up and support ----

TEST(GLESDrawerInitialiseTest, LogsItsSetUpInOrder) {
  gltest::GLDrawerFixture f;
  LogCapture log;
  f.open(gltest::shaderDrawer(), 320, 200, 320, 180, AppSettings::KeepRatio);
  log.expectInOrder({
      L"GLESDrawer: Window dimensions: 320x200",
      L"GLESDrawer: Drawing area dimensions: 320x180",
      L"GLESDrawer: OSX, Not using GLEW.",
      L"GLESDrawer: OpenGL implementation = ",
      L"GLESDrawer: GL_MAX_TEXTURE_SIZE = ",
      L"GLESDrawer: KeepRatio; setting viewport to: 0x10 : 320x180",
      L"GLESDrawer: Loading default shader.",
      L"GLESDrawer: Loading shader -default-shader-",
      L"GLESDrawer: canSupport(Shaders): 1",
      L"Vertex shader infolog for -default-shader-",
      L"Fragment shader infolog for -default-shader-",
      L"Shader program infolog for -default-shader-",
      L"GLESDrawer: Shader -default-shader- loaded.",
      L"GLESDrawer: Default shader loaded.",
      L"GLESDrawer: fillRect() VAO initialised.",
      L"GLESDrawer: drawSubImage()/drawTiledImage() VAO initialised.",
      L"GLESDrawer: Connected line VAO initialised.",
      L"GLESDrawer: canSupport(FrameBuffer): 1",
      L"GLESDrawer: Frame buffer initialised.",
      L"GLESDrawer: Loading single image: -default-line-",
      L"GLESDrawer: Single image -default-line- loaded.",
  });
  EXPECT_FALSE(log.anyContaining(L"Could not"));
  EXPECT_FALSE(log.anyContaining(L"GL_TEXTURE_WIDTH"));  // the other drawer's proxy-texture message
  EXPECT_EQ(dynamic_cast<GLESDrawer&>(*f.drawer).getCurrentShader(), L"-default-shader-");
  f.close();
}

// A default program that does not build is reported, and the rest of the set-up still happens.
TEST(GLESDrawerInitialiseTest, ABrokenDefaultShaderIsReportedNotUsed) {
  class BrokenDefault : public GLESDrawer {
  public:
    bool loadShader(const std::wstring& vertex, const std::wstring& fragment, const std::wstring& name) override {
      return GLESDrawer::loadShader(name == L"-default-shader-" ? L"#version 120\nvoid main() { oops }" : vertex,
                                    fragment, name);
    }
  };
  gltest::GLDrawerFixture f;
  LogCapture log;
  f.open(gltest::DrawerKind{"BrokenDefault", [] { return boost::shared_ptr<Drawer>(new BrokenDefault()); }, 0, true},
         64, 64, 64, 64, AppSettings::KeepRatio);
  log.expectInOrder({L"GLESDrawer: loadShader(); Could not compile Vertex shader -default-shader-",
                     L"GLESDrawer: Could not load default shader. Will not be able to draw anything :(",
                     L"GLESDrawer: Connected line VAO initialised.", L"GLESDrawer: Frame buffer initialised.",
                     L"GLESDrawer: Single image -default-line- loaded."});
  for (const wchar_t* never : {L"GLESDrawer: Shader -default-shader- loaded.", L"GLESDrawer: Default shader loaded."}) {
    EXPECT_FALSE(log.anyContaining(never)) << narrow(never);
  }
  EXPECT_EQ(dynamic_cast<GLESDrawer&>(*f.drawer).getCurrentShader(), L"");
  f.close();
}

TEST_F(GLESDrawerTest, SupportIsAnsweredSilentlyAndLeavesNoObjectBehind) {
  const LiveObjects before = live.count();
  LogCapture log;
  EXPECT_TRUE(GLESDrawer::isSupported());
  EXPECT_FALSE(GLESDrawer::canBuildProgram(L"#version 120\nvoid main() { oops }", GLESDrawer::defaultFragmentShader));
  EXPECT_TRUE(log.messages.empty()) << narrow(log.messages.front());
  EXPECT_EQ(live.count(), before);
}

// An old context is turned down from its version, whatever pointers Mesa hands out.
TEST(GLESDrawerSupportTest, AnOldContextIsNotSupported) {
  helpertest::ScopedEnv version("MESA_GL_VERSION_OVERRIDE", "1.5");
  std::string error;
  ASSERT_TRUE(gltest::openWindow(64, 64, error)) << error;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).substr(0, 3), "1.5");
  EXPECT_FALSE(GLESDrawer::isSupported());
  gltest::closeWindow();
}

// Before initialise the capabilities are those of the current context, and without one there are none.
TEST(GLESDrawerSupportTest, CapabilitiesAreAnsweredBeforeInitialise) {
  GLESDrawer drawer;
  {
    LogCapture log;
    EXPECT_FALSE(drawer.canSupport(Drawer::Shaders)) << "no context is current yet";
    EXPECT_EQ(1, log.countExactly(L"GLESDrawer: canSupport(Shaders): 0"));
  }
  std::string error;
  ASSERT_TRUE(gltest::openWindow(64, 64, error)) << error;
  LogCapture log;
  EXPECT_TRUE(drawer.canSupport(Drawer::Shaders));
  EXPECT_TRUE(drawer.canSupport(Drawer::FrameBuffer));
  EXPECT_TRUE(drawer.canSupport(Drawer::VertexArrayObjects));
  log.expectInOrder({L"GLESDrawer: canSupport(Shaders): 1", L"GLESDrawer: canSupport(FrameBuffer): 1",
                     L"GLESDrawer: canSupport(VertexArrayObjects): 1"});
  gltest::closeWindow();
}

// Made directly on a context that isSupported() turns down, the drawer sets itself up without the
// entry points the context lacks, calling none of them, with no program current; every operation
// then runs and draws nothing. In a child process, so that Mesa makes the context under the
// overrides.
struct OldContext {
  const char* version;
  const char* extensions;  // MESA_EXTENSION_OVERRIDE, or null
  bool vertexArrayObjects;
};

std::ostream& operator<<(std::ostream& out, const OldContext& c) {
  return out << "GL " << c.version << (c.extensions ? std::string(" ") + c.extensions : std::string());
}

class GLESDrawerOldContextTest : public ::testing::TestWithParam<OldContext> {};

// What went wrong in the child, one line each; empty when all went well.
std::string setUpAndDrawOnOldContext(const OldContext& context) {
  std::string problems;
  auto check = [&problems](bool ok, const std::string& what) {
    if (!ok) problems += what + "\n";
  };
  std::string error;
  if (!gltest::openWindow(320, 180, error)) return "no window: " + error;
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version.compare(0, std::strlen(context.version), context.version) != 0) return "the context is " + version;
  if (GLESDrawer::isSupported()) return "the context is supported";
  gltest::FontHome fonts;

  GLESDrawer drawer;
  check(!drawer.canSupport(Drawer::Shaders), "shaders before initialise");
  check(!drawer.canSupport(Drawer::FrameBuffer), "frame buffers before initialise");
  check(drawer.canSupport(Drawer::VertexArrayObjects) == context.vertexArrayObjects, "vertex arrays before initialise");
  {
    LogCapture log;
    AppSettings settings;
    settings.drawingAreaWidth = 320;
    settings.drawingAreaHeight = 180;
    drawer.initialise(320, 180, settings);
    const std::vector<std::wstring> wrong = log.outOfOrder({
        L"GLESDrawer: Loading default shader.",
        L"GLESDrawer: canSupport(Shaders): 0",
        L"GLESDrawer: System does not support shaders. Shader -default-shader- not loaded.",
        L"GLESDrawer: Could not load default shader. Will not be able to draw anything :(",
        L"GLESDrawer: fillRect() VAO initialised.",
        L"GLESDrawer: drawSubImage()/drawTiledImage() VAO initialised.",
        L"GLESDrawer: Connected line VAO initialised.",
        L"GLESDrawer: canSupport(FrameBuffer): 0",
        L"GLESDrawer: Single image -default-line- loaded.",
    });
    for (const std::wstring& text : wrong) check(false, "missing or out of order: " + narrow(text));
    check(!log.anyContaining(L"Frame buffer initialised."), "a frame buffer was made");
  }
  check(drawer.getCurrentShader().empty(), "a shader is current: " + narrow(drawer.getCurrentShader()));

  const ThreeFloats white(1, 1, 1);
  unsigned char* opaque =
      gltest::makeImage(4, 4, [](int, int, unsigned char* p) { gltest::setRgba(p, 255, 255, 255, 255); });
  drawer.loadSingleImage(opaque, 4, 4, L"White");
  check(drawer.getInternalImageData(L"White") != nullptr, "the image was not loaded");
  drawer.loadFont(L"DejaVuSans-Bold", 24, L"Test");
  check(drawer.getFont(L"Test") != nullptr, "the font was not loaded");
  check(!drawer.loadShader(GLESDrawer::defaultVertexShader, GLESDrawer::defaultFragmentShader, L"Mine"),
        "a shader loaded");
  drawer.useShader(L"");
  drawer.registerShaderParam(L"gain");
  drawer.setShaderParam(L"gain", 1.0f);
  drawer.releaseShader(L"Mine");
  TextLayout layout;
  const std::vector<TwoFloats> points{TwoFloats(10, 10), TwoFloats(100, 20), TwoFloats(200, 90), TwoFloats(300, 170)};
  const std::vector<float> halfWidths(4, 6.0f), alphas(4, 1.0f);
  const std::vector<ThreeFloats> colours(4, white);
  for (int frame = 0; frame < 2; ++frame) {
    drawer.beginDrawing();
    drawer.setBlendMode(frame);
    drawer.fillRect(TwoFloats(0, 0), TwoFloats(320, 180), white, 1);
    drawer.fillGradient(TwoFloats(0, 0), TwoFloats(320, 90), white, white, 1, 0.5f);
    drawer.translate(TwoFloats(5, 5));
    drawer.rotate(0.5f, TwoFloats(10, 10));
    drawer.scale(TwoFloats(2, 2));
    drawer.drawImage(L"White", TwoFloats(10, 10), TwoFloats(8, 8), white, 1);
    drawer.drawRotImage(L"White", TwoFloats(50, 10), 1.0f, TwoFloats(2, 2), TwoFloats(8, 8), white, 1);
    drawer.drawSubImage(L"White", TwoFloats(90, 10), TwoFloats(0, 0), TwoFloats(0.5f, 0.5f), TwoFloats(8, 8), white, 1);
    drawer.drawTiledImage(L"White", TwoFloats(0, 100), TwoFloats(320, 40), TwoFloats(0, 0), TwoFloats(4, 1), white, 1);
    drawer.drawLine(L"", TwoFloats(0, 0), TwoFloats(320, 180), white, 1);
    drawer.drawConnectedLine(L"", points, halfWidths, colours, alphas);
    drawer.drawText(L"Vortane", L"Test", TwoFloats(10, 150), 300, TextLayout::Left, 1, white, 1);
    drawer.drawText(L"Vortane", L"Test", layout, TwoFloats(10, 120), 300, TextLayout::Left, 2, white, 1);
    drawer.setViewport(TwoFloats(0, 0), TwoFloats(160, 90));
    drawer.fillRect(TwoFloats(0, 0), TwoFloats(160, 90), white, 1);
    drawer.resetViewport();
    drawer.startFrameBufferDrawing();
    drawer.fillRect(TwoFloats(0, 0), TwoFloats(32, 32), white, 1);
    drawer.endFrameBufferDrawing();
    drawer.endDrawing();
  }
  std::vector<unsigned char> pixels;
  drawer.getScreenPixels(pixels);
  check(pixels.size() == 320u * 180u * 3u, "the read-back has " + std::to_string(pixels.size()) + " bytes");
  const long lit = std::count_if(pixels.begin(), pixels.end(), [](unsigned char v) { return v != 0; });
  check(lit == 0, std::to_string(lit) + " bytes of the frame are not black");
  drawer.releaseFont(L"Test");
  drawer.releaseImage(L"White");
  check(drawer.getInternalImageData(L"White") == nullptr, "the image was not released");
  gltest::closeWindow();
  return problems;
}

TEST_P(GLESDrawerOldContextTest, SetsUpAndDrawsNothingWithoutCallingWhatIsMissing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const OldContext context = GetParam();
  helpertest::ScopedEnv version("MESA_GL_VERSION_OVERRIDE", context.version);
  helpertest::ScopedEnv extensions("MESA_EXTENSION_OVERRIDE", context.extensions);
  EXPECT_EXIT(
      {
        const std::string problems = setUpAndDrawOnOldContext(context);
        std::fprintf(stderr, "%s", problems.c_str());
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// GL 1.5 lacks the shader functions but offers buffers and "GL_ARB_vertex_array_object"; GL 1.4
// without that extension lacks buffers and vertex arrays as well.
INSTANTIATE_TEST_SUITE_P(, GLESDrawerOldContextTest,
                         ::testing::Values(OldContext{"1.5", nullptr, true},
                                           OldContext{"1.4", "-GL_ARB_vertex_array_object", false}));

// ---- Shader programs ----

const wchar_t* const GainVertex =
    L"#version 120\n"
    L"attribute vec4 obwVertexPosition;\n"
    L"attribute vec2 obwBaseTexCoords;\n"
    L"uniform mat4 obwProjectionMatrix;\n"
    L"uniform mat4 obwModelviewMatrix;\n"
    L"varying vec2 texCoords;\n"
    L"void main() {\n"
    L"  texCoords = obwBaseTexCoords;\n"
    L"  gl_Position = (obwModelviewMatrix * obwVertexPosition) * obwProjectionMatrix;\n"
    L"}\n";
// The default program's colour rule, scaled by "gain".
const wchar_t* const GainFragment =
    L"#version 120\n"
    L"uniform vec4 obwColour;\n"
    L"uniform sampler2D obwBaseTexture;\n"
    L"uniform float obwTextureExists;\n"
    L"uniform float gain;\n"
    L"varying vec2 texCoords;\n"
    L"void main() {\n"
    L"  gl_FragColor = mix(obwColour, obwColour * texture2D(obwBaseTexture, texCoords), obwTextureExists) * gain;\n"
    L"}\n";

TEST_F(GLESDrawerTest, ACustomShaderTakesTheMatricesAndItsParameter) {
  loadPlain(L"Green", 0, 255, 0);
  ASSERT_TRUE(drawer->loadShader(GainVertex, GainFragment, L"Gain"));
  drawer->beginDrawing();
  drawer->drawImage(L"Green", TwoFloats(0, 0), TwoFloats(10, 10), WhiteColour, 1);  // binds its texture
  // The new program has received no matrices and no "obwTextureExists" yet; the draw must still be
  // placed and textured.
  drawer->useShader(L"Gain");
  drawer->registerShaderParam(L"gain");
  drawer->setShaderParam(L"gain", 0.5f);
  drawer->drawImage(L"Green", TwoFloats(100, 100), TwoFloats(10, 10), WhiteColour, 1);
  drawer->setShaderParam(L"gain", 0.25f);
  drawer->drawImage(L"Green", TwoFloats(200, 100), TwoFloats(10, 10), WhiteColour, 1);
  // A name never registered sets nothing, and neither does one the program lacks.
  drawer->setShaderParam(L"never registered", 1.0f);
  drawer->registerShaderParam(L"notInTheProgram");
  drawer->setShaderParam(L"notInTheProgram", 1.0f);
  drawer->drawImage(L"Green", TwoFloats(250, 100), TwoFloats(10, 10), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(5, 5, Rgb{0, 255, 0}));
  EXPECT_TRUE(near(110, 110, Rgb{0, 128, 0}));
  EXPECT_TRUE(near(210, 110, Rgb{0, 64, 0}));
  EXPECT_TRUE(near(260, 110, Rgb{0, 64, 0}));
  EXPECT_TRUE(near(95, 110, Black));
}

// A program whose only uniform is "gain", so "gain" is at location 0, where an unregistered name
// would land if its location were taken as 0. Its fills cover the whole window.
TEST_F(GLESDrawerTest, AnUnregisteredParameterReachesNoUniform) {
  const wchar_t* const vertex =
      L"#version 120\n"
      L"attribute vec4 obwVertexPosition;\n"
      L"void main() { gl_Position = vec4(obwVertexPosition.xy * 2.0 - 1.0, 0, 1); }\n";
  const wchar_t* const fragment =
      L"#version 120\nuniform float gain;\nvoid main() { gl_FragColor = vec4(gain, gain, gain, 1); }\n";
  ASSERT_TRUE(drawer->loadShader(vertex, fragment, L"OnlyGain"));
  drawer->useShader(L"OnlyGain");
  drawer->registerShaderParam(L"gain");
  drawer->setShaderParam(L"gain", 0.5f);
  drawer->setShaderParam(L"unregistered", 1.0f);
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(320, 180), WhiteColour, 1);
  read();
  EXPECT_TRUE(near(160, 90, Rgb{128, 128, 128}));
}

struct BrokenShader {
  const char* label;
  const wchar_t* vertex;
  const wchar_t* fragment;
  std::vector<const wchar_t*> logged;
};

std::ostream& operator<<(std::ostream& out, const BrokenShader& c) { return out << c.label; }

class GLESDrawerBrokenShaderTest : public GLESDrawerTest, public ::testing::WithParamInterface<BrokenShader> {};

TEST_P(GLESDrawerBrokenShaderTest, IsNotLoadedAndLeavesNothingBehind) {
  const BrokenShader& c = GetParam();
  const LiveObjects before = live.count();
  LogCapture log;
  EXPECT_FALSE(drawer->loadShader(c.vertex, c.fragment, L"Broken"));
  for (const wchar_t* message : c.logged) EXPECT_TRUE(log.anyContaining(message)) << narrow(message);
  EXPECT_TRUE(log.anyContaining(L"Vertex shader infolog for Broken"));
  EXPECT_TRUE(log.anyContaining(L"Shader program infolog for Broken"));
  EXPECT_TRUE(log.anyContaining(L"infologLength = "));
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: Shader Broken not loaded."));
  EXPECT_FALSE(log.anyContaining(L"GLESDrawer: Shader Broken loaded."));
  EXPECT_EQ(live.count(), before);
  // Nothing registered: it cannot be made current, and the default program goes on drawing.
  drawer->useShader(L"Broken");
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: Could not find shader Broken to use."));
  EXPECT_EQ(es->getCurrentShader(), L"-default-shader-");
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(10, 10), TwoFloats(20, 20), RedColour, 1);
  read();
  EXPECT_TRUE(near(20, 20, Rgb{255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, GLESDrawerBrokenShaderTest,
    ::testing::Values(
        BrokenShader{"VertexDoesNotCompile", L"#version 120\nvoid main() { oops }", GainFragment,
                     {L"GLESDrawer: loadShader(); Could not compile Vertex shader Broken",
                      L"GLESDrawer: loadShader(); Could not link shader Broken"}},
        BrokenShader{"FragmentDoesNotCompile", GainVertex, L"#version 120\nvoid main() { gl_FragColor = 1; }",
                     {L"GLESDrawer: loadShader(); Could not compile Fragment shader Broken"}},
        // Both compile; the fragment shader reads a varying the vertex shader never writes.
        BrokenShader{"DoesNotLink", GainVertex,
                     L"#version 120\nvarying vec4 nowhere;\nvoid main() { gl_FragColor = nowhere; }",
                     {L"GLESDrawer: loadShader(); Could not link shader Broken"}}),
    [](const ::testing::TestParamInfo<BrokenShader>& info) { return std::string(info.param.label); });

TEST_F(GLESDrawerTest, ReleasingTheCurrentShaderReturnsToTheDefault) {
  LogCapture log;
  loadPlain(L"White", 255, 255, 255);
  ASSERT_TRUE(drawer->loadShader(GainVertex, GainFragment, L"Gain"));
  drawer->useShader(L"Gain");
  drawer->releaseShader(L"Gain");
  EXPECT_EQ(es->getCurrentShader(), L"-default-shader-");
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: Shader Gain released."));
  // The default program itself stays, and so does the empty name.
  drawer->releaseShader(L"-default-shader-");
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: The default shader -default-shader- is not released."));
  drawer->releaseShader(L"");
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: Could not find shader  to release."));
  drawer->releaseShader(L"Gain");
  EXPECT_TRUE(log.anyContaining(L"GLESDrawer: Could not find shader Gain to release."));
  drawer->useShader(L"");
  EXPECT_EQ(es->getCurrentShader(), L"-default-shader-");
  drawer->beginDrawing();
  drawer->drawImage(L"White", TwoFloats(10, 10), TwoFloats(10, 10), RedColour, 1);
  read();
  EXPECT_TRUE(near(15, 15, Rgb{255, 0, 0}));
}

// ---- The text cache ----

class GLESDrawerTextTest : public GLESDrawerTest {
protected:
  void SetUp() override {
    GLESDrawerTest::SetUp();
    ASSERT_TRUE(fonts.ok);
    drawer->loadFont(L"DejaVuSans-Bold", 24, L"Test");
    ASSERT_NE(es->getFont(L"Test"), nullptr);
  }
  // Lit pixels' bounding box in the frame read last: x0, y0, x1, y1 (exclusive); all 0 when none.
  std::vector<int> litBox() const {
    std::vector<int> box = {width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = at(x, y);
        if (std::max(c.r, std::max(c.g, c.b)) <= 40) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
    return box[2] == 0 ? std::vector<int>(4, 0) : box;
  }

  // Draws the text glyph by glyph and then through the layout's cache, each in a frame of its own
  // at size 1; whether the two frames are the same (`frame` then holds the cached one).
  ::testing::AssertionResult cachedEqualsUncached(const std::wstring& text, TextLayout& layout,
                                                  const TwoFloats& position, float alpha) {
    drawer->beginDrawing();
    drawer->drawText(text, L"Test", position, 1000, TextLayout::Left, 1, WhiteColour, alpha);
    read();
    const std::vector<unsigned char> uncached = frame;
    drawer->beginDrawing();
    drawer->drawText(text, L"Test", layout, position, 1000, TextLayout::Left, 1, WhiteColour, alpha);
    read();
    int differing = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) differing += frame[i] != uncached[i] ? 1 : 0;
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << frame.size() << " bytes differ";
  }

  gltest::FontHome fonts;
};

TEST_F(GLESDrawerTextTest, CachedTextEqualsTheGlyphByGlyphText) {
  TextLayout layout;
  EXPECT_TRUE(cachedEqualsUncached(L"Vortane \u00e9 15", layout, TwoFloats(20, 60), 0.75f));
  EXPECT_GT(countLit(0, 0, 320, 180), 300);
  ASSERT_NE(es->getCachedTextLayoutData(&layout), nullptr);
  EXPECT_EQ(es->getCachedTextLayoutCount(), 1u);
}

TEST_F(GLESDrawerTextTest, SizeTwoDrawsTheSameEntryTwiceAsLarge) {
  TextLayout layout;
  drawer->beginDrawing();
  drawer->drawText(L"Vortane", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  const std::vector<int> one = litBox();
  const GLESDrawer::TextLayoutData* entry = es->getCachedTextLayoutData(&layout);
  ASSERT_NE(entry, nullptr);
  const unsigned int vertexArray = entry->vertexArray;
  drawer->beginDrawing();
  drawer->drawText(L"Vortane", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 2, WhiteColour, 1);
  read();
  const std::vector<int> two = litBox();
  ASSERT_GT(one[2] - one[0], 50);
  // Measured from the position, which stays: every distance doubles (within a pixel of filtering).
  for (int i = 0; i < 4; ++i) {
    const int origin = i % 2 == 0 ? 10 : 40;
    EXPECT_NEAR(two[i] - origin, 2 * (one[i] - origin), 2) << "box side " << i;
  }
  EXPECT_EQ(es->getCachedTextLayoutData(&layout)->vertexArray, vertexArray);  // not laid out again
}

TEST_F(GLESDrawerTextTest, ALayoutExpiresAfter1800FramesUnseenAndNotBefore) {
  const LiveObjects before = live.count();
  TextLayout layout;
  drawer->beginDrawing();
  drawer->drawText(L"Vortane", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  const std::vector<unsigned char> first = frame;
  drawer->endDrawing();  // the end of frame 1, in which it was drawn
  for (int frameEnd = 2; frameEnd <= 1800; ++frameEnd) {
    drawer->beginDrawing();
    drawer->endDrawing();
  }
  ASSERT_NE(es->getCachedTextLayoutData(&layout), nullptr);
  EXPECT_EQ(es->getCachedTextLayoutData(&layout)->idleFrames, 1800);
  drawer->beginDrawing();
  drawer->endDrawing();  // frame end 1801
  EXPECT_EQ(es->getCachedTextLayoutData(&layout), nullptr);
  EXPECT_EQ(es->getCachedTextLayoutCount(), 0u);
  EXPECT_EQ(live.count(), before);  // its vertex array and buffer went with it
  // The layout keeps its glyphs: drawn again, it is cached again and looks the same.
  drawer->beginDrawing();
  drawer->drawText(L"not consulted", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 1, WhiteColour,
                   1);
  read();
  EXPECT_NE(es->getCachedTextLayoutData(&layout), nullptr);
  EXPECT_TRUE(frame == first);
}

// A released font takes its textures along, and with them the cache entries drawn from them: a
// layout drawn again once the font is back is rebuilt on the new textures.
TEST_F(GLESDrawerTextTest, ACachedLayoutOutlivesItsFontBeingReleasedAndReloaded) {
  TextLayout layout;
  drawer->beginDrawing();
  drawer->drawText(L"Vortane", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 1, WhiteColour, 1);
  read();
  ASSERT_GT(countLit(0, 0, 320, 180), 300);
  const std::vector<unsigned char> first = frame;
  const LiveObjects before = live.count();
  drawer->releaseFont(L"Test");
  EXPECT_EQ(es->getCachedTextLayoutData(&layout), nullptr);
  drawer->loadFont(L"DejaVuSans-Bold", 24, L"Test");
  drawer->beginDrawing();
  drawer->drawText(L"not consulted", L"Test", layout, TwoFloats(10, 40), 1000, TextLayout::Left, 1, WhiteColour,
                   1);
  read();
  EXPECT_TRUE(frame == first);
  EXPECT_EQ(live.count(), before);
}

TEST_F(GLESDrawerTextTest, GlyphsOnTwoTexturesDrawAsTwoGroups) {
  // Cyrillic and Greek letters, a few hundred of them, fill the first atlas texture.
  std::wstring many;
  for (wchar_t c = 0x0400; c < 0x0700; ++c) many += c;
  drawer->drawText(many, L"Test", TwoFloats(0, 40), 320, TextLayout::Left, 1, WhiteColour, 1);
  const GLESDrawer::FontInternal* font = es->getFont(L"Test");
  ASSERT_GE(font->textures.size(), 2u);
  const wchar_t late = many.back();  // on the newest texture
  ASSERT_EQ(es->getTexture(std::wstring(L"Test") + late), font->currentTexture);

  TextLayout layout;
  EXPECT_TRUE(cachedEqualsUncached(std::wstring(1, late) + L"A" + late, layout, TwoFloats(20, 100), 1));
  EXPECT_GT(countLit(0, 60, 320, 110), 100);

  const GLESDrawer::TextLayoutData* entry = es->getCachedTextLayoutData(&layout);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->groups.size(), 2u);
  // Ascending texture names: "A" on the first texture, then both later letters, six vertices each.
  EXPECT_EQ(entry->groups[0].texture, es->getTexture(L"TestA"));
  EXPECT_LT(entry->groups[0].texture, entry->groups[1].texture);
  EXPECT_EQ(entry->groups[0].first, 0);
  EXPECT_EQ(entry->groups[0].count, 6);
  EXPECT_EQ(entry->groups[1].first, 6);
  EXPECT_EQ(entry->groups[1].count, 12);
}

TEST_F(GLESDrawerTextTest, LiveObjectsStayTheSameOverTenThousandFrames) {
  TextLayout title, score, empty;
  auto drawFrame = [&](int i) {
    drawer->beginDrawing();
    // The same text from its cache, a text that changes every frame (its entry replaced), an empty
    // text (laid out and rebuilt at every draw), and text drawn glyph by glyph.
    drawer->drawText(L"Vortane \u00e9", L"Test", title, TwoFloats(10, 40), 1000, TextLayout::Left, 1,
                     WhiteColour, 1);
    score.clear();
    drawer->drawText(std::to_wstring(i), L"Test", score, TwoFloats(10, 80), 1000, TextLayout::Left, 1,
                     WhiteColour, 1);
    drawer->drawText(L"", L"Test", empty, TwoFloats(10, 120), 1000, TextLayout::Left, 1, WhiteColour, 1);
    drawer->drawText(std::to_wstring(7 * i), L"Test", TwoFloats(10, 160), 1000, TextLayout::Left, 1, WhiteColour,
                     1);
    drawer->endDrawing();
  };
  drawFrame(0);
  const LiveObjects before = live.count();
  for (int i = 1; i <= 10000; ++i) drawFrame(i);
  EXPECT_EQ(live.count(), before);
  EXPECT_EQ(es->getCachedTextLayoutCount(), 3u);
  read();
  EXPECT_GT(countLit(10, 60, 120, 82), 50);  // "10000" drawn last
}

}  // namespace
