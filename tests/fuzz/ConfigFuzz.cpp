// Fuzz target: reading "config.txt". The input becomes the file in a private settings folder, then
// the application's eight registrations are handled with and without arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/CmdLineParams.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

namespace {

std::string configPath;

class Checker : public CmdLineCallback {
public:
  void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) override {
    static const std::set<std::wstring> valued = {L"width", L"height", L"drawer", L"audioAPI"};
    static const std::set<std::wstring> switches = {L"window", L"mute", L"debug", L"help"};
    // Values replayed from the file are never empty; switches replayed from it carry no value.
    if (valued.count(name)) {
      if (value.empty()) std::abort();
    } else if (switches.count(name)) {
      if (!value.empty() || name == L"help") std::abort();  // no argument given, so no help
    } else {
      std::abort();
    }
    ++calls;
  }
  int calls = 0;
};

void handle(const std::vector<std::wstring>& arguments) {
  Checker checker;
  CmdLineParams params(arguments);
  params.registerCallback(L"width", L"--width", L"-w", true, L"-1", &checker);
  params.registerCallback(L"height", L"--height", L"-h", true, L"-1", &checker);
  params.registerCallback(L"window", L"--window", L"-win", false, L"0", &checker);
  params.registerCallback(L"mute", L"--mute", L"-m", false, L"", nullptr);
  params.registerCallback(L"drawer", L"--drawer", L"-d", true, L"", &checker);
  params.registerCallback(L"audioAPI", L"--audio-api", L"-a", true, L"SDL", &checker);
  params.registerCallback(L"debug", L"--debug", L"-debug", false, L"0", &checker);
  params.registerCallback(L"help", L"--help", L"-help", false, L"0", &checker);
  params.handleParameters();
  if (checker.calls > 7) std::abort();  // at most one call per registration, help excluded
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configPath = fuzzsupport::settingsFile("configfuzz", "config.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::writeFile(configPath, data, size);
  handle({});
  handle({L"-m"});
  // An existing file is never rewritten.
  if (fuzzsupport::readFile(configPath) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  return 0;
}
