// PlatformFolders: environment variables and /proc/self/exe, read without conversion or logging.
#include "Orbwell/helper/PlatformFolders.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace PlatformFolders {

bool homeDirBytes(std::string& out) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return false;
  out = home;
  return true;
}

bool configHomeBytes(std::string& out) {
  // The XDG base-directory rules ignore a relative value.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config == nullptr || config[0] != '/') return false;
  out = config;
  return true;
}

bool executablePathBytes(std::string& out) {
  std::vector<char> buffer(4096);  // PATH_MAX on Linux
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      out.assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);  // the link may be longer than PATH_MAX
  }
}

void ensureFolder(const std::string& utf8Path) {
  if (utf8Path.empty() || utf8Path[0] != '/') return;
  struct stat info;
  if (stat(utf8Path.c_str(), &info) == 0) return;
  std::string parent = utf8Path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::string::size_type slash = parent.rfind('/');
  parent = slash == 0 ? std::string("/") : parent.substr(0, slash);
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  // Owner only, as the XDG base-directory rules ask of a new settings folder.
  mkdir(utf8Path.c_str(), 0700);
}

}  // namespace PlatformFolders
