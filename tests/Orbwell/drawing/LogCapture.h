// LogCapture: collects the debug log's messages for the length of a scope (drawing tests).
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "Orbwell/helper/DebugLogFile.h"

class LogCapture {
public:
  LogCapture() {
    DebugLogFile::getInstance().setListener([this](const std::wstring& m) { messages.push_back(m); });
  }
  ~LogCapture() { DebugLogFile::getInstance().setListener(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether some message contains the text.
  bool contains(const std::wstring& text) const { return count(text) > 0; }
  int count(const std::wstring& text) const {
    int n = 0;
    for (const std::wstring& m : messages) n += m.find(text) != std::wstring::npos ? 1 : 0;
    return n;
  }
  // Index of the first message containing the text, -1 when none.
  int indexOf(const std::wstring& text) const {
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (messages[i].find(text) != std::wstring::npos) return static_cast<int>(i);
    }
    return -1;
  }

  // Expects each text in some message, every one in a later message than the text before it.
  void expectInOrder(std::initializer_list<const wchar_t*> texts) const {
    int previous = -1;
    for (const wchar_t* text : texts) {
      const int index = indexOf(text);
      EXPECT_GT(index, previous) << std::string(text, text + std::wcslen(text)) << " missing or out of order";
      if (index >= 0) previous = index;
    }
  }

  std::vector<std::wstring> messages;
};
