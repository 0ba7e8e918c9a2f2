// Tests of the game's settings hooks: start-up settings, the start state, default key mappings against
// a "keyconfig.txt", the loading colours and the sounder and global-data factories (the drawer
// choice needs an OpenGL context: GameDrawerChoiceTest).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Orbwell/AppSettings.h"
#include "Orbwell/GlobalData.h"
#include "Orbwell/KeyManager.h"
#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "src/GamePlayState.h"
#include "support/HelperTestSupport.h"
#include "support/FakeApplication.h"

namespace {

// A fresh settings folder for every test, so that KeyManager sees (or does not see) our keyconfig.txt.
class GameSettingsTest : public testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on with an empty folder
  // name, which would turn the shell commands' paths into "/Vortane" at the file system's root.
  void SetUp() override { ASSERT_FALSE(dir.path.empty()); }
  void writeKeyConfig(const std::string& text) {
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "/Vortane'").c_str()), 0);
    std::ofstream out(folder + "/Vortane/keyconfig.txt", std::ios::binary);
    // The text is preceded by the three bytes of a UTF-8 byte order mark, so the first line's
    // action is found only if the reader skips the mark.
    out << "\xEF\xBB\xBF" << text;
  }
  // A key without a mapping is expected to give an empty list, which is what the V{} entries of
  // the key cases compare with.
  std::vector<std::wstring> actionsOf(const KeyManager& keys, const std::wstring& key) {
    std::vector<std::wstring> actions;
    keys.getActions(key, actions);
    return actions;
  }

  // Must stay declared before folder and config, whose initialisers read dir.path. Destruction
  // runs the other way, so the environment variable is restored before the folder is removed.
  helpertest::TempDir dir;
  const std::string& folder = dir.path;
  helpertest::ScopedEnv config{"XDG_CONFIG_HOME", dir.path};
};

TEST_F(GameSettingsTest, InitialiseSetsTheAreaTheStartStateAndTheLoadingColours) {
  FakeApplication app;
  KeyManager keys;
  AppSettings settings;
  // The braces matter: with round brackets this line would declare a function instead of an
  // object.
  CmdLineParams params{std::vector<std::wstring>()};
  std::wstring text;
  settings.initialise(params, &app, keys, text);
  EXPECT_EQ(settings.aspectMode, 1);
  EXPECT_EQ(settings.drawingAreaWidth, 1280);
  EXPECT_EQ(settings.drawingAreaHeight, 720);
  // Fatal, because the lines below index the first registration.
  ASSERT_EQ(app.registrations.size(), 1u);
  EXPECT_EQ(app.registrations[0].name, L"GamePlayState");
  // Compares addresses, so it must be that very creator object and not an equal one.
  EXPECT_EQ(app.registrations[0].creator, &GamePlayState::creator);
  EXPECT_TRUE(app.registrations[0].isStartState);
  const ThreeFloats red(1, 0, 0), white(1, 1, 1);
  EXPECT_EQ(settings.loadingColours[0], red);
  EXPECT_EQ(settings.loadingColours[1], white);
  EXPECT_EQ(settings.loadingColours[2], white);
  EXPECT_EQ(settings.loadingColours[3], red);
  EXPECT_EQ(AppSettings::applicationName, L"Vortane");
  EXPECT_EQ(AppSettings::applicationVersion, L"1.00");
}

struct KeyCase {
  const char* name;
  const char* keyconfig;  // nullptr: no file
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> expected;  // key -> actions
  // The total over all keys. It catches mappings that expected does not list: the second case
  // names five keys, yet an extra default would still raise its 7.
  size_t mappings;
};

TEST_F(GameSettingsTest, DefaultKeysRespectKeyconfig) {
  using V = std::vector<std::wstring>;
  // Without a file, the four directions have two keys each, Action two, Escape and DrawBars one: 8
  // + 2 + 1 + 1 = 12. In the last case the file's five lines stay and each of the two absent
  // actions gains one key, 5 + 2 = 7.
  const std::vector<KeyCase> cases = {
      {"no file: all twelve",
       nullptr,
       {{L"CursorUp", V{L"P1Up"}}, {L"w", V{L"P1Up"}}, {L"CursorLeft", V{L"P1Left"}}, {L"a", V{L"P1Left"}},
        {L"CursorRight", V{L"P1Right"}}, {L"d", V{L"P1Right"}}, {L"CursorDown", V{L"P1Down"}},
        {L"s", V{L"P1Down"}}, {L"Escape", V{L"Escape"}}, {L"Space", V{L"Action"}}, {L"z", V{L"Action"}},
        {L"b", V{L"DrawBars"}}},
       12},
      {"file maps Action: its key only",
       "Action Return\nEscape Escape\nP1Up w\nP1Down s\nP1Left a\nP1Right d\nDrawBars b\n",
       {{L"Return", V{L"Action"}}, {L"Space", V{}}, {L"z", V{}}, {L"CursorUp", V{}}, {L"w", V{L"P1Up"}}},
       7},
      {"file lacks DrawBars and P1Up: first default key only",
       "Action Space\nEscape Escape\nP1Down s\nP1Left a\nP1Right d\n",
       {{L"b", V{L"DrawBars"}}, {L"CursorUp", V{L"P1Up"}}, {L"w", V{}}, {L"z", V{}}, {L"CursorLeft", V{}}},
       7},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so an earlier case's file would otherwise still be there for a
    // case that wants none.
    std::system(("rm -rf '" + folder + "/Vortane'").c_str());
    if (c.keyconfig) writeKeyConfig(c.keyconfig);
    FakeApplication app;
    AppSettings settings;
    CmdLineParams params{std::vector<std::wstring>()};
    std::wstring text;
    {
      // Constructed only after the file is in place, and asked about it before initialise adds the
      // defaults.
      KeyManager keys;
      EXPECT_EQ(keys.hadNoConfigFile(), c.keyconfig == nullptr);
      settings.initialise(params, &app, keys, text);
      for (const auto& e : c.expected) EXPECT_EQ(actionsOf(keys, e.first), e.second) << std::string(e.first.begin(), e.first.end());
      EXPECT_EQ(keys.getMappings().size(), c.mappings);
    }
  }
}

TEST_F(GameSettingsTest, SounderAndGlobalData) {
  AppSettings settings;
  boost::shared_ptr<Sounder> sounder = settings.getSounder();
  // The cast gives an empty pointer for a null sounder as well as for one of another type, so both
  // fail here.
  EXPECT_TRUE(boost::dynamic_pointer_cast<GenericFileSounder>(sounder));
  boost::shared_ptr<GlobalData> data = settings.getGlobalData();
  EXPECT_TRUE(data);
  // The first object is still held by data, so the second cannot reuse its address.
  EXPECT_NE(data, settings.getGlobalData());  // a new one each call
}

}  // namespace
