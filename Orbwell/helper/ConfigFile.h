// ConfigFile: "config.txt" in the application's folder of the application-data folder.
#pragma once

#include <map>
#include <string>

#include "Orbwell/helper/UTF8File.h"

class CmdLineParams;

class ConfigFile {
public:
  // Locates and reads "config.txt" (keys: the registrations' short flags).
  explicit ConfigFile(const CmdLineParams& params);
  // On a first run (no file at this moment) writes the non-empty values in key order, as a whole
  // (UTF8File::writeWholeFile) so that a failed write leaves no file.
  ~ConfigFile();

  void setParameterValue(const std::wstring& key, const std::wstring& value);
  std::wstring getParameterValue(const std::wstring& key) const;
  bool wasFileRead() const { return fileRead; }

  UTF8File file;
  std::map<std::wstring, std::wstring> values;
  bool fileRead = false;
};
