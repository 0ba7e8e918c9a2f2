// LogCapture: splits what the debug log hands its listener back into the messages' own texts.
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include "Orbwell/helper/DebugLogFile.h"

namespace {

// OBW_LOG follows each text with a line of ten tabs and the source location in brackets, then an empty line.
const wchar_t LocationStart[] = L"\n\t\t\t\t\t\t\t\t\t\t(";

// One text from the log may hold several messages (those logged while the log was writing).
void splitMessages(const std::wstring& text, std::vector<std::wstring>& messages) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t location = text.find(LocationStart, start);
    if (location == std::wstring::npos) {
      // Written without the location line: the rest is one message.
      std::wstring rest = text.substr(start);
      while (!rest.empty() && rest.back() == L'\n') rest.pop_back();
      messages.push_back(rest);
      return;
    }
    messages.push_back(text.substr(start, location - start));
    const std::size_t lineEnd = text.find(L'\n', location + 1);
    if (lineEnd == std::wstring::npos) return;
    start = lineEnd + 1;
    if (start < text.size() && text[start] == L'\n') ++start;  // the empty line
  }
}

}  // namespace

LogCapture::LogCapture() {
  DebugLogFile::getInstance().setListener([this](const std::wstring& text) { splitMessages(text, messages); });
}

LogCapture::~LogCapture() { DebugLogFile::getInstance().setListener(nullptr); }

int LogCapture::countContaining(const std::wstring& text) const {
  int n = 0;
  for (const std::wstring& m : messages) n += m.find(text) != std::wstring::npos ? 1 : 0;
  return n;
}

int LogCapture::firstContaining(const std::wstring& text) const {
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].find(text) != std::wstring::npos) return static_cast<int>(i);
  }
  return -1;
}

int LogCapture::countStartingWith(const std::wstring& prefix) const {
  int n = 0;
  for (const std::wstring& m : messages) n += m.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return n;
}

int LogCapture::countExactly(const std::wstring& text) const {
  int n = 0;
  for (const std::wstring& m : messages) n += m == text ? 1 : 0;
  return n;
}

std::vector<std::wstring> LogCapture::outOfOrder(std::initializer_list<const wchar_t*> texts) const {
  std::vector<std::wstring> wrong;
  int previous = -1;
  for (const wchar_t* text : texts) {
    const int index = firstContaining(text);
    if (index <= previous) wrong.push_back(text);
    if (index >= 0) previous = index;
  }
  return wrong;
}

void LogCapture::expectInOrder(std::initializer_list<const wchar_t*> texts) const {
  for (const std::wstring& text : outOfOrder(texts)) {
    ADD_FAILURE() << std::string(text.begin(), text.end()) << " missing or out of order";
  }
}
