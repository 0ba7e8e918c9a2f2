// DebugLogFile: the process's diagnostic log; a file in the home folder written only while logging is on.
#include "Orbwell/helper/DebugLogFile.h"

#include <ctime>

#include "Orbwell/helper/PlatformFolders.h"

namespace {

// Messages logged while the log writes (opening the file, a failed conversion) are written in one
// more pass; whatever that pass logs in turn is dropped, so the log never recurses without end.
const int WritePasses = 2;

// Code points without a UTF-8 form become U+FFFD, so that such a message still reaches the file
// instead of failing its conversion (whose error message would repeat the same text).
std::wstring writable(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) {
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  }
  return out;
}

}  // namespace

DebugLogFile& DebugLogFile::getInstance() {
  static DebugLogFile instance;
  return instance;
}

DebugLogFile::DebugLogFile() {
  // Built from the raw bytes of HOME, with no conversion that could log: logging from here would
  // re-enter getInstance() while the instance is still being constructed.
  std::string home;
  if (!PlatformFolders::homeDirBytes(home)) home = "~";
  std::wstring wideHome;
  if (!UTF8File::decodeUTF8(home, wideHome)) {
    wideHome.clear();
    for (unsigned char byte : home) wideHome += byte < 0x80 ? static_cast<wchar_t>(byte) : L'\xFFFD';
  }
  const long long seconds = static_cast<long long>(std::time(nullptr));
  FilePath path;
  path.path = wideHome + L"/TovekDebugFile-" + std::to_wstring(seconds) + L".txt";
  path.utf8Path = home + "/TovekDebugFile-" + std::to_string(seconds) + ".txt";
  file.setFilePath(path);
}

void DebugLogFile::setLogging(bool on) { logging = on; }

void DebugLogFile::setListener(std::function<void(const std::wstring&)> newListener) {
  listener = newListener;
}

void DebugLogFile::writeBuffer() {
  if (writing) return;  // the outer call picks this text up in its next pass
  writing = true;
  for (int pass = 0; pass < WritePasses; ++pass) {
    std::wstring text = stream.str();
    stream.str(std::wstring());
    stream.clear();
    if (text.empty()) break;
    if (listener) listener(text);
    if (logging && !file.hasFailed()) file.writeText(writable(text), true);
  }
  stream.str(std::wstring());
  stream.clear();
  writing = false;
}
