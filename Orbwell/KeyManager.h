// KeyManager: key names to action names, kept in "keyconfig.txt" beside "config.txt".
#pragma once

#include <map>
#include <string>
#include <vector>

class KeyManager {
public:
  // Reads "keyconfig.txt" (absent: first run, written at exit).
  KeyManager();
  // Writes "keyconfig.txt" in ascending key-name order when it did not exist at start, as a whole
  // (a write cut short leaves no file, and the next run is a first run again).
  virtual ~KeyManager();

  // Adds keyName -> action. With onlyIfUnmapped, when the file was read at start, does nothing if
  // the action already has any key.
  void addMapping(const std::wstring& action, const std::wstring& keyName, bool onlyIfUnmapped);
  // Clears `actions` and appends every action mapped to keyName, in the order added.
  void getActions(const std::wstring& keyName, std::vector<std::wstring>& actions) const;

  bool hadNoConfigFile() const { return noConfigFile; }
  const std::multimap<std::wstring, std::wstring>& getMappings() const { return mappings; }

protected:
  void loadMappings();
  void saveMappings();

  std::multimap<std::wstring, std::wstring> mappings;
  bool noConfigFile = false;
};
