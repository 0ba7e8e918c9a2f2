// SDL1_2KeyManager: builds key names from SDL 1.2 key symbols, modifiers and joystick events.
#include "Orbwell/SDL1.2Backend/SDL1_2KeyManager.h"

// Turns SDL keyboard, joystick button, hat and axis events into name strings, which the getActions
// overloads hand to the base class to find the matching actions. A key event goes through
// getPrefixedKeyString, which puts at most one modifier word before the result of getKeyString;
// the joystick events each have their own text builder. The methods change no member, so a given
// event yields the same name each time.
std::wstring SDL1_2KeyManager::getKeyString(SDLKey key) const {
  const int code = static_cast<int>(key);
  // Printable symbols are their own ASCII character (SDL 1.2 has no symbol 37 and no capitals).
  if ((code >= 33 && code <= 36) || (code >= 38 && code <= 64) || (code >= 91 && code <= 122)) {
    return std::wstring(1, static_cast<wchar_t>(code));
  }
  // Keypad digits and function keys are consecutive in SDLKey, so the offset gives the number:
  // SDLK_KP0 + 7 becomes NumPad7, and SDLK_F1 + 11 becomes F12.
  if (code >= SDLK_KP0 && code <= SDLK_KP9) return L"NumPad" + std::to_wstring(code - SDLK_KP0);
  if (code >= SDLK_F1 && code <= SDLK_F15) return L"F" + std::to_wstring(code - SDLK_F1 + 1);
  switch (key) {
    case SDLK_BACKSPACE: return L"Backspace";
    case SDLK_TAB: return L"Tab";
    case SDLK_CLEAR: return L"Clear";
    case SDLK_RETURN: return L"Return";
    case SDLK_PAUSE: return L"Pause";
    case SDLK_ESCAPE: return L"Escape";
    case SDLK_SPACE: return L"Space";
    case SDLK_DELETE: return L"Delete";
    case SDLK_KP_PERIOD: return L"NumPad.";
    case SDLK_KP_DIVIDE: return L"NumPad/";
    case SDLK_KP_MULTIPLY: return L"NumPad*";
    case SDLK_KP_MINUS: return L"NumPad-";
    case SDLK_KP_PLUS: return L"NumPad+";
    case SDLK_KP_ENTER: return L"NumPadEnter";
    case SDLK_KP_EQUALS: return L"NumPad=";
    case SDLK_UP: return L"CursorUp";
    case SDLK_DOWN: return L"CursorDown";
    case SDLK_RIGHT: return L"CursorRight";
    case SDLK_LEFT: return L"CursorLeft";
    case SDLK_INSERT: return L"Insert";
    case SDLK_HOME: return L"Home";
    case SDLK_END: return L"End";
    case SDLK_PAGEUP: return L"PageUp";
    case SDLK_PAGEDOWN: return L"PageDown";
    case SDLK_HELP: return L"Help";
    case SDLK_PRINT: return L"PrintScreen";
    // The prefix is still added to an empty name, so such a key with Alt held comes out as "Alt-".
    default: return L"";
  }
}

// Tests the strongest modifier first and returns at once, the same ranking getPrefixedKeyString
// reaches by overwriting: Ctrl with Alt gives 3. Each KMOD mask covers both the left and right
// key.
int SDL1_2KeyManager::getModVal(SDLMod& modifiers) const {
  if (modifiers & KMOD_META) return 4;
  if (modifiers & KMOD_ALT) return 3;
  if (modifiers & KMOD_SHIFT) return 2;
  if (modifiers & KMOD_CTRL) return 1;
  return 0;
}

std::wstring SDL1_2KeyManager::getPrefixedKeyString(const SDL_keysym& key) const {
  // Later assignments win: Meta over Alt over Shift over Ctrl, one prefix only.
  std::wstring prefix;
  if (key.mod & KMOD_CTRL) prefix = L"Ctrl-";
  if (key.mod & KMOD_SHIFT) prefix = L"Shift-";
  if (key.mod & KMOD_ALT) prefix = L"Alt-";
  if (key.mod & KMOD_META) prefix = L"Meta-";
  // SDL leaves the symbol unshifted, so Shift with the A key gives "Shift-a".
  return prefix + getKeyString(key.sym);
}

std::wstring SDL1_2KeyManager::getJoyButtonText(SDL_JoyButtonEvent& event) const {
  return L"Joy" + std::to_wstring(event.which) + L"Button" + std::to_wstring(event.button);
}

std::wstring SDL1_2KeyManager::getJoyHatText(SDL_JoyHatEvent& event) const {
  std::wstring name = L"Joy" + std::to_wstring(event.which) + L"Hat" + std::to_wstring(event.hat);
  // The value is a bit mask in which a diagonal sets one vertical and one horizontal bit, hence
  // two separate tests: up and left gives "Joy0Hat0UpLeft".
  if (event.value & SDL_HAT_UP) {
    name += L"Up";
  } else if (event.value & SDL_HAT_DOWN) {
    name += L"Down";
  }
  if (event.value & SDL_HAT_LEFT) {
    name += L"Left";
  } else if (event.value & SDL_HAT_RIGHT) {
    name += L"Right";
  }
  return name;
}

std::wstring SDL1_2KeyManager::getJoyAxisText(SDL_JoyAxisEvent& event) const {
  // Words towards negative, centre and towards positive, for axes 0 to 4.
  static const wchar_t* const Words[5][3] = {
      {L"Left", L"Centre", L"Right"},
      {L"Up", L"Centre", L"Down"},
      {L"TriggerLeft", L"TriggerCentre", L"TriggerRight"},
      {L"Left2", L"Centre2", L"Right2"},
      {L"Up2", L"Centre2", L"Down2"},
  };
  std::wstring name = L"Joy" + std::to_wstring(event.which);
  // Must come before the table lookup, which has five rows; axes 5 and above of one joystick all
  // share the bare "Joy" name.
  if (event.axis >= 5) return name;
  int column = 1;
  // Both limits count as deflected: -8000 picks column 0, 7999 stays in column 1, and 8000 picks
  // column 2.
  if (event.value <= -AxisDeadZone) {
    column = 0;
  } else if (event.value >= AxisDeadZone) {
    column = 2;
  }
  return name + Words[event.axis][column];
}

void SDL1_2KeyManager::getActions(SDL_keysym& key, std::vector<std::wstring>& actions) const {
  KeyManager::getActions(getPrefixedKeyString(key), actions);
}

void SDL1_2KeyManager::getActions(SDL_JoyButtonEvent& event, std::vector<std::wstring>& actions) const {
  KeyManager::getActions(getJoyButtonText(event), actions);
}

void SDL1_2KeyManager::getActions(SDL_JoyHatEvent& event, std::vector<std::wstring>& actions) const {
  KeyManager::getActions(getJoyHatText(event), actions);
}

// The centre has a name too, so an axis returning to rest also looks up actions, for example those
// of "Joy0Centre".
void SDL1_2KeyManager::getActions(SDL_JoyAxisEvent& event, std::vector<std::wstring>& actions) const {
  KeyManager::getActions(getJoyAxisText(event), actions);
}
