// AppHarness: the engine run as a whole program with test states, a recording drawer and a recording
// sounder; ORBWELL_HARNESS_SCENARIO picks what the start state does. Its states report through the
// debug log ("Harness: ..."), which AppProcessTest reads after the process has ended. With
// ORBWELL_HARNESS_REPORT every message also goes to that file, for runs that can have no log.
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/Application.h"
#include "Orbwell/GameState.h"
#include "Orbwell/KeyManager.h"
#include "Orbwell/SDL1.2Backend/SDLMain.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "support/RecordingDrawer.h"
#include "support/RecordingSounder.h"
#include "support/TestHooks.h"

namespace {

// Set once in main, before SDL_main starts the engine, then read by the key mapping hook and by
// the first update of HarnessStart. It stays empty when the environment names no scenario; the
// first update then does nothing and the mappings are those of the "events" run.
std::wstring scenario;

// Queues a key event as if the keyboard had sent it. The event is zeroed first, so the scancode
// and the unicode value are 0, and SDL copies it into its queue, so the local may go out of scope.
void pushKey(Uint8 type, SDLKey key, SDLMod mod) {
  SDL_Event event = {};
  event.type = type;
  event.key.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

// The position is in window pixels, not in drawing units: 64,48 in a 640x480 window reaches the
// state as 128,72, because the drawing area is 1280x720.
void pushButton(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
  SDL_Event event = {};
  event.type = type;
  event.button.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// Every event kind the main loop dispatches, then the quit request.
void pushEventSequence() {
  pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE);
  pushKey(SDL_KEYUP, SDLK_SPACE, KMOD_NONE);
  // Two modifiers are held while the mapping asks for "Shift-a" only. The test expects Fire all
  // the same, with modifier 2.
  pushKey(SDL_KEYDOWN, SDLK_a, SDLMod(KMOD_LSHIFT | KMOD_LCTRL));
  // No mapping names this key, so it shows that an unmapped key still reaches the state, with an
  // empty action.
  pushKey(SDL_KEYDOWN, SDLK_F13, KMOD_NONE);
  SDL_Event motion = {};
  motion.type = SDL_MOUSEMOTION;
  // The middle of a 640x480 window: 320 * 1280 / 640 = 640 and 240 * 720 / 480 = 360, which is
  // what the test looks for.
  motion.motion.x = 320;
  motion.motion.y = 240;
  SDL_PushEvent(&motion);
  pushButton(SDL_MOUSEBUTTONDOWN, 1, 64, 48);
  pushButton(SDL_MOUSEBUTTONUP, 1, 64, 48);
  // SDL 1.2 reports the wheel as buttons. The press of button 4 is expected as mouseWheel up, its
  // release as an ordinary mouseUp 4.
  pushButton(SDL_MOUSEBUTTONDOWN, 4, 0, 0);
  pushButton(SDL_MOUSEBUTTONUP, 4, 0, 0);
  SDL_Event joyButton = {};
  joyButton.type = SDL_JOYBUTTONDOWN;
  joyButton.jbutton.which = 0;
  joyButton.jbutton.button = 3;
  SDL_PushEvent(&joyButton);
  SDL_Event hat = {};
  hat.type = SDL_JOYHATMOTION;
  hat.jhat.which = 0;
  hat.jhat.hat = 0;
  hat.jhat.value = SDL_HAT_UP;
  SDL_PushEvent(&hat);
  // The same event is sent again with only the value changed. Centring the hat is what releases
  // HatUp, so the pair gives a keyDown and then a keyUp.
  hat.jhat.value = SDL_HAT_CENTERED;
  SDL_PushEvent(&hat);
  SDL_Event axis = {};
  axis.type = SDL_JOYAXISMOTION;
  axis.jaxis.which = 0;
  axis.jaxis.axis = 0;
  // The lowest value of the signed 16-bit axis, expected in joyMove as exactly -1.
  axis.jaxis.value = -32768;
  SDL_PushEvent(&axis);
  SDL_Event quitEvent = {};
  // This must stay last: the queue is first in, first out, so the events before it are handled
  // before the loop ends.
  quitEvent.type = SDL_QUIT;
  SDL_PushEvent(&quitEvent);
}

// Acts on its first update according to the scenario; the handlers then log what they are given.
// AppProcessTest compares these lines word for word, so a change of wording here needs the same
// change there.
class HarnessStart : public GameState {
public:
  HarnessStart(Application& app, boost::shared_ptr<Sounder>& sounder) : GameState(app, sounder) {
    OBW_LOG(L"Harness: start state created");
  }
  ~HarnessStart() override { OBW_LOG(L"Harness: start state destroyed"); }

  void update() override {
    // Counting keeps the scenario to a single run, so no event is queued twice. The count is also
    // logged after a state switch, where the test expects 1.
    ++updates;
    if (updates != 1) return;
    if (scenario == L"window") {
      const SDL_Surface* surface = SDL_GetVideoSurface();
      // AppProcess removes this variable from the environment it hands down, so a value found here
      // was set within this process.
      const char* centred = std::getenv("SDL_VIDEO_CENTERED");
      OBW_LOG(L"Harness: surface " << surface->w << L"x" << surface->h << L" centred="
                                   << (centred ? centred : "unset"));
      quit();
    } else if (scenario == L"events") {
      // The events are only queued here; their handlers run once this update has returned and the
      // loop polls again.
      pushEventSequence();
    } else if (scenario == L"switch") {
      // One press is enough, since Space carries two mappings in this scenario: Switch goes to
      // this state and Second to the one that follows.
      pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE);
    } else if (scenario == L"wait") {
      // The parent waits for this line before it sends SIGTERM. Nothing is queued and quit() is
      // not called, so the program runs on until the signal.
      OBW_LOG(L"Harness: running");
    }
  }
  void draw(boost::shared_ptr<Drawer>&, float) override {}
  void keyDown(const std::wstring& action, const std::wstring& key, int modifier) override {
    OBW_LOG(L"Harness: keyDown [" << action << L"] [" << key << L"] " << modifier);
    // "Switch" is mapped only in the switch scenario, so in the others this handler does no more
    // than log.
    if (action == L"Switch") {
      nextState(L"HarnessNext", L"");
      // Still alive: the main loop holds this state until the handler returns.
      OBW_LOG(L"Harness: start handler continues after " << updates << L" updates");
    }
  }
  void keyUp(const std::wstring& action, const std::wstring& key, int modifier) override {
    OBW_LOG(L"Harness: keyUp [" << action << L"] [" << key << L"] " << modifier);
  }
  void mouseDown(int button, const TwoFloats& p) override {
    OBW_LOG(L"Harness: mouseDown " << button << L" " << p.x << L"," << p.y);
  }
  void mouseUp(int button, const TwoFloats& p) override {
    OBW_LOG(L"Harness: mouseUp " << button << L" " << p.x << L"," << p.y);
  }
  void mouseMove(const TwoFloats& p) override { OBW_LOG(L"Harness: mouseMove " << p.x << L"," << p.y); }
  void mouseWheel(bool down) override { OBW_LOG(L"Harness: mouseWheel " << (down ? L"down" : L"up")); }
  void joyMove(const std::wstring& action, float value, int joystick, int axis) override {
    OBW_LOG(L"Harness: joyMove [" << action << L"] " << value << L" " << joystick << L" " << axis);
  }
  std::wstring getName() const override { return L"HarnessStart"; }

  // Registered by address in main's initialise hook, so it needs static storage that lasts as long
  // as the application may create states.
  static GameStateCreator<HarnessStart> creator;

private:
  int updates = 0;
};
GameStateCreator<HarnessStart> HarnessStart::creator;

// The target of the switch scenario. It receives the second action of the key press that replaced
// HarnessStart, and quits on it, which ends the run without a further event.
class HarnessNext : public GameState {
public:
  HarnessNext(Application& app, boost::shared_ptr<Sounder>& sounder) : GameState(app, sounder) {
    OBW_LOG(L"Harness: next state created");
  }
  ~HarnessNext() override { OBW_LOG(L"Harness: next state destroyed"); }
  void draw(boost::shared_ptr<Drawer>&, float) override {}
  void keyDown(const std::wstring& action, const std::wstring& key, int) override {
    OBW_LOG(L"Harness: next keyDown [" << action << L"] [" << key << L"]");
    quit();
  }
  std::wstring getName() const override { return L"HarnessNext"; }

  static GameStateCreator<HarnessNext> creator;
};
GameStateCreator<HarnessNext> HarnessNext::creator;

}  // namespace

// Reads the environment and installs the hooks before handing over to SDL_main, as the engine
// calls them while it starts. The command line is passed on untouched, and the engine's result
// becomes the exit status.
int main(int argc, char** argv) {
  const char* chosen = std::getenv("ORBWELL_HARNESS_SCENARIO");
  // Widens byte by byte, which is enough for the plain ASCII scenario names.
  if (chosen) scenario.assign(chosen, chosen + std::string(chosen).size());
  // Static, so that the listener can use it without capturing it and so that it is still there for
  // messages logged after this block has been left.
  static std::ofstream report;
  if (const char* reportPath = std::getenv("ORBWELL_HARNESS_REPORT")) {
    report.open(reportPath, std::ios::binary | std::ios::app);
    DebugLogFile::getInstance().setListener([](const std::wstring& text) {
      std::string bytes;
      UTF8File::wstringToChar(text, bytes, true);
      // Flushed after each message, so the report holds everything logged so far even if the
      // process is killed.
      report << bytes << std::flush;
    });
  }

  testhooks::initialise = [](AppSettings&, CmdLineParams&, Application* app, KeyManager& keys, std::wstring&) {
    // The flag is true for HarnessStart alone, the state the event loop creates first.
    app->registerGameState(L"HarnessStart", &HarnessStart::creator, true);
    app->registerGameState(L"HarnessNext", &HarnessNext::creator, false);
    // Both mappings share one key and their order matters: Switch has to be delivered first, so
    // that Second finds the new state in place.
    if (scenario == L"switch") {
      keys.addMapping(L"Switch", L"Space", true);
      keys.addMapping(L"Second", L"Space", true);
    } else {
      // Two actions on Space show that one key press is delivered once per mapping, Action before
      // Jump.
      keys.addMapping(L"Action", L"Space", true);
      keys.addMapping(L"Jump", L"Space", true);
      keys.addMapping(L"Fire", L"Shift-a", true);
      keys.addMapping(L"Button", L"Joy0Button3", true);
      keys.addMapping(L"HatUp", L"Joy0Hat0Up", true);
      keys.addMapping(L"Steer", L"Joy0Left", true);
    }
  };
  testhooks::getDrawer = [](const std::wstring& name) {
    // Logs the name as it arrives; the windowed start test expects it to be empty when no drawer
    // was chosen.
    OBW_LOG(L"Harness: drawer asked for [" << name << L"]");
    return boost::shared_ptr<Drawer>(new RecordingDrawer());
  };
  testhooks::getSounder = []() { return boost::shared_ptr<Sounder>(new RecordingSounder()); };
  return SDL_main(argc, argv);
}
