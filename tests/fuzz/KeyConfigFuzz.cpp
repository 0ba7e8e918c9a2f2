// Fuzz target: reading "keyconfig.txt". The input becomes the file in a private settings folder; the
// SDL key manager reads it and takes the game's defaults. A well-formed file is read whole, line by
// line; the defaults give each action a key; an existing file is never rewritten.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Orbwell/AppSettings.h"
#include "Orbwell/SDL1.2Backend/SDL1_2KeyManager.h"
#include "Orbwell/helper/UTF8File.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

namespace {

std::string keyConfigPath;

// The game's defaults, in the order it adds them.
const wchar_t* const Defaults[][2] = {
    {L"P1Up", L"CursorUp"}, {L"P1Up", L"w"}, {L"P1Left", L"CursorLeft"}, {L"P1Left", L"a"},
    {L"P1Right", L"CursorRight"}, {L"P1Right", L"d"}, {L"P1Down", L"CursorDown"}, {L"P1Down", L"s"},
    {L"Escape", L"Escape"}, {L"Action", L"Space"}, {L"Action", L"z"}, {L"DrawBars", L"b"},
};
const size_t Actions = 7;  // P1Up, P1Left, P1Right, P1Down, Escape, Action, DrawBars

bool hasKey(const KeyManager& keys, const std::wstring& action) {
  for (const auto& entry : keys.getMappings()) {
    if (entry.second == action) return true;
  }
  return false;
}

// The mappings the file's complete lines give (key name, action), or false when the file holds
// what the reader may cut short: a line that is not UTF-8, holds a zero byte or is too long.
bool expectedMappings(const std::string& bytes, std::vector<std::pair<std::wstring, std::wstring>>& out) {
  if (bytes.size() < 3) return false;  // too short to open
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = bytes.substr(start, end - start);
    std::wstring text;
    if (line.size() > 16383 || line.find('\0') != std::string::npos || !UTF8File::decodeUTF8(line, text)) {
      return false;
    }
    const std::wstring::size_type blank = text.find(L' ');
    if (blank == std::wstring::npos) out.push_back(std::make_pair(text, text));
    else out.push_back(std::make_pair(text.substr(blank + 1), text.substr(0, blank)));
  }
  return true;
}

void check(const std::string& bytes) {
  SDL1_2KeyManager keys;
  if (keys.hadNoConfigFile()) std::abort();
  size_t lineEnds = 0;
  for (char c : bytes) lineEnds += c == '\n' ? 1 : 0;
  // A line is taken only with its line feed; a well-formed file is taken whole.
  if (keys.getMappings().size() > lineEnds) std::abort();
  std::vector<std::pair<std::wstring, std::wstring>> expected;
  if (expectedMappings(bytes, expected)) {
    std::vector<std::pair<std::wstring, std::wstring>> read(keys.getMappings().begin(), keys.getMappings().end());
    std::sort(expected.begin(), expected.end());
    std::sort(read.begin(), read.end());
    if (read != expected) std::abort();
  }
  // The defaults give every action a key, at most one default per action.
  for (const auto& entry : Defaults) keys.addMapping(entry[0], entry[1], true);
  if (keys.getMappings().size() > lineEnds + Actions) std::abort();
  for (const auto& entry : Defaults) {
    if (!hasKey(keys, entry[0])) std::abort();
  }
  // Every mapping answers for its key name.
  std::vector<std::wstring> actions;
  for (const auto& entry : keys.getMappings()) {
    keys.getActions(entry.first, actions);
    if (std::find(actions.begin(), actions.end(), entry.second) == actions.end()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  keyConfigPath = fuzzsupport::settingsFile("keyconfigfuzz", "keyconfig.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzsupport::writeFile(keyConfigPath, data, size);
  check(bytes);
  // An existing file is never rewritten.
  if (fuzzsupport::readFile(keyConfigPath) != bytes) std::abort();
  return 0;
}
