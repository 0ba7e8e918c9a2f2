// The display size: the X server's default screen, and the fallback when no display opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Orbwell/drawing/ScreenResolution.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

extern char** environ;

namespace {

using helpertest::ScopedEnv;

TEST(ScreenResolutionTest, NoDisplayGivesTheFallbackAndLogs) {
  const char* displays[] = {nullptr, ":65000"};  // unset, and a display nobody serves
  for (const char* display : displays) {
    ScopedEnv env("DISPLAY", display);
    LogCapture log;
    EXPECT_EQ(ScreenResolution::getScreenWidth(), 1280);
    EXPECT_EQ(ScreenResolution::getScreenHeight(), 720);
    EXPECT_EQ(log.countStartingWith(L"ScreenResolution: Could not open the X display"), 2);
  }
}

// An X server of its own with an unusual screen size, so the answer cannot come from a default.
TEST(ScreenResolutionTest, ReportsTheDefaultScreenOfTheDisplay) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const std::string fd = std::to_string(pipeFds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1000x600x24", "-nolisten", "tcp",
                        "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    GTEST_SKIP() << "Xvfb is not installed";
  }
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb reported no display number";
  {
    ScopedEnv env("DISPLAY", ":" + number);
    EXPECT_EQ(ScreenResolution::getScreenWidth(), 1000);
    EXPECT_EQ(ScreenResolution::getScreenHeight(), 600);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace
