// PortAudioTestSupport: an audio world of the test's own for PortAudio (a home folder with its ALSA
// configuration, no JACK server started), with the libraries' console noise silenced.
#pragma once

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <jack/jack.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/HelperTestSupport.h"

namespace patest {

// An ALSA default device that takes any format and rate and runs the callback flat out.
const char* const NullDefault = "pcm.!default { type null }\n";

// An ALSA default device that writes the stream's samples, as they are, to `path`.
inline std::string fileDefault(const std::string& path) {
  return "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + path + "\"\n  format \"raw\"\n}\n";
}

// Lives around every PortAudio device of a test: ALSA reads $HOME/.asoundrc when PortAudio is
// initialised, so this must exist first. An empty configuration leaves ALSA's own (no card here).
class AudioWorld {
public:
  explicit AudioWorld(const std::string& asoundrc)
      : home("HOME", dir.path), noJackServer("JACK_NO_START_SERVER", "1") {
    if (!asoundrc.empty()) helpertest::writeBytes(dir.sub(".asoundrc"), asoundrc);
    // Without a card or a JACK server both libraries print their failed probes to the console.
    snd_lib_error_set_handler(&quietAlsa);
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
  }

  helpertest::TempDir dir;

private:
  static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
  static void quietJack(const char*) {}

  helpertest::ScopedEnv home;
  helpertest::ScopedEnv noJackServer;
};

// Whether the thread has begun to exit: a joined thread stays listed in /proc for a moment after
// the join returns (longer on a busy machine), flagged PF_EXITING in its stat line.
inline bool isExiting(const char* tid) {
  const std::string path = std::string("/proc/self/task/") + tid + "/stat";
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return true;  // gone already
  // After the name in brackets: state, ppid, pgrp, session, tty_nr, tpgid, flags.
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string skipped;
  unsigned long flags = 0;
  for (int i = 0; i < 6; ++i) fields >> skipped;
  fields >> flags;
  const unsigned long Exiting = 0x4;  // PF_EXITING
  return (flags & Exiting) != 0;
}

// Threads of this process now, not counting those already exiting. ThreadSanitizer starts a helper
// thread of its own along with the first new thread, so a thread is made and joined first: counts
// then compare before and after.
inline int threadCount() {
  static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warmedUp;
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.' && !isExiting(entry->d_name)) ++count;
  }
  closedir(tasks);
  return count;
}

}  // namespace patest
