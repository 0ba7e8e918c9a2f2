// FuzzSupport: private folders under /tmp for the fuzz targets' files, removed at a normal exit, and
// whole-file reads and writes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzzsupport {

// Everything made through makeFolder and madePath, removed newest first when the fuzzer ends.
inline std::vector<std::string>& madePaths() {
  static std::vector<std::string> paths;
  return paths;
}

inline void removeMadePaths() {
  for (auto it = madePaths().rbegin(); it != madePaths().rend(); ++it) std::remove(it->c_str());
}

// A new folder /tmp/orbwell-<name>-XXXXXX (from LLVMFuzzerInitialize); aborts when it cannot be made.
inline std::string makeFolder(const std::string& name) {
  std::string folder = "/tmp/orbwell-" + name + "-XXXXXX";
  if (!mkdtemp(&folder[0])) std::abort();
  if (madePaths().empty()) std::atexit(removeMadePaths);
  madePaths().push_back(folder);
  return folder;
}

// A path inside a made folder, to be removed before its folder; made as a folder when asked.
inline std::string madePath(const std::string& path, bool asFolder = false) {
  if (asFolder && mkdir(path.c_str(), 0700) != 0) std::abort();
  madePaths().push_back(path);
  return path;
}

// The named file in the application's folder ("VortaneFuzz", as AppSettings::applicationName is
// in every target) of a private home and settings folder: HOME and XDG_CONFIG_HOME point there.
inline std::string settingsFile(const std::string& fuzzer, const std::string& fileName) {
  const std::string folder = makeFolder(fuzzer);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  return madePath(madePath(folder + "/VortaneFuzz", true) + "/" + fileName);
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace fuzzsupport
