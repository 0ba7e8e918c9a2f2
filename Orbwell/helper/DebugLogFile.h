// DebugLogFile: the one process-wide diagnostic log (buffer plus a UTF-8 file in the home folder).
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "Orbwell/helper/UTF8File.h"

class DebugLogFile {
public:
  // The one instance, constructed by the first call. Main thread only; no lock.
  static DebugLogFile& getInstance();

  // Switches writing to the file on or off (the application turns it on for "--debug").
  void setLogging(bool on);
  bool isLogging() const { return logging; }

  // Appends the buffer to the file (opening it on the first write) when logging is on,
  // then empties the buffer in every case. Never re-enters itself.
  void writeBuffer();

  // Receives every message text as it leaves the buffer, whether logging is on or off (a test aid;
  // main thread only). Messages it logs itself are dropped.
  void setListener(std::function<void(const std::wstring&)> listener);

  UTF8File file;
  // Callers compose messages here with ordinary insertions; narrow text is widened byte by byte.
  std::wostringstream stream;
  bool logging = false;

private:
  DebugLogFile();
  bool writing = false;  // guards against re-entry from messages logged while writing
  std::function<void(const std::wstring&)> listener;
};

// Logs one message in the three-line form: the text, the source location line, an empty line.
// Usage: OBW_LOG(L"Thread: No backend thread implementation exists!");
//        OBW_LOG(L"UTF8File: Could not open file: " << path.path);
#define OBW_LOG(message)                                                              \
  do {                                                                                \
    DebugLogFile& obwLog_ = DebugLogFile::getInstance();                              \
    obwLog_.stream << message << L"\n";                                               \
    obwLog_.stream << L"\t\t\t\t\t\t\t\t\t\t(" << __FILE__ << L"  line:" << __LINE__ \
                   << L")\n\n";                                                       \
    obwLog_.writeBuffer();                                                            \
  } while (0)
