// CmdLineParams: the registry of command-line parameters, merged with "config.txt" on every run.
#pragma once

#include <string>
#include <vector>

// Receives each parameter value that CmdLineParams::handleParameters finds (empty for a switch).
class CmdLineCallback {
public:
  virtual ~CmdLineCallback() {}
  virtual void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) = 0;
};

class CmdLineParams : public CmdLineCallback {
public:
  struct ParameterCallback {
    std::wstring name;
    std::wstring longFlag;
    std::wstring shortFlag;  // also the key in "config.txt"
    bool takesValue = false;
    std::wstring defaultValue;  // never empty: "" is stored as "0"
    CmdLineCallback* callback = nullptr;  // not owned; may be null
  };

  // Copies the arguments (the program's name left out) and registers its own "help".
  explicit CmdLineParams(const std::vector<std::wstring>& arguments);

  void registerCallback(const std::wstring& name, const std::wstring& longFlag,
                        const std::wstring& shortFlag, bool takesValue,
                        const std::wstring& defaultValue, CmdLineCallback* callback);
  // Calls the receivers for the parameters found and merges with "config.txt". Call once.
  void handleParameters();
  // "help" prints the usage text on the wide standard output; other names are ignored.
  void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) override;

  const std::vector<std::wstring>& getArguments() const { return arguments; }
  const std::vector<ParameterCallback>& getParameters() const { return parameters; }

  std::vector<std::wstring> arguments;
  std::vector<ParameterCallback> parameters;
};
