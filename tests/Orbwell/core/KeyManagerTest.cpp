// "keyconfig.txt": reading, the only-if-unmapped rule for defaults, and the first-run file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orbwell/KeyManager.h"
#include "Orbwell/helper/FilePath.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

using helpertest::ScopedEnv;
using helpertest::TempDir;

const std::string Bom = "\xEF\xBB\xBF";
// What a first run with the game's defaults writes: the mappings in ascending key-name order.
const std::string FirstRunFile = Bom +
                                  "P1Down CursorDown\n"
                                  "P1Left CursorLeft\n"
                                  "P1Right CursorRight\n"
                                  "P1Up CursorUp\n"
                                  "Escape Escape\n"
                                  "Action Space\n"
                                  "P1Left a\n"
                                  "DrawBars b\n"
                                  "P1Right d\n"
                                  "P1Down s\n"
                                  "P1Up w\n"
                                  "Action z\n";

// The game's twelve default mappings, in the order it adds them.
void addGameDefaults(KeyManager& keys) {
  const wchar_t* const defaults[12][2] = {
      {L"P1Up", L"CursorUp"},       {L"P1Up", L"w"},    {L"P1Left", L"CursorLeft"}, {L"P1Left", L"a"},
      {L"P1Right", L"CursorRight"}, {L"P1Right", L"d"}, {L"P1Down", L"CursorDown"}, {L"P1Down", L"s"},
      {L"Escape", L"Escape"},       {L"Action", L"Space"}, {L"Action", L"z"},       {L"DrawBars", L"b"},
  };
  for (const auto& entry : defaults) keys.addMapping(entry[0], entry[1], true);
}

// The settings folder lives in a fresh temporary folder for each test.
class KeyManagerTest : public ::testing::Test {
protected:
  std::string folder() const { return dir.sub("VortaneTest"); }
  std::string file() const { return dir.sub("VortaneTest/keyconfig.txt"); }
  void writeFile(const std::string& bytes) {
    mkdir(folder().c_str(), 0700);
    ASSERT_TRUE(helpertest::writeBytes(file(), bytes));
  }
  std::vector<std::wstring> actionsOf(const KeyManager& keys, const std::wstring& key) const {
    std::vector<std::wstring> actions;
    keys.getActions(key, actions);
    return actions;
  }
  std::vector<std::wstring> keysOf(const KeyManager& keys, const std::wstring& action) const {
    std::vector<std::wstring> result;
    for (const auto& entry : keys.getMappings()) {
      if (entry.second == action) result.push_back(entry.first);
    }
    return result;
  }

  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path};
  ScopedEnv home{"HOME", dir.path};
};

TEST_F(KeyManagerTest, FirstRunWritesTheDefaultsInKeyNameOrder) {
  {
    KeyManager keys;
    EXPECT_TRUE(keys.hadNoConfigFile());
    addGameDefaults(keys);
    EXPECT_EQ(actionsOf(keys, L"w"), std::vector<std::wstring>({L"P1Up"}));
    EXPECT_EQ(actionsOf(keys, L"CursorUp"), std::vector<std::wstring>({L"P1Up"}));
    EXPECT_FALSE(helpertest::pathExists(file()));  // written at exit only
  }
  EXPECT_EQ(helpertest::readBytes(file()), FirstRunFile);
  // The next run reads what the first one wrote, and adds nothing of the defaults twice.
  KeyManager again;
  EXPECT_FALSE(again.hadNoConfigFile());
  addGameDefaults(again);
  EXPECT_EQ(again.getMappings().size(), 12u);
}

TEST_F(KeyManagerTest, DefaultsFillOnlyTheActionsTheFileLeftUnmapped) {
  const std::string original = "P1Up i\n";
  writeFile(original);
  {
    KeyManager keys;
    EXPECT_FALSE(keys.hadNoConfigFile());
    addGameDefaults(keys);
    EXPECT_EQ(keysOf(keys, L"P1Up"), std::vector<std::wstring>({L"i"}));
    EXPECT_EQ(keysOf(keys, L"P1Left"), std::vector<std::wstring>({L"CursorLeft"}));  // not "a"
    EXPECT_EQ(keysOf(keys, L"Action"), std::vector<std::wstring>({L"Space"}));       // not "z"
    EXPECT_EQ(keysOf(keys, L"DrawBars"), std::vector<std::wstring>({L"b"}));
    EXPECT_EQ(keys.getMappings().size(), 7u);
    // Without the rule the mapping is added whatever is there.
    keys.addMapping(L"P1Up", L"k", false);
    EXPECT_EQ(keysOf(keys, L"P1Up"), std::vector<std::wstring>({L"i", L"k"}));
  }
  EXPECT_EQ(helpertest::readBytes(file()), original);  // an existing file is never rewritten
}

TEST_F(KeyManagerTest, LinesSplitAtTheFirstBlankAndNothingIsTrimmed) {
  writeFile(Bom +
            "Action  Space\n"     // key name " Space"
            "Escape\n"            // no blank: both parts the whole line
            "\n"                  // empty action for the empty key name
            "Fire x\r\n"          // the carriage return stays in the key name
            "Jump k\n"
            "Duck k\n"            // same key twice: both actions, in file order
            "Say hello world\n"   // further blanks belong to the key name
            "Lost l");            // no line feed: ignored
  KeyManager keys;
  EXPECT_EQ(actionsOf(keys, L" Space"), std::vector<std::wstring>({L"Action"}));
  EXPECT_TRUE(actionsOf(keys, L"Space").empty());
  EXPECT_EQ(actionsOf(keys, L"Escape"), std::vector<std::wstring>({L"Escape"}));
  EXPECT_EQ(actionsOf(keys, L""), std::vector<std::wstring>({L""}));
  EXPECT_EQ(actionsOf(keys, L"x\r"), std::vector<std::wstring>({L"Fire"}));
  EXPECT_EQ(actionsOf(keys, L"k"), std::vector<std::wstring>({L"Jump", L"Duck"}));
  EXPECT_EQ(actionsOf(keys, L"hello world"), std::vector<std::wstring>({L"Say"}));
  EXPECT_TRUE(actionsOf(keys, L"l").empty());
  EXPECT_EQ(keys.getMappings().size(), 7u);
}

TEST_F(KeyManagerTest, FileWithoutByteOrderMarkReadsTheSame) {
  writeFile("P1Up i\nAction j\n");
  KeyManager keys;
  EXPECT_EQ(actionsOf(keys, L"i"), std::vector<std::wstring>({L"P1Up"}));
  EXPECT_EQ(actionsOf(keys, L"j"), std::vector<std::wstring>({L"Action"}));
}

TEST_F(KeyManagerTest, EmptyOrTinyFileCountsAsPresent) {
  for (const std::string& bytes : {std::string(), std::string("a\n")}) {
    writeFile(bytes);
    {
      KeyManager keys;
      EXPECT_FALSE(keys.hadNoConfigFile());
      addGameDefaults(keys);
      EXPECT_EQ(keys.getMappings().size(), 7u);  // each of the seven actions its first default only
      EXPECT_EQ(keysOf(keys, L"P1Up"), std::vector<std::wstring>({L"CursorUp"}));
    }
    EXPECT_EQ(helpertest::readBytes(file()), bytes);
  }
}

TEST_F(KeyManagerTest, GetActionsClearsTheVectorFirst) {
  KeyManager keys;
  keys.addMapping(L"Fire", L"f", true);
  std::vector<std::wstring> actions = {L"stale", L"entries"};
  keys.getActions(L"f", actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"Fire"}));
  keys.getActions(L"unmapped", actions);
  EXPECT_TRUE(actions.empty());
}

TEST_F(KeyManagerTest, NoMappingsNoFile) {
  {
    KeyManager keys;
    EXPECT_TRUE(keys.hadNoConfigFile());
  }
  EXPECT_FALSE(helpertest::pathExists(file()));
}

TEST_F(KeyManagerTest, AWriteCutShortLeavesNoFileAndTheNextRunWritesItWhole) {
  LogCapture log;
  {
    helpertest::ScopedFileSizeLimit limit(40);  // every write past 40 of the file's 150 bytes fails
    ASSERT_TRUE(limit.active());
    KeyManager keys;  // destroyed, and so written, while the limit holds
    addGameDefaults(keys);
  }
  EXPECT_TRUE(log.anyStartingWith(L"KeyManager: Could not write " + dir.wsub("VortaneTest/keyconfig.txt")));
  EXPECT_FALSE(helpertest::pathExists(file()));
  EXPECT_EQ(FilePath(dir.wsub("VortaneTest")).getNumChildren(), 0);  // no temporary file left either
  {
    KeyManager again;
    EXPECT_TRUE(again.hadNoConfigFile());
    addGameDefaults(again);
  }
  EXPECT_EQ(helpertest::readBytes(file()), FirstRunFile);
}

TEST_F(KeyManagerTest, UnwritableFolderLeavesTheNextRunAFirstRun) {
  // A file where the application's folder should be: the folder cannot be made.
  ASSERT_TRUE(helpertest::writeBytes(folder(), "not a folder"));
  {
    KeyManager keys;
    addGameDefaults(keys);
  }
  EXPECT_EQ(helpertest::readBytes(folder()), "not a folder");
  KeyManager again;
  EXPECT_TRUE(again.hadNoConfigFile());
}

}  // namespace
