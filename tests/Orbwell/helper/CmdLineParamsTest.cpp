// Tests of CmdLineParams and ConfigFile: matching, replay from "config.txt", the usage text, the file.
#include <gtest/gtest.h>

#include <iostream>
#include <utility>

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/helper/ConfigFile.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

using helpertest::readBytes;
using helpertest::ScopedEnv;
using helpertest::TempDir;
using helpertest::writeBytes;

namespace {

// Name and value pairs in the order of receipt. Comparing two of these checks the order of the
// calls as well as their contents.
typedef std::vector<std::pair<std::wstring, std::wstring>> Calls;

class Recorder : public CmdLineCallback {
public:
  void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) override {
    calls.push_back(std::make_pair(name, value));
  }
  Calls calls;
};

// Captures the wide standard output for the scope.
class WcoutCapture {
public:
  // Swapping the buffer returns the previous one, which the destructor puts back. The destructor
  // body runs before buffer_ is destroyed, so wcout is never left pointing at a dead buffer.
  WcoutCapture() : old_(std::wcout.rdbuf(buffer_.rdbuf())) {}
  ~WcoutCapture() { std::wcout.rdbuf(old_); }
  std::wstring text() const { return buffer_.str(); }

private:
  std::wostringstream buffer_;
  std::wstreambuf* old_;
};

// The byte-order mark comes first, then one "key value" line for each short flag, sorted by key
// rather than by registration. Drawer and mute are registered with an empty default, yet both are
// expected as 0.
const char FirstRunFile[] =
    "\xEF\xBB\xBF"
    "-a SDL\n-d 0\n-debug 0\n-h -1\n-help 0\n-m 0\n-w -1\n-win 0\n";

// A fresh settings folder per test; config.txt lives in <XDG_CONFIG_HOME>/<application name>/.
class CmdLineParamsTest : public ::testing::Test {
protected:
  CmdLineParamsTest()
      : home_("HOME", dir.path), xdg_("XDG_CONFIG_HOME", dir.path),
        appDir(dir.path + "/" + std::string(AppSettings::applicationName.begin(), AppSettings::applicationName.end())),
        configPath(appDir + "/config.txt") {}

  // The application's eight registrations, all received by one recorder, then handleParameters.
  Calls run(const std::vector<std::wstring>& arguments, std::wstring* usage = nullptr,
            CmdLineCallback* drawerReceiver = nullptr, bool useDrawerReceiver = false) {
    // Recorder and parameters are new on each call, so config.txt is what one run passes to the
    // next. Calling this twice in a test therefore plays two starts of the application.
    Recorder recorder;
    CmdLineParams params(arguments);
    params.registerCallback(L"width", L"--width", L"-w", true, L"-1", &recorder);
    params.registerCallback(L"height", L"--height", L"-h", true, L"-1", &recorder);
    params.registerCallback(L"window", L"--window", L"-win", false, L"0", &recorder);
    params.registerCallback(L"mute", L"--mute", L"-m", false, L"", &recorder);
    // A null drawerReceiver alone means "use the recorder", so the extra flag is needed to
    // register a null receiver on purpose.
    params.registerCallback(L"drawer", L"--drawer", L"-d", true, L"",
                            useDrawerReceiver ? drawerReceiver : &recorder);
    params.registerCallback(L"audioAPI", L"--audio-api", L"-a", true, L"SDL", &recorder);
    params.registerCallback(L"debug", L"--debug", L"-debug", false, L"0", &recorder);
    params.registerCallback(L"help", L"--help", L"-help", false, L"0", &recorder);
    {
      // The capture covers just the handling, and its text has to be copied out before the scope
      // ends and the buffer goes away.
      WcoutCapture out;
      params.handleParameters();
      if (usage) *usage = out.text();
    }
    return recorder.calls;
  }

  std::string config() const { return readBytes(configPath); }

  // Members are initialised in declaration order, so dir has to stay first: the two environment
  // overrides and both paths are built from it. Destruction runs in reverse, so the environment is
  // restored while dir still exists.
  TempDir dir;
  ScopedEnv home_;
  ScopedEnv xdg_;
  std::string appDir;
  std::string configPath;
};

TEST_F(CmdLineParamsTest, FirstRunWithoutArgumentsWritesTheDefaults) {
  std::wstring usage;
  // On a first run the defaults go to the file but are not reported: no callback is made for a
  // flag that was not given.
  EXPECT_EQ(run({}, &usage), Calls());
  EXPECT_EQ(usage, L"");
  EXPECT_EQ(config(), FirstRunFile);
}

TEST_F(CmdLineParamsTest, FirstRunStoresTheGivenValues) {
  // "stray" follows a switch, so it is neither its value nor an error. The switch reports an empty
  // value to the callback but is stored as 1.
  EXPECT_EQ(run({L"--width", L"800", L"-win", L"stray", L"-a", L"ALSA"}),
            (Calls{{L"width", L"800"}, {L"window", L""}, {L"audioAPI", L"ALSA"}}));
  EXPECT_EQ(config(), "\xEF\xBB\xBF-a ALSA\n-d 0\n-debug 0\n-h -1\n-help 0\n-m 0\n-w 800\n-win 1\n");
}

struct MatchCase {
  const char* label;
  std::vector<std::wstring> arguments;
  Calls calls;
};

TEST_F(CmdLineParamsTest, MatchingRules) {
  // In the first case -w takes the next argument, "-h", as its value, and that same argument is
  // still matched as the height flag, which then takes 600.
  const MatchCase cases[] = {
      {"a value is not consumed", {L"-w", L"-h", L"600"}, {{L"width", L"-h"}, {L"height", L"600"}}},
      {"the first occurrence counts", {L"-w", L"1", L"--width", L"2"}, {{L"width", L"1"}}},
      {"a value flag at the end gets the empty value", {L"-m", L"-d"}, {{L"mute", L""}, {L"drawer", L""}}},
      {"comparison is whole and case-sensitive", {L"-W", L"5", L"--widthx", L"-mute", L"-M"}, {}},
      {"switches ignore what follows", {L"--debug", L"yes"}, {{L"debug", L""}}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, every case after the first would be a later run, and the values stored by the
    // previous case would be replayed as additional calls.
    std::remove(configPath.c_str());
    EXPECT_EQ(run(c.arguments), c.calls);
  }
}

TEST_F(CmdLineParamsTest, AnEmptyValueIsNotWritten) {
  // The flag is last, so its value is empty. The expected file then has no -d line at all, unlike
  // a run without the flag, which stores "-d 0".
  run({L"-d"});
  EXPECT_EQ(config(), "\xEF\xBB\xBF-a SDL\n-debug 0\n-h -1\n-help 0\n-m 0\n-w -1\n-win 0\n");
}

struct LaterRunCase {
  const char* label;
  std::vector<std::wstring> firstRun;
  std::vector<std::wstring> laterRun;
  Calls calls;
};

TEST_F(CmdLineParamsTest, LaterRunsReplayTheStoredValues) {
  // Value flags are replayed even when they hold a default such as -1. A switch is replayed if it
  // is stored as 1 and the later run has no arguments: in the second case -m suppresses the stored
  // -win, while width 640 still comes back. Calls arrive in registration order, wherever the value
  // came from.
  const LaterRunCase cases[] = {
      {"no arguments: values and set switches",
       {L"-w", L"640", L"-win", L"-d", L"GLESDrawer"},
       {},
       {{L"width", L"640"}, {L"height", L"-1"}, {L"window", L""}, {L"drawer", L"GLESDrawer"}, {L"audioAPI", L"SDL"}}},
      {"any argument stops the switches",
       {L"-w", L"640", L"-h", L"480", L"-win", L"-d", L"GLESDrawer", L"-a", L"JACK"},
       {L"-m"},
       {{L"width", L"640"}, {L"height", L"480"}, {L"mute", L""}, {L"drawer", L"GLESDrawer"}, {L"audioAPI", L"JACK"}}},
      {"the command line wins over the file",
       {L"-w", L"640"},
       {L"-w", L"1024"},
       {{L"width", L"1024"}, {L"height", L"-1"}, {L"drawer", L"0"}, {L"audioAPI", L"SDL"}}},
      {"a stored help is never replayed", {L"--help"}, {}, {{L"width", L"-1"}, {L"height", L"-1"}, {L"drawer", L"0"}, {L"audioAPI", L"SDL"}}},
  };
  for (const LaterRunCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(configPath.c_str());
    run(c.firstRun);
    const std::string stored = config();
    std::wstring usage;
    EXPECT_EQ(run(c.laterRun, &usage), c.calls);
    EXPECT_EQ(usage, L"");
    EXPECT_EQ(config(), stored);  // never rewritten
  }
}

TEST_F(CmdLineParamsTest, FirstRunWithHelpPrintsTheUsageAndStoresTheSwitch) {
  std::wstring usage;
  EXPECT_EQ(run({L"--help"}, &usage), (Calls{{L"help", L""}}));
  const std::wstring& name = AppSettings::applicationName;
  // The comparison is exact, including the uneven tabs. In the synopsis -help appears twice, once
  // in front and once in its place as the last registration.
  const std::wstring expected =
      L"\n" + name + L"\n\nUsage:\n" + name +
      L" -help -w [val] -h [val] -win -m -d [val] -a [val] -debug -help\n"
      L"\n"
      L"Flags:\n"
      L"--width [val] | -w [val]:\tSet the width of the window.\n"
      L"--height [val] | -h [val]:\tSet the height of the window.\n"
      L"--window | -win:\t\tSets whether to start the game in a window rather than fullscreen.\n"
      L"--mute | -m:\t\tSwitches off the sound output.\n"
      L"--drawer [name] | -d [name]:\t\tSets the renderer to use. Can be GLESDrawer (newer, more efficient) or "
      L"GLImmediateDrawer (older, more compatible).\n"
      L"--audio-api [name] | -a [name]:\t\tSets the audio API to use.  Can be SDL, DirectSound, ASIO, MME, ALSA, "
      L"JACK, OSS, CoreAudio.\n"
      L"--debug | -debug:\t\t\t\tOutput debug info to <home dir>/TovekDebugFile<some long number>.txt.\n"
      L"--help | -help:\t\t\t\tDisplay this help.\n";
  EXPECT_EQ(usage, expected);
  EXPECT_EQ(config(), "\xEF\xBB\xBF-a SDL\n-d 0\n-debug 0\n-h -1\n-help 1\n-m 0\n-w -1\n-win 0\n");
  // The short help flag prints it as well; "help" given explicitly on a later run still works.
  EXPECT_EQ(run({L"-help"}, &usage), (Calls{{L"width", L"-1"}, {L"height", L"-1"}, {L"drawer", L"0"},
                                            {L"audioAPI", L"SDL"}, {L"help", L""}}));
  EXPECT_EQ(usage, expected);
}

TEST_F(CmdLineParamsTest, HandEditedFiles) {
  // No run has created the folder yet, so it must be made before the file can be written. With the
  // file in place, the run below counts as a later one.
  ASSERT_EQ(mkdir(appDir.c_str(), 0755), 0);
  ASSERT_TRUE(writeBytes(configPath,
                         "-h\n"            // only the key: it is its own value
                         "-d GL\r\n"       // CR LF: the CR stays in the value
                         "-a two words\n"  // the value is everything after the first blank
                         "-x unknown\n"    // unknown keys are kept without effect
                         "-m \n"           // an empty value is ignored
                         "-win 1\n"
                         "-w 999"));       // no line end: lost
  // Calls follow registration order, not the order of lines in the file. Width is absent because
  // its unterminated line was dropped, and mute because its value was empty.
  EXPECT_EQ(run({}), (Calls{{L"height", L"-h"}, {L"window", L""}, {L"drawer", L"GL\r"}, {L"audioAPI", L"two words"}}));
}

TEST_F(CmdLineParamsTest, ARegistrationWithoutReceiverIsStoredButNotCalled) {
  // The final true passes the null receiver through, so the given drawer value reaches the file
  // without any call.
  EXPECT_EQ(run({L"-d", L"GLImmediateDrawer"}, nullptr, nullptr, true), Calls());
  EXPECT_NE(config().find("-d GLImmediateDrawer\n"), std::string::npos);
  EXPECT_EQ(run({}, nullptr, nullptr, true),
            (Calls{{L"width", L"-1"}, {L"height", L"-1"}, {L"audioAPI", L"SDL"}}));
}

TEST_F(CmdLineParamsTest, AnUnreadableFileReplaysNothingAndIsNotReplaced) {
  ASSERT_EQ(mkdir(appDir.c_str(), 0755), 0);
  // The path exists, so this is not treated as a first run, but opening it as a file fails. That
  // separates "present but unreadable" from "absent", where defaults would be written.
  ASSERT_EQ(mkdir(configPath.c_str(), 0755), 0);  // a folder named config.txt exists but cannot be read
  LogCapture log;
  EXPECT_EQ(run({}), Calls());
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File: Could not open file: "));
  EXPECT_TRUE(FilePath(std::wstring(configPath.begin(), configPath.end())).isDirectory());
}

TEST_F(CmdLineParamsTest, AFreshAccountGetsItsSettingsFolders) {
  // With the variable unset the settings go below HOME, which the fixture has already pointed at
  // the temporary folder. Neither .config nor the application folder exists there beforehand.
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  run({});
  // The substr call drops the temporary path and its slash from appDir, leaving the application's
  // folder name.
  EXPECT_EQ(readBytes(dir.path + "/.config/" + appDir.substr(dir.path.size() + 1) + "/config.txt"), FirstRunFile);
}

TEST_F(CmdLineParamsTest, AWriteCutShortLeavesNoFile) {
  LogCapture log;
  {
    // The whole file takes 56 bytes. The mark and the first two lines use 15, so the limit is
    // crossed inside the "-debug 0" line. The limit has to end with this scope, or the complete
    // write further down would fail too.
    helpertest::ScopedFileSizeLimit limit(20);  // every write past 20 bytes fails
    ASSERT_TRUE(limit.active());
    run({});
  }
  EXPECT_TRUE(log.anyStartingWith(L"ConfigFile: Could not write "));
  EXPECT_TRUE(FilePath(std::wstring(appDir.begin(), appDir.end())).isDirectory());
  EXPECT_EQ(FilePath(std::wstring(appDir.begin(), appDir.end())).getNumChildren(), 0);  // no temporary left
  // The next run is a first run again and writes the whole file.
  run({});
  EXPECT_EQ(config(), FirstRunFile);
}

TEST_F(CmdLineParamsTest, AnUncreatableFolderLeavesNoFile) {
  // The application folder cannot be made inside a regular file.
  ASSERT_TRUE(writeBytes(dir.sub("plain"), "x"));
  // This hides the fixture's own setting until the end of the test, so the settings folder would
  // have to be created inside the file "plain".
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.sub("plain"));
  LogCapture log;
  run({});
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File: checkParentDir() could not create parent dir: "));
  EXPECT_FALSE(helpertest::pathExists(dir.sub("plain") + "/" + appDir.substr(dir.path.size() + 1)));
  EXPECT_EQ(readBytes(dir.sub("plain")), "x");
}

TEST(ConfigFile, KeysComeFromTheRegistrations) {
  TempDir dir;
  // This test does not use the fixture, so it needs its own settings folder to stay away from the
  // user's real one.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path);
  CmdLineParams params({});
  params.registerCallback(L"width", L"--width", L"-w", true, L"-1", nullptr);
  // Both registrations share the short flag -w, so they end up as one key in the map. The -help
  // key is there although it is not registered here, and both values start out empty rather than
  // at the registered defaults.
  params.registerCallback(L"again", L"--again", L"-w", true, L"5", nullptr);
  {
    ConfigFile config(params);
    EXPECT_FALSE(config.wasFileRead());
    EXPECT_EQ(config.values, (std::map<std::wstring, std::wstring>{{L"-help", L""}, {L"-w", L""}}));
    // A key that no registration knows is accepted and survives being written and read back.
    // Asking for an absent key gives an empty string.
    config.setParameterValue(L"-new", L"v");
    EXPECT_EQ(config.getParameterValue(L"-new"), L"v");
    EXPECT_EQ(config.getParameterValue(L"-absent"), L"");
  }
  // The first ConfigFile must be out of scope by now: the new value is expected on disk, and this
  // object is built from the file.
  ConfigFile reread(params);
  EXPECT_TRUE(reread.wasFileRead());
  EXPECT_EQ(reread.getParameterValue(L"-new"), L"v");
}

}  // namespace
