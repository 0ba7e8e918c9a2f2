// AppSettings: the engine's half of the settings object (defaults and the parameter map); the game
// defines the hooks and the two static strings.
#include "Orbwell/AppSettings.h"

AppSettings::AppSettings() {
  // Background, lit cell, unlit cell, fade.
  loadingColours[0] = ThreeFloats(0.0f, 0.0f, 0.0f);
  loadingColours[1] = ThreeFloats(1.0f, 0.5f, 0.5f);
  loadingColours[2] = ThreeFloats(0.0f, 0.0f, 1.0f);
  loadingColours[3] = ThreeFloats(0.0f, 0.0f, 0.0f);
}

void AppSettings::cmdLineParameterFound(const std::wstring& name, const std::wstring& value) {
  // insert keeps an existing entry: the first value given for a name stays.
  parameters.insert(std::make_pair(name, value));
}
