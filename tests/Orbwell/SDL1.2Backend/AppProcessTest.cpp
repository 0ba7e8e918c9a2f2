// Whole-program tests: AppHarness runs in its own process with a fresh home and settings folder; the
// test reads its exit status, standard output and debug log afterwards. Needs the X server.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Orbwell/drawing/ScreenResolution.h"
#include "Orbwell/helper/FilePath.h"
#include "support/HelperTestSupport.h"
#include "support/Waiting.h"

// POSIX leaves the declaration of this variable to the program. It is the base of the environment
// that AppProcess builds for the child.
extern char** environ;

namespace {

using helpertest::TempDir;

// The ceiling for a whole run of the harness under the X server, stretched in sanitizer builds.
const int RunSeconds = 120;

// The log is empty when no debug log file was found, which is no error here: the tests without a
// home folder expect it.
struct RunResult {
  int status = -1;   // exit status, or -1 when the process did not exit normally
  std::string output;
  std::vector<std::string> log;  // message lines of the debug log, in order
};

// The message lines of a debug log's text (the byte-order mark, source-location and blank lines dropped).
std::vector<std::string> messageLines(std::string text) {
  std::vector<std::string> lines;
  // compare() clamps the length to the text, so a text shorter than three bytes is handled as
  // well.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line break still counts, as happens when the log is read while the
    // child is writing.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Source-location lines begin with a tab. "a\n\tx.cpp\n\nb" therefore gives "a" and "b".
    if (!line.empty() && line[0] != '\t') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Owns one child process from its start to its reaping. A test checks spawned(), may wait for a
// log line or signal the child, and then calls finish(); the destructor covers a test that leaves
// earlier. The folder is held by reference, so the TempDir must be declared before the AppProcess.
class AppProcess {
public:
  // The child gets HOME (the folder) and XDG_CONFIG_HOME (its "config"), unless `environment` sets
  // them ("NAME=value") or `unset` names them; it starts in workingFolder when one is given.
  AppProcess(const TempDir& dir, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, const std::vector<std::string>& unset = {},
             const std::string& workingFolder = "")
      : dir_(dir) {
    // True when the caller decides about this variable, by setting or unsetting it. The "=" is
    // part of the comparison, so "HOMEPAGE=x" does not count as a choice of HOME.
    auto chosen = [&](const std::string& name) {
      for (const std::string& extra : environment) {
        if (extra.compare(0, name.size() + 1, name + "=") == 0) return true;
      }
      return std::find(unset.begin(), unset.end(), name) != unset.end();
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      std::string name = entry.substr(0, entry.find('='));
      // Inherited values that are replaced below are dropped first, as two entries of one name
      // would leave it open which one the child sees. SDL_VIDEO_CENTERED goes too, so that the
      // value the harness logs is the program's own.
      if (name == "HOME" || name == "XDG_CONFIG_HOME" || name == "SDL_VIDEO_CENTERED" || chosen(name)) continue;
      env.push_back(entry);
    }
    if (!chosen("HOME")) env.push_back("HOME=" + dir.path);
    if (!chosen("XDG_CONFIG_HOME")) env.push_back("XDG_CONFIG_HOME=" + dir.sub("config"));
    // Keeps the run from needing a sound card. A driver set for the test run itself was copied
    // above and stays in force.
    if (!std::getenv("SDL_AUDIODRIVER")) env.push_back("SDL_AUDIODRIVER=dummy");
    for (const std::string& extra : environment) env.push_back(extra);

    std::vector<std::string> args;
    args.push_back(ORBWELL_APP_HARNESS);
    args.insert(args.end(), arguments.begin(), arguments.end());
    // posix_spawn wants arrays of pointers to mutable characters, each closed by a null. They
    // point into the strings of args and env, which must not change or grow from here until the
    // spawn.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a file instead of a pipe, so the child can't block on a full pipe
    // while the parent is only polling. Standard error stays that of the test.
    posix_spawn_file_actions_addopen(&actions, 1, dir.sub("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order they were added, so the output file is opened before the
    // folder changes.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // posix_spawn returns 0 or an error number, and pid_ means something only after 0. argv[0] is
    // taken as a path, without a search of PATH.
    spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~AppProcess() {
    // Reached with a live child when an ASSERT ends a test before finish(). SIGKILL can't be
    // caught, so the wait ends, and no process is left using the folder when the TempDir goes.
    if (spawned_ && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool spawned() const { return spawned_; }
  pid_t pid() const { return pid_; }

  // Waits for the exit and collects what it left. A process still running at the ceiling is killed
  // (status -1) and reported with the last line of its log.
  RunResult finish() {
    RunResult result;
    // Polls instead of blocking in waitpid, so that a hanging child runs into the ceiling and not
    // into an endless wait.
    const bool ended = testwait::until(testwait::ceiling(RunSeconds), [&] { return reap(); },
                                       std::chrono::milliseconds(10));
    // Only a child that was started gets here, because reap() is true at once when there is none;
    // pid_ is valid for the kill.
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      // Tells the destructor that the process is gone, as its number may belong to another one by
      // then.
      reaped_ = true;
    }
    // spawned_ has to be checked first: status_ starts at 0, which would read as a normal exit
    // with status 0. A child ended by a signal gives -1.
    result.status = spawned_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    result.output = helpertest::readBytes(dir_.sub("stdout.txt"));
    result.log = readLog();
    // Reported only after the log was read, so that the message can show how far the program came.
    // The result is still returned, and the test's own checks add to the picture.
    if (!ended) {
      ADD_FAILURE() << "still running after " << RunSeconds << " s; the log's last line: "
                    << (result.log.empty() ? "(none)" : result.log.back());
    }
    return result;
  }

  // The message lines of the debug log written so far (the source-location and blank lines dropped).
  std::vector<std::string> readLog() const {
    std::vector<std::string> lines;
    DIR* folder = opendir(dir_.path.c_str());
    if (!folder) return lines;
    std::string logName;
    while (dirent* entry = readdir(folder)) {
      // Only the first 14 characters, the fixed part of the name, are compared, since the rest
      // varies. The tests use a fresh folder for each run, so one log is expected.
      if (std::strncmp(entry->d_name, "TovekDebugFile", 14) == 0) logName = entry->d_name;
    }
    closedir(folder);
    if (logName.empty()) return lines;
    return messageLines(helpertest::readBytes(dir_.sub(logName)));
  }

  // Waits until the log holds a line; false at the ceiling or when the process ended first.
  bool waitForLine(const std::string& line) {
    // Written by the lambda on each poll, because until() also stops when the child has ended;
    // this tells the two apart.
    bool found = false;
    auto foundOrEnded = [&] {
      std::vector<std::string> log = readLog();
      found = std::find(log.begin(), log.end(), line) != log.end();
      // The child is checked only while the line is missing. If this reaps it, reaped_ remembers
      // that, and a later finish() returns without waiting again.
      return found || reap();
    };
    testwait::until(testwait::ceiling(RunSeconds), foundOrEnded, std::chrono::milliseconds(20));
    return found;
  }

private:
  // True once the process has ended (its wait status is then in status_), or when none was started.
  bool reap() {
    if (!spawned_) return true;
    // With WNOHANG waitpid returns 0 while the child runs. It may succeed only once per child, so
    // reaped_ keeps the answer for later calls.
    if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  }

  const TempDir& dir_;
  pid_t pid_ = 0;
  bool spawned_ = false;
  bool reaped_ = false;
  int status_ = 0;
};

// One complete run, for tests that need nothing from the process while it is alive. A failed spawn
// doesn't stop here: finish() then returns at once with status -1.
RunResult run(const TempDir& dir, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) {
  AppProcess process(dir, arguments, environment);
  EXPECT_TRUE(process.spawned());
  return process.finish();
}

// Compares whole lines and gives the first match, or -1. For a line whose end varies use
// hasPrefix.
int indexOf(const std::vector<std::string>& log, const std::string& line) {
  auto found = std::find(log.begin(), log.end(), line);
  return found == log.end() ? -1 : static_cast<int>(found - log.begin());
}

bool hasPrefix(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// For failure messages, so that a failed check shows the whole log.
std::string joined(const std::vector<std::string>& log) {
  std::string all;
  for (const std::string& line : log) all += line + "\n";
  return all;
}

// Every listed line is in the log, in this order (other lines may come between).
void expectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected) {
  // One before the first line, so that the first search starts at index 0.
  int previous = -1;
  for (const std::string& line : expected) {
    // Starts behind the previous match, so a line listed twice must occur twice: in the log a, b,
    // a the list a, a matches at 0 and 2, while b, b fails.
    auto found = std::find(log.begin() + (previous + 1), log.end(), line);
    // A fatal failure leaves only this helper, not the test that called it; the checks after the
    // call still run.
    ASSERT_NE(found, log.end()) << "missing or out of order: " << line << "\nlog:\n" << joined(log);
    previous = static_cast<int>(found - log.begin());
  }
}

TEST(AppProcessTest, HelpPrintsUsageAndStartsNothing) {
  TempDir dir;
  // The window scenario is named to prove that it isn't reached: no line of the start state may
  // appear below.
  RunResult result = run(dir, {"--debug", "--help"}, {"ORBWELL_HARNESS_SCENARIO=window"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("Usage:\nVortaneTest -help -w [val] -h [val] -win"), std::string::npos)
      << result.output;
  // Logging starts with the "debug" parameter, after the settings hook has run.
  EXPECT_FALSE(hasPrefix(result.log, "SDL1.2Application: Initialised AppSettings."));
  // Help calls quit() during initialisation, yet the program still enters the event loop and
  // leaves it at once, so the ordinary shutdown lines appear.
  expectInOrder(result.log, {"SDL1.2Application: quit() called.",
                             "SDL1.2Main: Application initialised.", "SDL1.2Application: Event loop started.",
                             "SDL1.2Application: Event loop finished.", "SDL1.2Main: Quitting."});
  EXPECT_FALSE(hasPrefix(result.log, "SDL1.2Application: Handled all command line params."));
  EXPECT_FALSE(hasPrefix(result.log, "SDL1.2Application: SDL Initialised."));
  EXPECT_FALSE(hasPrefix(result.log, "Harness: start state created"));
}

TEST(AppProcessTest, WindowedStartOpensTheAskedSizeAndLogsStartUpInOrder) {
  TempDir dir;
  RunResult result = run(dir, {"-win", "-w", "640", "-h", "480", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=window"});
  EXPECT_EQ(result.status, 0);
  const std::string all = joined(result.log);
  expectInOrder(result.log,
                {"SDL1.2Application: Handled all command line params.",
                 "SDL1.2Application: Screen width = 640; Screen height = 480", "SDL1.2Application: SDL Initialised.",
                 "SDL1.2Application: Window name set.", "SDL1.2Application: Window constructed.",
                 "Harness: drawer asked for []", "SDL1.2Application: Drawer initialised.",
                 "SDL1.2Application: Initialised 0 joysticks.",
                 "SDL1.2Application: Using SDL1.2AudioDevice for sound.", "SDL1.2Application: Sounder initialised.",
                 "SDL1.2Application: Audio device started.", "SDL1.2Application: Initialisation complete.",
                 "SDL1.2Main: Application initialised.", "SDL1.2Application: Event loop started.",
                 "Harness: start state created", "SDL1_2Application: New state created: HarnessStart",
                 "Harness: surface 640x480 centred=1", "SDL1.2Application: quit() called.",
                 "SDL1.2Application: Event loop finished.", "SDL1.2Main: Quitting.",
                 "Harness: start state destroyed"});
  // Logging starts with the "debug" parameter: the earlier messages are not kept.
  EXPECT_EQ(indexOf(result.log, "SDL1.2Main: App started."), -1) << all;
  EXPECT_EQ(indexOf(result.log, "SDL1.2Application: Initialised AppSettings."), -1) << all;
  EXPECT_TRUE(hasPrefix(result.log, "SDL1.2Application: Audio device num channels: ")) << all;
  // Matches the whole line, so the sample rate must be exactly 44100, whereas the number of
  // channels above may vary.
  EXPECT_NE(indexOf(result.log, "SDL1.2Application: Audio device samplerate: 44100"), -1) << all;
}

// Between the caption and the window, on the X server's 24-bit screen: the 32-bit colour sizes, and no
// refusal of any attribute, just vertical sync taken.
TEST(AppProcessTest, OpenGLAttributesAreAskedForQuietlyBeforeTheWindow) {
  TempDir dir;
  RunResult result = run(dir, {"-win", "-w", "320", "-h", "200", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=window"});
  EXPECT_EQ(result.status, 0);
  const int from = indexOf(result.log, "SDL1.2Application: Window name set.");
  const int to = indexOf(result.log, "SDL1.2Application: Window constructed.");
  // Fatal, because the range built next would be invalid if either line were missing or the two
  // were swapped.
  ASSERT_TRUE(from >= 0 && to > from) << joined(result.log);
  const std::vector<std::string> between(result.log.begin() + from + 1, result.log.begin() + to);
  // Compared as a whole, so one additional message, such as a refused attribute, fails the test.
  EXPECT_EQ(between, (std::vector<std::string>{"SDL1.2Application: Display is 32bit.",
                                               "SDL1.2Application: VSync is on."}))
      << joined(result.log);
}

TEST(AppProcessTest, SizesAtOrBelowZeroUseTheDisplaySize) {
  TempDir dir;
  // One size is zero and the other negative, so both sides of the limit are covered in one run.
  RunResult result = run(dir, {"-win", "-w", "0", "-h", "-5", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=window"});
  EXPECT_EQ(result.status, 0);
  const std::string screen =
      std::to_string(ScreenResolution::getScreenWidth()) + "x" + std::to_string(ScreenResolution::getScreenHeight());
  const std::string all = joined(result.log);
  EXPECT_NE(indexOf(result.log, "Harness: surface " + screen + " centred=1"), -1) << all;
  // "config.txt" keeps the values as given.
  const std::string config = helpertest::readBytes(dir.sub("config/VortaneTest/config.txt"));
  // The line break belongs to the search, so "-h -50" would not pass for "-h -5".
  EXPECT_NE(config.find("-h -5\n"), std::string::npos) << config;
  EXPECT_NE(config.find("-w 0\n"), std::string::npos) << config;
}

// Follows the events queued by the harness through key mapping and scaling to the state's
// handlers. The window doubles x (1280 / 640) and multiplies y by 1.5 (720 / 480), so 64,48
// arrives as 128,72.
TEST(AppProcessTest, EventsReachTheStateAsActions) {
  TempDir dir;
  RunResult result = run(dir, {"-win", "-w", "640", "-h", "480", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=events"});
  EXPECT_EQ(result.status, 0);
  const std::string all = joined(result.log);
  // Drawing area 1280x720 in a 640x480 window.
  expectInOrder(result.log, {
                                "Harness: keyDown [Action] [Space] 0",
                                "Harness: keyDown [Jump] [Space] 0",
                                "Harness: keyUp [Action] [Space] 0",
                                "Harness: keyUp [Jump] [Space] 0",
                                "Harness: keyDown [Fire] [a] 2",
                                "Harness: keyDown [] [F13] 0",
                                "Harness: mouseMove 640,360",
                                "Harness: mouseDown 1 128,72",
                                "Harness: mouseUp 1 128,72",
                                "Harness: mouseWheel up",
                                "Harness: mouseUp 4 0,0",
                                "Harness: keyDown [Button] [Joy0Button3] 0",
                                "Harness: keyDown [HatUp] [Joy0Hat0Up] 0",
                                "Harness: keyUp [HatUp] [Joy0Hat0Up] 0",
                                "Harness: joyMove [Steer] -1 0 0",
                                "SDL1.2Application: Event loop finished.",
                                "SDL1.2Main: Quitting.",
                            });
  // The window's close request ends the loop without quit().
  EXPECT_EQ(indexOf(result.log, "SDL1.2Application: quit() called."), -1) << all;
  // The mappings added on this first run became "keyconfig.txt" at exit, in key-name order.
  EXPECT_EQ(helpertest::readBytes(dir.sub("config/VortaneTest/keyconfig.txt")),
            "\xEF\xBB\xBF"
            "Button Joy0Button3\nHatUp Joy0Hat0Up\nSteer Joy0Left\nFire Shift-a\nAction Space\nJump Space\n");
}

TEST(AppProcessTest, StateSwitchedFromItsHandlerLivesUntilTheHandlerReturns) {
  TempDir dir;
  RunResult result = run(dir, {"-win", "-w", "320", "-h", "200", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=switch"});
  EXPECT_EQ(result.status, 0);
  // The new state exists while the old handler is still running, and the old one is destroyed only
  // after its last message. The second action of the same key press then goes to the new state,
  // whose quit() ends the loop.
  expectInOrder(result.log, {"Harness: keyDown [Switch] [Space] 0", "Harness: next state created",
                             "SDL1_2Application: New state created: HarnessNext",
                             "Harness: start handler continues after 1 updates", "Harness: start state destroyed",
                             "Harness: next keyDown [Second] [Space]", "SDL1.2Application: Event loop finished.",
                             "SDL1.2Main: Quitting.", "Harness: next state destroyed"});
}

TEST(AppProcessTest, SigtermShutsDownInOrder) {
  TempDir dir;
  // Started without run(), which would block until the exit while the signal has to be sent to a
  // live process.
  AppProcess process(dir, {"-win", "-w", "320", "-h", "200", "--debug"}, {"ORBWELL_HARNESS_SCENARIO=wait"});
  ASSERT_TRUE(process.spawned());
  // Makes sure that the event loop is running before the signal is sent, so that the test covers a
  // shutdown from the loop and not from the middle of start-up.
  ASSERT_TRUE(process.waitForLine("Harness: running")) << joined(process.readLog());
  ASSERT_EQ(kill(process.pid(), SIGTERM), 0);
  RunResult result = process.finish();
  EXPECT_EQ(result.status, 0);
  expectInOrder(result.log, {"Harness: running", "SDL1.2Application: Event loop finished.",
                             "SDL1.2Main: Quitting.", "Harness: start state destroyed"});
  // SDL turns SIGTERM into its quit event, so the loop ends the same way as when the window is
  // closed.
  EXPECT_EQ(indexOf(result.log, "SDL1.2Application: quit() called."), -1);
}

// A start-up that fails logs, quits and ends cleanly before any state exists.
struct FailureCase {
  // The value for SDL_VIDEODRIVER, which also ends the test's name.
  const char* driver;
  // The beginning of the expected log line; what follows it is not compared.
  const char* message;
};

// GoogleTest finds this by argument type and uses it to show the parameter in its reports, in
// place of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << "SDL_VIDEODRIVER=" << c.driver; }

class AppStartFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AppStartFailureTest, LogsQuitsAndExitsCleanly) {
  TempDir dir;
  const FailureCase& c = GetParam();
  RunResult result = run(dir, {"-win", "-w", "320", "-h", "200", "--debug"},
                         {"ORBWELL_HARNESS_SCENARIO=window", std::string("SDL_VIDEODRIVER=") + c.driver});
  // Even a failed start-up exits with 0, so it is the log, not the status, that shows the failure.
  EXPECT_EQ(result.status, 0);
  const std::string all = joined(result.log);
  EXPECT_TRUE(hasPrefix(result.log, c.message)) << all;
  expectInOrder(result.log, {"SDL1.2Application: quit() called.", "SDL1.2Main: Application initialised.",
                             "SDL1.2Application: Event loop started.", "SDL1.2Application: Event loop finished.",
                             "SDL1.2Main: Quitting."});
  // The two cases stop at different steps, but both before the drawer, so these lines must be
  // missing in each.
  EXPECT_FALSE(hasPrefix(result.log, "SDL1.2Application: Drawer initialised.")) << all;
  EXPECT_FALSE(hasPrefix(result.log, "SDL1.2Application: Initialisation complete.")) << all;
  EXPECT_FALSE(hasPrefix(result.log, "Harness: start state created")) << all;
}

// An unknown driver already fails when SDL is initialised. The dummy driver gets past that and
// fails at the video mode, as it can't give an OpenGL window.
INSTANTIATE_TEST_SUITE_P(Drivers, AppStartFailureTest,
                         ::testing::Values(FailureCase{"nosuchdriver", "SDL1.2Application: Could not initialise SDL."},
                                           FailureCase{"dummy", "SDL1.2Application: Could not set video mode: "}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           // Test names may hold only letters, digits and underscores, so a driver
                           // added here has to keep to them.
                           return std::string(info.param.driver);
                         });

// Without a usable HOME and with no XDG_CONFIG_HOME, the log and the settings fall back to "~": the
// program still runs and exits cleanly, and leaves nothing in the folder it was started from.
struct NoHomeCase {
  const char* name;
  // Null and "" are different cases: the first leaves HOME out of the child's environment, the
  // second passes it with no content.
  const char* home;  // null: HOME unset
};

void PrintTo(const NoHomeCase& c, std::ostream* out) { *out << c.name; }

class AppNoHomeTest : public ::testing::TestWithParam<NoHomeCase> {};

TEST_P(AppNoHomeTest, PlaysAndWritesNothingInTheWorkingFolder) {
  TempDir dir;
  const NoHomeCase& c = GetParam();
  const std::string work = dir.sub("work");
  // The folder must exist before the spawn, since the child changes into it, and it starts empty
  // for the check at the end.
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  std::vector<std::string> environment = {"ORBWELL_HARNESS_SCENARIO=events",
                                          "ORBWELL_HARNESS_REPORT=" + dir.sub("report.txt")};
  std::vector<std::string> unset = {"XDG_CONFIG_HOME"};
  // Either way the constructor sees HOME as chosen and doesn't add its default, the test folder.
  if (c.home) environment.push_back(std::string("HOME=") + c.home);
  else unset.push_back("HOME");
  AppProcess process(dir, {"-win", "-w", "640", "-h", "480", "--debug"}, environment, unset, work);
  ASSERT_TRUE(process.spawned());
  RunResult result = process.finish();
  EXPECT_EQ(result.status, 0);
  // The debug log can't be opened in these cases, so the messages are taken from the harness's
  // report, which has the same line format.
  const std::vector<std::string> report = messageLines(helpertest::readBytes(dir.sub("report.txt")));
  const std::string all = joined(report);
  expectInOrder(report, {"SDL1.2Application: Initialisation complete.", "Harness: keyDown [Action] [Space] 0",
                         "Harness: keyDown [Fire] [a] 2", "Harness: mouseDown 1 128,72",
                         "SDL1.2Application: Event loop finished.", "SDL1.2Main: Quitting."});
  EXPECT_TRUE(hasPrefix(report, "UTF8File: Could not open file: ~/TovekDebugFile-")) << all;
  EXPECT_NE(indexOf(report, "ConfigFile: Could not write ~/.config/VortaneTest/config.txt"), -1) << all;
  EXPECT_NE(indexOf(report, "KeyManager: Could not write ~/.config/VortaneTest/keyconfig.txt"), -1) << all;
  // Confirms that no debug log ended up in the test folder after all.
  EXPECT_TRUE(result.log.empty());
  // The output file and the report lie beside this folder, not in it, so any child found here was
  // written through a path relative to the working folder.
  EXPECT_EQ(FilePath(std::wstring(work.begin(), work.end())).getNumChildren(), 0) << all;
}

INSTANTIATE_TEST_SUITE_P(Homes, AppNoHomeTest,
                         ::testing::Values(NoHomeCase{"unset", nullptr}, NoHomeCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<NoHomeCase>& info) { return std::string(info.param.name); });

}  // namespace
