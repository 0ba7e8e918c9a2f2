// The game's drawer choice on a real OpenGL context: the shader drawer for every name but exactly
// "GLImmediateDrawer", and the immediate-mode drawer with the fallback message where the context
// cannot run the shader drawer (an old GL version reported by Mesa).
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "Orbwell/AppSettings.h"
#include "Orbwell/drawing/GLESDrawer.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "support/GLTestWindow.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

const wchar_t* const Fallback = L"GLESDrawer not supported. Falling back to GLImmediateDrawer";

struct Choice {
  const wchar_t* name;
  bool immediate;  // the fixed-function drawer is made
};

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Asks for each name's drawer and checks its class. The one message allowed is the fallback's: on a
// context without shader support (`fallback`), for every name but the immediate drawer's own.
void expectChoices(const std::vector<Choice>& choices, bool fallback) {
  AppSettings settings;
  for (const Choice& c : choices) {
    SCOPED_TRACE("name \"" + narrow(c.name) + "\"");
    LogCapture log;
    const boost::shared_ptr<Drawer> drawer = settings.getDrawer(c.name);
    const bool immediate = bool(boost::dynamic_pointer_cast<GLImmediateDrawer>(drawer));
    const bool shader = bool(boost::dynamic_pointer_cast<GLESDrawer>(drawer));
    EXPECT_EQ(immediate, c.immediate);
    EXPECT_EQ(shader, !c.immediate);
    const bool askedForImmediate = std::wstring(c.name) == L"GLImmediateDrawer";
    const std::vector<std::wstring> expected =
        fallback && !askedForImmediate ? std::vector<std::wstring>{Fallback} : std::vector<std::wstring>{};
    EXPECT_EQ(log.messages, expected);
  }
}

TEST(GameDrawerChoice, TheShaderDrawerForEveryNameButExactlyTheImmediateDrawers) {
  std::string error;
  ASSERT_TRUE(gltest::openWindow(64, 64, error)) << error;
  ASSERT_TRUE(GLESDrawer::isSupported()) << "this context should run the shader drawer";
  expectChoices({{L"", false},  // what the application passes when no drawer is given
                 {L"GLImmediateDrawer", true},
                 {L"glimmediatedrawer", false},
                 {L"GLImmediateDrawer ", false},
                 {L" GLImmediateDrawer", false},
                 {L"GLESDrawer", false},
                 {L"SoftwareDrawer", false}},
                false);
  gltest::closeWindow();
}

// Mesa reports the version it is told to for contexts made afterwards; 1.5 has no shaders.
TEST(GameDrawerChoice, AnOldContextFallsBackToTheImmediateDrawerWhichDraws) {
  helpertest::ScopedEnv version("MESA_GL_VERSION_OVERRIDE", "1.5");
  std::string error;
  ASSERT_TRUE(gltest::openWindow(64, 64, error)) << error;
  ASSERT_FALSE(GLESDrawer::isSupported()) << "MESA_GL_VERSION_OVERRIDE=1.5 was not applied";
  expectChoices({{L"", true}, {L"GLESDrawer", true}, {L"glimmediatedrawer", true}, {L"GLImmediateDrawer", true}},
                true);

  // The drawer it falls back to draws on that context.
  AppSettings settings;
  settings.drawingAreaWidth = 64;
  settings.drawingAreaHeight = 64;
  boost::shared_ptr<Drawer> drawer = settings.getDrawer(L"");
  drawer->initialise(64, 64, settings);
  drawer->beginDrawing();
  drawer->fillRect(TwoFloats(0, 0), TwoFloats(64, 64), ThreeFloats(0, 1, 0), 1.0f);
  std::vector<unsigned char> rgb;
  drawer->getScreenPixels(rgb);
  ASSERT_EQ(rgb.size(), size_t(64) * 64 * 3);
  const size_t middle = (size_t(32) * 64 + 32) * 3;
  EXPECT_EQ(int(rgb[middle]), 0);
  EXPECT_EQ(int(rgb[middle + 1]), 255);
  EXPECT_EQ(int(rgb[middle + 2]), 0);
  drawer.reset();
  gltest::closeWindow();
}

}  // namespace
