// ConfigFile: reads "config.txt" into a key-value map, and writes it once, atomically, on a first run.
#include "Orbwell/helper/ConfigFile.h"

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/helper/DebugLogFile.h"

ConfigFile::ConfigFile(const CmdLineParams& params) {
  file.setFilePath(FilePath::getAppDataPath().getChild(AppSettings::applicationName).getChild(L"config.txt"));
  for (const CmdLineParams::ParameterCallback& parameter : params.getParameters()) {
    values.insert(std::make_pair(parameter.shortFlag, std::wstring()));
  }
  if (!file.getFilePath().exists()) return;
  fileRead = true;
  std::wstring line;
  // The line that comes with the end report is not used: a last line without a line end is lost.
  while (!file.readLine(line)) {
    std::wstring::size_type blank = line.find(L' ');
    std::wstring key = blank == std::wstring::npos ? line : line.substr(0, blank);
    std::wstring value = blank == std::wstring::npos ? line : line.substr(blank + 1);
    if (!key.empty() && !value.empty()) values[key] = value;
  }
}

ConfigFile::~ConfigFile() {
  const FilePath& target = file.getFilePath();
  if (target.exists()) return;
  std::wstring text;
  for (const auto& entry : values) {
    if (!entry.second.empty()) text += entry.first + L" " + entry.second + L"\n";
  }
  if (text.empty()) return;
  // A write cut short leaves no file: the next run is a first run again.
  if (!UTF8File::writeWholeFile(target, text)) OBW_LOG(L"ConfigFile: Could not write " << target.path);
}

void ConfigFile::setParameterValue(const std::wstring& key, const std::wstring& value) { values[key] = value; }

std::wstring ConfigFile::getParameterValue(const std::wstring& key) const {
  auto found = values.find(key);
  return found == values.end() ? std::wstring() : found->second;
}
