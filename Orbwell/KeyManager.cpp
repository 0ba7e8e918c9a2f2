// KeyManager: the key-name to action multimap, read from "keyconfig.txt" at start and written at exit
// on a first run.
#include "Orbwell/KeyManager.h"

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/FilePath.h"
#include "Orbwell/helper/UTF8File.h"

namespace {

FilePath keyConfigPath() {
  return FilePath::getAppDataPath().getChild(AppSettings::applicationName).getChild(L"keyconfig.txt");
}

}  // namespace

KeyManager::KeyManager() { loadMappings(); }

KeyManager::~KeyManager() {
  if (noConfigFile) saveMappings();
}

void KeyManager::addMapping(const std::wstring& action, const std::wstring& keyName, bool onlyIfUnmapped) {
  if (onlyIfUnmapped && !noConfigFile) {
    for (const auto& entry : mappings) {
      if (entry.second == action) return;
    }
  }
  // A multimap inserts after the entries with an equal key: equal key names keep their order.
  mappings.insert(std::make_pair(keyName, action));
}

void KeyManager::getActions(const std::wstring& keyName, std::vector<std::wstring>& actions) const {
  actions.clear();
  auto range = mappings.equal_range(keyName);
  for (auto it = range.first; it != range.second; ++it) actions.push_back(it->second);
}

void KeyManager::loadMappings() {
  FilePath path = keyConfigPath();
  if (!path.exists()) {
    noConfigFile = true;
    return;
  }
  UTF8File file(path);
  std::wstring line;
  // The text that comes with the end report is not used: a last line without a line feed is lost.
  while (!file.readLine(line)) {
    std::wstring::size_type blank = line.find(L' ');
    if (blank == std::wstring::npos) {
      mappings.insert(std::make_pair(line, line));
    } else {
      mappings.insert(std::make_pair(line.substr(blank + 1), line.substr(0, blank)));
    }
  }
}

void KeyManager::saveMappings() {
  if (mappings.empty()) return;  // no file at all rather than an empty one
  std::wstring text;
  for (const auto& entry : mappings) text += entry.second + L" " + entry.first + L"\n";
  // Written whole: the file is written only when it was missing, so a half file would never be mended.
  const FilePath path = keyConfigPath();
  if (!UTF8File::writeWholeFile(path, text)) OBW_LOG(L"KeyManager: Could not write " << path.path);
}
