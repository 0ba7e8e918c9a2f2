// FilePath: path queries on the UTF-8 form, folder listings in byte order, and the platform folders.
#include "Orbwell/helper/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Orbwell/helper/PlatformFolders.h"
#include "Orbwell/helper/UTF8File.h"

namespace {

// The names in the folder other than "." and ".."; false when it cannot be listed.
bool listFolder(const std::string& utf8Path, std::vector<std::string>& names) {
  if (utf8Path.empty()) return false;
  DIR* dir = opendir(utf8Path.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return true;
}

// Asks the file system for the kind of the entry rather than trying to list it, so that a folder
// without read permission is still a folder and never taken for a file.
bool isFolder(const std::string& utf8Path) {
  struct stat info;
  return !utf8Path.empty() && stat(utf8Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Decodes platform bytes; an undecodable value counts as absent.
bool decodeFolder(const std::string& bytes, std::wstring& out) {
  std::wstring decoded;
  if (!UTF8File::decodeUTF8(bytes, decoded)) {
    UTF8File::charToWstring(bytes, decoded);  // logs the conversion error
    return false;
  }
  out = decoded;
  return true;
}

// The home folder's stand-in: a relative path that usually does not exist, rather than the empty
// path whose children would land in the root folder. Nothing is created under it.
const wchar_t MissingHome[] = L"~";

std::wstring homeDirText() {
  std::string bytes;
  std::wstring home;
  if (!PlatformFolders::homeDirBytes(bytes) || !decodeFolder(bytes, home)) return MissingHome;
  return home;
}

}  // namespace

FilePath::FilePath() {}

FilePath::FilePath(const std::wstring& newPath) { setPath(newPath); }

void FilePath::setPath(const std::wstring& newPath) {
  path = newPath;
  // On failure the conversion logs and leaves `converted` empty: no file operation reaches the
  // previous path's file.
  std::string converted;
  UTF8File::wstringToChar(path, converted, false);
  utf8Path = converted;
}

bool FilePath::exists() const {
  if (utf8Path.empty()) return false;
  struct stat info;
  return stat(utf8Path.c_str(), &info) == 0;
}

bool FilePath::isDirectory() const { return exists() && isFolder(utf8Path); }

bool FilePath::isFile() const { return exists() && !isFolder(utf8Path); }

bool FilePath::createAsDirectory() const {
  if (utf8Path.empty() || isInMissingHome()) return false;
  return mkdir(utf8Path.c_str(), 0775) == 0;  // rwx for owner and group, r-x for others
}

bool FilePath::isInMissingHome() const {
  const std::wstring::size_type length = sizeof MissingHome / sizeof MissingHome[0] - 1;
  return path.compare(0, length, MissingHome) == 0 && (path.size() == length || path[length] == L'/');
}

int FilePath::getNumChildren() const {
  if (!isDirectory()) return 0;
  std::vector<std::string> names;
  if (!listFolder(utf8Path, names)) return 0;
  return static_cast<int>(names.size());
}

FilePath FilePath::getChild(const std::wstring& name) const { return FilePath(path + L"/" + name); }

FilePath FilePath::getChild(int index) const {
  std::vector<std::string> names;
  if (index < 0 || !listFolder(utf8Path, names)) return FilePath();
  if (static_cast<size_t>(index) >= names.size()) return FilePath();
  // std::string compares as unsigned bytes: "B.png" sorts before "a.png".
  std::sort(names.begin(), names.end());
  std::wstring child;
  UTF8File::charToWstring(utf8Path + "/" + names[static_cast<size_t>(index)], child);
  return FilePath(child);
}

std::wstring FilePath::getExtension() const {
  if (path.empty() || isDirectory()) return std::wstring();
  std::wstring::size_type dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

std::wstring FilePath::getName() const {
  std::wstring name = getNameWithExtension();
  std::wstring::size_type dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring FilePath::getNameWithExtension() const {
  std::wstring::size_type slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

FilePath FilePath::getParent() const {
  std::wstring::size_type slash = path.rfind(L'/');
  return slash == std::wstring::npos ? *this : FilePath(path.substr(0, slash));
}

bool FilePath::copyTo(const std::wstring& destination) const {
  if (utf8Path.empty()) return false;
  std::string target;
  UTF8File::wstringToChar(destination, target, false);
  if (target.empty()) return false;
  int in = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];  // one read per 64 KiB block
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}

FilePath FilePath::getHomeDir() { return FilePath(homeDirText()); }

FilePath FilePath::getAppDataPath() {
  std::string bytes;
  std::wstring folder;
  if (!PlatformFolders::configHomeBytes(bytes) || !decodeFolder(bytes, folder)) {
    folder = homeDirText() + L"/.config";
  }
  FilePath result(folder);
  // UTF8File creates one folder level only; on a fresh account the settings folder itself may be
  // missing, so create it here and the application's own folder inside stays one level deep.
  PlatformFolders::ensureFolder(result.utf8Path);
  return result;
}

FilePath FilePath::getDataFilesDir() {
  FilePath exeDir = getCurrentExecutableDir();
  if (exeDir.path.empty()) return FilePath();
  FilePath beside = exeDir.getChild(L"data");
  if (beside.isDirectory()) return beside;
  // Where "cmake --install" puts the data: <prefix>/bin/vortane and <prefix>/share/vortane/data.
  return exeDir.getChild(L"../share/vortane/data");
}

FilePath FilePath::getCurrentExecutableDir() {
  std::string bytes;
  std::wstring executable;
  if (!PlatformFolders::executablePathBytes(bytes) || !decodeFolder(bytes, executable)) return FilePath();
  return FilePath(executable).getParent();
}

std::vector<FilePath> FilePath::getFontsDirs() {
  FilePath home = getHomeDir();
  std::vector<FilePath> dirs;
  dirs.push_back(home.getChild(L".local").getChild(L"share").getChild(L"fonts"));
  dirs.push_back(home.getChild(L".fonts"));
  dirs.push_back(FilePath(L"/usr/local/share/fonts"));
  dirs.push_back(FilePath(L"/usr/share/fonts"));
  return dirs;
}
