// SDL1_2KeyManager: the key manager's SDL 1.2 half: key names of keyboard, joystick button, hat and
// axis events, and their actions.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "Orbwell/KeyManager.h"

class SDL1_2KeyManager : public KeyManager {
public:
  // Axis values strictly inside (-AxisDeadZone, AxisDeadZone) count as the centre word; SDL's axis
  // range is -32768..32767, and a resting stick drifts by a few thousand.
  static const int AxisDeadZone = 8000;

  // The plain key name of a symbol ("CursorUp", "a", "F1"); "" for symbols without a name.
  std::wstring getKeyString(SDLKey key) const;
  // 4 Meta, else 3 Alt, else 2 Shift, else 1 Ctrl, else 0; the locks and Mode are ignored.
  int getModVal(SDLMod& modifiers) const;
  // The modifier-prefixed name ("Shift-a"; one prefix, Meta over Alt over Shift over Ctrl).
  std::wstring getPrefixedKeyString(const SDL_keysym& key) const;
  // "Joy<n>Button<b>".
  std::wstring getJoyButtonText(SDL_JoyButtonEvent& event) const;
  // "Joy<n>Hat<h>" then Up/Down then Left/Right; "Joy<n>Hat<h>" alone for the centre.
  std::wstring getJoyHatText(SDL_JoyHatEvent& event) const;
  // "Joy<n>" then the axis word (Left/Centre/Right, Up/Centre/Down, TriggerLeft/TriggerCentre/
  // TriggerRight, Left2/Centre2/Right2, Up2/Centre2/Down2 for axes 0 to 4, nothing above); the
  // axis number itself is not part of the name. Dead zone: see AxisDeadZone.
  std::wstring getJoyAxisText(SDL_JoyAxisEvent& event) const;

  // The actions of each event's key name (the vector is cleared first).
  void getActions(SDL_keysym& key, std::vector<std::wstring>& actions) const;
  void getActions(SDL_JoyButtonEvent& event, std::vector<std::wstring>& actions) const;
  void getActions(SDL_JoyHatEvent& event, std::vector<std::wstring>& actions) const;
  void getActions(SDL_JoyAxisEvent& event, std::vector<std::wstring>& actions) const;
  using KeyManager::getActions;
};
