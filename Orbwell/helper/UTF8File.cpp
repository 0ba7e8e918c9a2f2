// UTF8File: lazily opened UTF-8 text files with a byte-order mark, and the strict UTF-8 codec.
#include "Orbwell/helper/UTF8File.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Orbwell/helper/DebugLogFile.h"

namespace {

const char ByteOrderMark[] = "\xEF\xBB\xBF";
const int LineBufferSize = 16384;  // 16383 bytes of a line and a terminating zero

bool isScalarValue(unsigned long c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

bool UTF8File::encodeUTF8(const std::wstring& in, std::string& out) {
  std::string bytes;
  bytes.reserve(in.size() * 4 + 1);  // four bytes at most per code point
  for (wchar_t wc : in) {
    // wchar_t is signed on Linux: a negative value is no code point.
    if (wc < 0) return false;
    unsigned long c = static_cast<unsigned long>(wc);
    if (!isScalarValue(c)) return false;
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.swap(bytes);
  return true;
}

bool UTF8File::decodeUTF8(const std::string& in, std::wstring& out) {
  std::wstring text;
  text.reserve(in.size() + 1);  // never more code points than bytes
  const size_t size = in.size();
  size_t i = 0;
  while (i < size) {
    unsigned char lead = static_cast<unsigned char>(in[i]);
    unsigned long c;
    size_t length;
    unsigned long minimum;  // the smallest code point that needs this length: shorter is overlong
    if (lead < 0x80) {
      text += static_cast<wchar_t>(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      c = lead & 0x1F;
      length = 2;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      c = lead & 0x0F;
      length = 3;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      c = lead & 0x07;
      length = 4;
      minimum = 0x10000;
    } else {
      return false;  // a stray continuation byte, an overlong C0/C1 lead or a lead above U+10FFFF
    }
    if (size - i < length) return false;  // truncated sequence
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || !isScalarValue(c)) return false;
    text += static_cast<wchar_t>(c);
    i += length;
  }
  out.swap(text);
  return true;
}

void UTF8File::wstringToChar(const std::wstring& in, std::string& out, bool quiet) {
  std::string converted;
  if (encodeUTF8(in, converted)) {
    out.swap(converted);
  } else if (!quiet) {
    OBW_LOG(L"UTF8File::wstringToChar() error: could not convert string; input string = " << in);
  }
}

void UTF8File::charToWstring(const std::string& in, std::wstring& out) {
  std::wstring converted;
  if (decodeUTF8(in, converted)) {
    out.swap(converted);
  } else {
    OBW_LOG(L"UTF8File::charToWstring() error: could not convert string; output string = " << out);
  }
}

UTF8File::UTF8File() {}

UTF8File::UTF8File(const FilePath& path) : filePath(path) {}

UTF8File::~UTF8File() {
  if (fileStream.is_open()) fileStream.close();
}

void UTF8File::setFilePath(const FilePath& path) {
  if (!filePath.path.empty()) {
    OBW_LOG(L"UTF8File::setFilePath(): filePath is not empty. Are you sure you haven't already started "
            L"writing to a file?");
  }
  filePath = path;
}

bool UTF8File::isOpen() const { return fileStream.is_open(); }

void UTF8File::checkParentDir() {
  // Works on the UTF-8 form, which the file system sees. A bare file name lives in the current
  // folder and "/name" in the root: there is nothing to create for either.
  const std::string& utf8 = filePath.utf8Path;
  std::string::size_type slash = utf8.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  FilePath parent;
  std::wstring::size_type wideSlash = filePath.path.rfind(L'/');
  parent.path = filePath.path.substr(0, wideSlash == std::wstring::npos ? 0 : wideSlash);
  parent.utf8Path = utf8.substr(0, slash);
  if (parent.exists()) return;
  OBW_LOG(L"UTF8File: !filePath.getParent().exists()");
  if (parent.createAsDirectory()) {
    OBW_LOG(L"UTF8File: Created parent dir: " << filePath.path);
  } else {
    OBW_LOG(L"UTF8File: checkParentDir() could not create parent dir: " << parent.path);
  }
}

void UTF8File::initStream(bool forReading) {
  if (failed) return;
  checkParentDir();
  // The path's UTF-8 form was made (and any conversion error logged) when the path was set.
  const std::string& utf8 = filePath.utf8Path;
  // A file in the missing home is never written: a "~" folder in the working folder is not the home.
  if (!utf8.empty() && (forReading || !filePath.isInMissingHome())) {
    if (forReading) {
      fileStream.open(utf8.c_str(), std::ios::in | std::ios::binary);
      char mark[3] = {0, 0, 0};
      fileStream.read(mark, 3);
      if (fileStream && std::memcmp(mark, ByteOrderMark, 3) != 0) fileStream.seekg(0);
    } else {
      fileStream.open(utf8.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
      fileStream.write(ByteOrderMark, 3);
    }
  }
  if (!fileStream.is_open() || !fileStream) {
    failed = true;
    if (fileStream.is_open()) fileStream.close();
    OBW_LOG(L"UTF8File: Could not open file: " << filePath.path);
    return;
  }
  openForReading = forReading;
  openForWriting = !forReading;
}

bool UTF8File::readLine(std::wstring& line) {
  // Cleared first so that a line that does not decode never returns the previous line's text.
  line.clear();
  if (!fileStream.is_open() && !failed) initStream(true);
  if (failed || !openForReading || !fileStream) return true;
  char buffer[LineBufferSize];
  buffer[0] = '\0';
  fileStream.getline(buffer, LineBufferSize);
  charToWstring(std::string(buffer), line);  // a zero byte inside the line ends its text
  return fileStream.eof() || fileStream.fail();
}

void UTF8File::readFile(std::wstring& text, bool addNewlines) {
  std::wstring all;
  std::wstring line;
  for (;;) {
    if (failed || openForWriting) break;
    if (fileStream.is_open() && (fileStream.eof() || fileStream.fail())) break;
    readLine(line);
    all += line;
    if (addNewlines) all += L'\n';
  }
  text.swap(all);
}

void UTF8File::writeText(const std::wstring& text, bool flush) {
  if (!fileStream.is_open() && !failed) initStream(false);
  if (failed || !openForWriting) return;
  std::string bytes;
  wstringToChar(text, bytes, false);
  fileStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (flush) fileStream.flush();
}

bool UTF8File::writeWholeFile(const FilePath& path, const std::wstring& text) {
  if (path.utf8Path.empty()) return false;
  // The process id keeps two programs writing the same file at once from sharing a temporary file.
  FilePath temporary(path.path + L"." + std::to_wstring(static_cast<long>(getpid())) + L".tmp");
  bool written;
  {
    UTF8File out(temporary);
    out.writeText(text, false);
    written = out.close();
  }
  if (temporary.utf8Path.empty()) return false;
  if (written && std::rename(temporary.utf8Path.c_str(), path.utf8Path.c_str()) == 0) return true;
  std::remove(temporary.utf8Path.c_str());
  return false;
}

bool UTF8File::close() {
  if (!fileStream.is_open()) return false;
  bool ok = !failed && static_cast<bool>(fileStream);
  fileStream.close();
  return ok && !fileStream.fail();
}

UTF8File& operator<<(UTF8File& file, const std::wstring& text) {
  file.writeText(text, false);
  return file;
}
