// LogCapture: the debug log's messages for the length of a scope, and the ways the tests match them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Listens to the one debug log from construction to destruction (main thread); only one may live at a time.
// Every match function names its rule: a message containing a text, beginning with it, or equal to it.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int countContaining(const std::wstring& text) const;
  bool anyContaining(const std::wstring& text) const { return countContaining(text) > 0; }
  // Index of the first message containing the text, -1 when none.
  int firstContaining(const std::wstring& text) const;
  int countStartingWith(const std::wstring& prefix) const;
  bool anyStartingWith(const std::wstring& prefix) const { return countStartingWith(prefix) > 0; }
  int countExactly(const std::wstring& text) const;

  // Expects each text in some message, the first message containing it later than the one of the text before.
  void expectInOrder(std::initializer_list<const wchar_t*> texts) const;
  // The texts that expectInOrder would report, in their order; for code that cannot use gtest's expectations.
  std::vector<std::wstring> outOfOrder(std::initializer_list<const wchar_t*> texts) const;

  // Each message's own text, without the source-location line the log adds, in the order logged.
  std::vector<std::wstring> messages;
};
