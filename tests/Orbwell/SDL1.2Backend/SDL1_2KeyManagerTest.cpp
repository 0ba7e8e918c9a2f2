// Key names of SDL 1.2 keyboard and joystick events, and the actions looked up under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Orbwell/SDL1.2Backend/SDL1_2KeyManager.h"
#include "support/HelperTestSupport.h"

namespace {

using helpertest::ScopedEnv;
using helpertest::TempDir;

// Each test gets an empty settings folder, so no "keyconfig.txt" is read or left behind elsewhere.
class SDL1_2KeyManagerTest : public ::testing::Test {
protected:
  // The folder has to be declared before the two environment entries, which read its path while
  // they are being initialised.
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path};
  ScopedEnv home{"HOME", dir.path};
};

// The symbol is an int because some rows use numbers for which SDL 1.2 has no constant, such as 37
// and 65.
struct KeyCase {
  int symbol;
  int modifiers;
  const wchar_t* plain;     // getKeyString
  const wchar_t* prefixed;  // the name getActions looks up
  int modValue;
};

// Left and right modifiers count alike, and of several held at once only the one with the highest
// value is used: Meta 4, Alt 3, Shift 2, Ctrl 1. So Ctrl with Shift gives "Shift-a" and 2. Caps
// Lock, Num Lock and Mode are ignored.
TEST_F(SDL1_2KeyManagerTest, KeyboardNamesWithModifiers) {
  const KeyCase cases[] = {
      {SDLK_a, KMOD_NONE, L"a", L"a", 0},
      {SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, L"a", L"Shift-a", 2},
      {SDLK_F1, KMOD_LCTRL | KMOD_RALT | KMOD_LSHIFT, L"F1", L"Alt-F1", 3},
      {SDLK_UP, KMOD_RMETA | KMOD_LALT, L"CursorUp", L"Meta-CursorUp", 4},
      {SDLK_z, KMOD_RCTRL, L"z", L"Ctrl-z", 1},
      {SDLK_SPACE, KMOD_CAPS | KMOD_NUM | KMOD_MODE, L"Space", L"Space", 0},
      {SDLK_CAPSLOCK, KMOD_NONE, L"", L"", 0},
      {SDLK_CAPSLOCK, KMOD_LCTRL, L"", L"Ctrl-", 1},
      {SDLK_LSHIFT, KMOD_LSHIFT, L"", L"Shift-", 2},
      {SDLK_EXCLAIM, KMOD_NONE, L"!", L"!", 0},
      {SDLK_QUOTEDBL, KMOD_NONE, L"\"", L"\"", 0},
      {SDLK_DOLLAR, KMOD_NONE, L"$", L"$", 0},
      {37, KMOD_NONE, L"", L"", 0},  // SDL 1.2 has no symbol for '%'
      {SDLK_AMPERSAND, KMOD_NONE, L"&", L"&", 0},
      {SDLK_AT, KMOD_NONE, L"@", L"@", 0},
      {65, KMOD_NONE, L"", L"", 0},  // no capital letters
      {SDLK_LEFTBRACKET, KMOD_NONE, L"[", L"[", 0},
      {SDLK_BACKQUOTE, KMOD_NONE, L"`", L"`", 0},
      {SDLK_DELETE, KMOD_NONE, L"Delete", L"Delete", 0},
      {123, KMOD_NONE, L"", L"", 0},
      {SDLK_BACKSPACE, KMOD_NONE, L"Backspace", L"Backspace", 0},
      {SDLK_TAB, KMOD_NONE, L"Tab", L"Tab", 0},
      {SDLK_CLEAR, KMOD_NONE, L"Clear", L"Clear", 0},
      {SDLK_RETURN, KMOD_NONE, L"Return", L"Return", 0},
      {SDLK_PAUSE, KMOD_NONE, L"Pause", L"Pause", 0},
      {SDLK_ESCAPE, KMOD_NONE, L"Escape", L"Escape", 0},
      {SDLK_KP0, KMOD_NONE, L"NumPad0", L"NumPad0", 0},
      {SDLK_KP9, KMOD_NONE, L"NumPad9", L"NumPad9", 0},
      {SDLK_KP_PERIOD, KMOD_NONE, L"NumPad.", L"NumPad.", 0},
      {SDLK_KP_DIVIDE, KMOD_NONE, L"NumPad/", L"NumPad/", 0},
      {SDLK_KP_MULTIPLY, KMOD_NONE, L"NumPad*", L"NumPad*", 0},
      {SDLK_KP_MINUS, KMOD_NONE, L"NumPad-", L"NumPad-", 0},
      {SDLK_KP_PLUS, KMOD_NONE, L"NumPad+", L"NumPad+", 0},
      {SDLK_KP_ENTER, KMOD_NONE, L"NumPadEnter", L"NumPadEnter", 0},
      {SDLK_KP_EQUALS, KMOD_NONE, L"NumPad=", L"NumPad=", 0},
      {SDLK_DOWN, KMOD_NONE, L"CursorDown", L"CursorDown", 0},
      {SDLK_RIGHT, KMOD_NONE, L"CursorRight", L"CursorRight", 0},
      {SDLK_LEFT, KMOD_NONE, L"CursorLeft", L"CursorLeft", 0},
      {SDLK_INSERT, KMOD_NONE, L"Insert", L"Insert", 0},
      {SDLK_HOME, KMOD_NONE, L"Home", L"Home", 0},
      {SDLK_END, KMOD_NONE, L"End", L"End", 0},
      {SDLK_PAGEUP, KMOD_NONE, L"PageUp", L"PageUp", 0},
      {SDLK_PAGEDOWN, KMOD_NONE, L"PageDown", L"PageDown", 0},
      {SDLK_F15, KMOD_NONE, L"F15", L"F15", 0},
      {SDLK_NUMLOCK, KMOD_NONE, L"", L"", 0},  // 300: between F15 and Help
      {SDLK_HELP, KMOD_NONE, L"Help", L"Help", 0},
      {SDLK_PRINT, KMOD_NONE, L"PrintScreen", L"PrintScreen", 0},
      {SDLK_SYSREQ, KMOD_NONE, L"", L"", 0},
  };
  SDL1_2KeyManager keys;
  for (const KeyCase& c : cases) {
    SDL_keysym sym = {};
    sym.sym = static_cast<SDLKey>(c.symbol);
    sym.mod = static_cast<SDLMod>(c.modifiers);
    EXPECT_EQ(keys.getKeyString(sym.sym), c.plain) << "symbol " << c.symbol;
    // The prefix is added even when the symbol has no name: Caps Lock with Ctrl gives "Ctrl-" in
    // front of an empty text.
    EXPECT_EQ(keys.getPrefixedKeyString(sym), c.prefixed) << "symbol " << c.symbol;
    EXPECT_EQ(keys.getModVal(sym.mod), c.modValue) << "symbol " << c.symbol;
  }
}

// Actions are looked up by name, so two symbols with the same name could not be mapped apart.
TEST_F(SDL1_2KeyManagerTest, EveryNamedSymbolHasADistinctName) {
  SDL1_2KeyManager keys;
  std::vector<std::wstring> names;
  // Goes through every number below SDLK_LAST, including gaps without a constant; those and the
  // unnamed keys return an empty text and are left out.
  for (int symbol = 0; symbol < SDLK_LAST; ++symbol) {
    std::wstring name = keys.getKeyString(static_cast<SDLKey>(symbol));
    if (!name.empty()) names.push_back(name);
  }
  // Adding or removing a key name changes this count, so it has to be updated together with the
  // table of names.
  EXPECT_EQ(names.size(), 114u);
  std::sort(names.begin(), names.end());
  // Sorting puts equal names next to each other, so comparing neighbours is enough to find any
  // duplicate.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Joystick, button and hat numbers go into the names as SDL gives them, counted from 0 and without
// padding.
TEST_F(SDL1_2KeyManagerTest, JoystickButtonsAndHats) {
  SDL1_2KeyManager keys;
  SDL_JoyButtonEvent button = {};
  button.which = 0;
  button.button = 3;
  EXPECT_EQ(keys.getJoyButtonText(button), L"Joy0Button3");
  button.which = 12;
  button.button = 10;
  EXPECT_EQ(keys.getJoyButtonText(button), L"Joy12Button10");

  struct HatCase {
    int joystick, hat, value;
    const wchar_t* name;
  };
  // The vertical word comes first, although the SDL constants put it last: SDL_HAT_RIGHTUP becomes
  // "UpRight". The centre adds no word, which leaves the bare name of the hat.
  const HatCase hats[] = {
      {0, 0, SDL_HAT_CENTERED, L"Joy0Hat0"},
      {0, 0, SDL_HAT_UP, L"Joy0Hat0Up"},
      {0, 0, SDL_HAT_RIGHTUP, L"Joy0Hat0UpRight"},
      {0, 0, SDL_HAT_LEFTUP, L"Joy0Hat0UpLeft"},
      {0, 1, SDL_HAT_LEFTDOWN, L"Joy0Hat1DownLeft"},
      {1, 0, SDL_HAT_RIGHT, L"Joy1Hat0Right"},
      {2, 3, SDL_HAT_DOWN, L"Joy2Hat3Down"},
  };
  for (const HatCase& c : hats) {
    SDL_JoyHatEvent hat = {};
    hat.which = c.joystick;
    hat.hat = c.hat;
    hat.value = c.value;
    EXPECT_EQ(keys.getJoyHatText(hat), c.name);
  }
}

// The dead zone ends just before 8000 on both sides: 7999 is still the centre, 8000 already a
// direction. Axes 0 and 1 form the first stick, 2 the trigger, 3 and 4 the second stick with a "2"
// at the end. Axes 5 and 6 get no word at all.
TEST_F(SDL1_2KeyManagerTest, JoystickAxisWordsWithDeadZone) {
  struct AxisCase {
    int joystick, axis, value;
    const wchar_t* name;
  };
  // Both axes of the second stick share the name "Joy0Centre2" at rest, so a mapping to it cannot
  // tell which of them moved.
  const AxisCase cases[] = {
      {0, 0, -32768, L"Joy0Left"},
      {0, 0, -8000, L"Joy0Left"},
      {0, 0, -7999, L"Joy0Centre"},
      {0, 0, 0, L"Joy0Centre"},
      {0, 0, 7999, L"Joy0Centre"},
      {0, 0, 8000, L"Joy0Right"},
      {0, 1, -20000, L"Joy0Up"},
      {0, 1, 32767, L"Joy0Down"},
      {1, 2, -9000, L"Joy1TriggerLeft"},
      {1, 2, 100, L"Joy1TriggerCentre"},
      {1, 2, 9000, L"Joy1TriggerRight"},
      {0, 3, -9000, L"Joy0Left2"},
      {0, 3, 0, L"Joy0Centre2"},
      {0, 3, 9000, L"Joy0Right2"},
      {0, 4, -9000, L"Joy0Up2"},
      {0, 4, 0, L"Joy0Centre2"},
      {0, 4, 9000, L"Joy0Down2"},
      {0, 5, 32767, L"Joy0"},
      {0, 6, -32768, L"Joy0"},
  };
  SDL1_2KeyManager keys;
  for (const AxisCase& c : cases) {
    // Zeroed for each row, so that only the three fields set below can affect the name.
    SDL_JoyAxisEvent axis = {};
    axis.which = c.joystick;
    axis.axis = c.axis;
    axis.value = c.value;
    EXPECT_EQ(keys.getJoyAxisText(axis), c.name) << "axis " << c.axis << " value " << c.value;
  }
}

TEST_F(SDL1_2KeyManagerTest, EventsLookUpTheirNames) {
  SDL1_2KeyManager keys;
  keys.addMapping(L"Fire", L"Shift-a", true);
  keys.addMapping(L"Jump", L"Joy0Button3", true);
  keys.addMapping(L"HatUp", L"Joy1Hat0Up", true);
  keys.addMapping(L"SteerLeft", L"Joy0Left", true);
  // Shares its key with "Fire" except for the modifier, which shows that the lookup compares the
  // whole prefixed name.
  keys.addMapping(L"Plain", L"a", true);
  // Starts with an entry that must be gone after the first lookup: getActions() replaces the
  // contents of the list and does not append to it.
  std::vector<std::wstring> actions = {L"stale"};

  SDL_keysym sym = {};
  sym.sym = SDLK_a;
  sym.mod = KMOD_LSHIFT;
  keys.getActions(sym, actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"Fire"}));
  sym.mod = KMOD_NONE;
  keys.getActions(sym, actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"Plain"}));
  // "Alt-a" has no mapping, and there is no fallback to the plain "a"; the list comes back empty.
  sym.mod = KMOD_LALT;
  keys.getActions(sym, actions);
  EXPECT_TRUE(actions.empty());

  // The joystick number stays 0 from the zeroing, which together with button 3 gives
  // "Joy0Button3".
  SDL_JoyButtonEvent button = {};
  button.button = 3;
  keys.getActions(button, actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"Jump"}));

  SDL_JoyHatEvent hat = {};
  hat.which = 1;
  hat.value = SDL_HAT_UP;
  keys.getActions(hat, actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"HatUp"}));

  SDL_JoyAxisEvent axis = {};
  // Joystick 0 and axis 0 come from the zeroing, and -30000 lies beyond the dead zone, so the name
  // is "Joy0Left".
  axis.value = -30000;
  keys.getActions(axis, actions);
  EXPECT_EQ(actions, std::vector<std::wstring>({L"SteerLeft"}));
  // The value is still -30000, but axis 6 yields only "Joy0". No action is mapped to that, so the
  // result of the previous lookup is cleared.
  axis.axis = 6;
  keys.getActions(axis, actions);
  EXPECT_TRUE(actions.empty());
}

}  // namespace
