// Fuzz target: reading "config.txt". The input becomes the file in a private settings folder, then
// the application's eight registrations are handled with and without arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/CmdLineParams.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

namespace {

std::string folderPath;
std::string appDirPath;
std::string configPath;

// Leaves nothing behind in /tmp when the fuzzer ends normally.
void removeFolder() {
  std::remove(configPath.c_str());
  rmdir(appDirPath.c_str());
  rmdir(folderPath.c_str());
}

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

std::string readAll(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/orbwell-configfuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  setenv("XDG_CONFIG_HOME", folder, 1);
  setenv("HOME", folder, 1);
  folderPath = folder;
  appDirPath = folderPath + "/VortaneFuzz";
  if (mkdir(appDirPath.c_str(), 0700) != 0) std::abort();
  configPath = appDirPath + "/config.txt";
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(configPath.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  handle({});
  handle({L"-m"});
  // An existing file is never rewritten.
  if (readAll(configPath) != bytes) std::abort();
  return 0;
}
