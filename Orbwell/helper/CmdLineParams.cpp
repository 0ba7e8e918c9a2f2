// CmdLineParams: matches the registered flags against the arguments and merges them with "config.txt".
#include "Orbwell/helper/CmdLineParams.h"

#include <iostream>

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/ConfigFile.h"

// Looks up registered flags in the arguments and passes what it finds to their receivers, filling
// gaps from stored settings. Registrations must come before handleParameters, which walks them in
// order and also seeds the stored keys from them. The object is its own receiver for "help", so
// the usage text is printed from inside that walk.
CmdLineParams::CmdLineParams(const std::vector<std::wstring>& args) : arguments(args) {
  registerCallback(L"help", L"--help", L"-help", false, L"", this);
}

void CmdLineParams::registerCallback(const std::wstring& name, const std::wstring& longFlag,
                                     const std::wstring& shortFlag, bool takesValue,
                                     const std::wstring& defaultValue, CmdLineCallback* callback) {
  ParameterCallback parameter;
  parameter.name = name;
  parameter.longFlag = longFlag;
  parameter.shortFlag = shortFlag;
  parameter.takesValue = takesValue;
  // ConfigFile leaves empty values out of the file, so "0" gives a parameter without a default a
  // line there.
  parameter.defaultValue = defaultValue.empty() ? std::wstring(L"0") : defaultValue;
  parameter.callback = callback;
  parameters.push_back(parameter);
}

void CmdLineParams::handleParameters() {
  // Reads the file now; its destructor, at the end of this function, writes the collected values
  // if no file exists by then.
  ConfigFile config(*this);
  const bool firstRun = !config.wasFileRead();
  for (const ParameterCallback& parameter : parameters) {
    // The first match wins: "-w 800 -w 1024" yields 800. A position equal to the argument count
    // means the flag is absent.
    size_t position = 0;
    while (position < arguments.size() && arguments[position] != parameter.longFlag &&
           arguments[position] != parameter.shortFlag) {
      ++position;
    }
    if (position < arguments.size()) {
      // The value argument is not consumed: later registrations still see it as a possible flag.
      std::wstring value;
      // A flag in last place has no follower, so its receiver gets an empty value.
      if (parameter.takesValue && position + 1 < arguments.size()) value = arguments[position + 1];
      if (parameter.callback) parameter.callback->cmdLineParameterFound(parameter.name, value);
      // With "-w 800" a first run writes the line "-w 800". Once the file exists, this changes the
      // map alone, so the argument holds for this run.
      config.setParameterValue(parameter.shortFlag, parameter.takesValue ? value : std::wstring(L"1"));
    } else if (firstRun) {
      // The default is recorded without calling the receiver; a later run delivers it if the
      // parameter takes a value.
      config.setParameterValue(parameter.shortFlag, parameter.defaultValue);
    } else if (parameter.takesValue) {
      std::wstring stored = config.getParameterValue(parameter.shortFlag);
      if (!stored.empty() && parameter.callback) parameter.callback->cmdLineParameterFound(parameter.name, stored);
    } else if (arguments.empty() && parameter.name != L"help") {
      // Stored switches are replayed only for a run without arguments. A stored "help" never is:
      // a first run with "--help" would otherwise make every later plain run print the usage and end.
      std::wstring stored = config.getParameterValue(parameter.shortFlag);
      // A switch is stored as "1" when given and "0" by default, so "0" counts as off here.
      if (!stored.empty() && stored != L"0" && parameter.callback) {
        parameter.callback->cmdLineParameterFound(parameter.name, std::wstring());
      }
    }
  }
}

void CmdLineParams::cmdLineParameterFound(const std::wstring& name, const std::wstring& /*value*/) {
  if (name != L"help") return;
  std::wostream& out = std::wcout;
  out << std::endl;
  out << AppSettings::applicationName << std::endl;
  out << std::endl;
  out << L"Usage:" << std::endl;
  out << AppSettings::applicationName;
  // This line follows the registrations, while the flag descriptions below are fixed text and need
  // editing by hand when a flag is added.
  for (const ParameterCallback& parameter : parameters) {
    out << L" " << parameter.shortFlag;
    if (parameter.takesValue) out << L" [val]";
  }
  out << std::endl;
  out << std::endl;
  out << L"Flags:" << std::endl;
  out << L"--width [val] | -w [val]:\tSet the width of the window." << std::endl;
  out << L"--height [val] | -h [val]:\tSet the height of the window." << std::endl;
  out << L"--window | -win:\t\tSets whether to start the game in a window rather than fullscreen." << std::endl;
  out << L"--mute | -m:\t\tSwitches off the sound output." << std::endl;
  out << L"--drawer [name] | -d [name]:\t\tSets the renderer to use. Can be GLESDrawer (newer, more "
         L"efficient) or GLImmediateDrawer (older, more compatible)."
      << std::endl;
  out << L"--audio-api [name] | -a [name]:\t\tSets the audio API to use.  Can be SDL, DirectSound, ASIO, "
         L"MME, ALSA, JACK, OSS, CoreAudio."
      << std::endl;
  out << L"--debug | -debug:\t\t\t\tOutput debug info to <home dir>/TovekDebugFile<some long number>.txt."
      << std::endl;
  out << L"--help | -help:\t\t\t\tDisplay this help." << std::endl;
}
