// HelperTestSupport: temporary folders, environment and resource overrides, and file bytes, shared by the tests.
#pragma once

#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace helpertest {

// A fresh folder under /tmp, removed with its contents at the end of the scope.
class TempDir {
public:
  TempDir() {
    char name[] = "/tmp/orbwell-helper-XXXXXX";
    const char* made = mkdtemp(name);
    path = made ? made : "";
  }
  ~TempDir() {
    if (path.empty()) return;
    // Folders made read-only by a test must be writable again to be emptied.
    nftw(path.c_str(), [](const char* p, const struct stat*, int type, struct FTW*) {
      if (type == FTW_D || type == FTW_DNR) chmod(p, 0700);
      return 0;
    }, 16, FTW_PHYS);
    nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string sub(const std::string& name) const { return path + "/" + name; }
  std::wstring wide() const { return std::wstring(path.begin(), path.end()); }
  std::wstring wsub(const std::string& name) const {
    std::string s = sub(name);
    return std::wstring(s.begin(), s.end());
  }

  std::string path;
};

// Sets (or, with a null value, unsets) an environment variable for the scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() {
    if (hadOld_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

// Makes the folder the current folder for the scope.
class ScopedCurrentDir {
public:
  explicit ScopedCurrentDir(const std::string& folder) {
    char old[4096];  // PATH_MAX
    if (getcwd(old, sizeof old)) old_ = old;
    changed_ = chdir(folder.c_str()) == 0;
  }
  ~ScopedCurrentDir() {
    if (changed_ && !old_.empty() && chdir(old_.c_str()) != 0) std::abort();  // later tests would run elsewhere
  }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;
  bool changed() const { return changed_; }

private:
  std::string old_;
  bool changed_ = false;
};

// Makes every write past `bytes` bytes of a file fail (EFBIG, like a full disk) for the scope; the
// signal such a write raises is ignored meanwhile.
class ScopedFileSizeLimit {
public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool active() const { return active_; }

private:
  struct rlimit old_ = {};
  void (*oldHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

inline bool pathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace helpertest
