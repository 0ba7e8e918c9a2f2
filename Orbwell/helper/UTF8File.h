// UTF8File: a UTF-8 text file with a byte-order mark, read by lines or written by text; and the
// strict UTF-8 <-> wide-string conversions used wherever text leaves or enters the program.
#pragma once

#include <fstream>
#include <string>

#include "Orbwell/helper/FilePath.h"

class UTF8File {
public:
  UTF8File();
  explicit UTF8File(const FilePath& path);
  ~UTF8File();
  UTF8File(const UTF8File&) = delete;
  UTF8File& operator=(const UTF8File&) = delete;

  // Replaces the path (warns when one was set already); an open stream stays on the old file.
  void setFilePath(const FilePath& path);
  const FilePath& getFilePath() const { return filePath; }

  // Reads the next line (at most 16383 bytes, the 0A dropped) into `line`; true when there is
  // nothing more to read. A line that is not valid UTF-8 comes back empty (and is logged).
  bool readLine(std::wstring& line);
  // All remaining lines, each followed by U+000A when addNewlines is set.
  void readFile(std::wstring& text, bool addNewlines);
  // Appends the text in UTF-8 (the first write creates/truncates the file and writes EF BB BF).
  void writeText(const std::wstring& text, bool flush);

  // Writes `text` as the whole file (the byte-order mark first) into a temporary file beside it and
  // renames that over the path, so that a write cut short (a full disk, a kill) leaves no half file,
  // only what was there before. True when the new file is in place; on failure the temporary file
  // is removed and the caller reports it (UTF8File logs only its own open failures).
  static bool writeWholeFile(const FilePath& path, const std::wstring& text);

  bool hasFailed() const { return failed; }
  bool isOpen() const;
  // Closes the stream; true when it was open and every write so far reached the file.
  bool close();

  // Wide to UTF-8. A character with no UTF-8 form leaves `out` unchanged and logs unless quiet.
  static void wstringToChar(const std::wstring& in, std::string& out, bool quiet);
  // UTF-8 to wide; invalid input leaves `out` unchanged and logs the error.
  static void charToWstring(const std::string& in, std::wstring& out);
  // The same conversions reporting success, for callers that must tell failure from empty.
  static bool encodeUTF8(const std::wstring& in, std::string& out);
  static bool decodeUTF8(const std::string& in, std::wstring& out);

  FilePath filePath;
  std::fstream fileStream;
  bool failed = false;

private:
  void initStream(bool forReading);
  void checkParentDir();
  bool openForReading = false;
  bool openForWriting = false;
};

UTF8File& operator<<(UTF8File& file, const std::wstring& text);
