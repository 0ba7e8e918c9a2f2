// The application frame without a window: frame timing, mouse mapping, parameters, state registration
// and switching, event dispatch to the current state, and the audio path's device handling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Orbwell/SDL1.2Backend/SDL1_2Application.h"
#include "support/HelperTestSupport.h"
#include "Orbwell/sound/Sounder.h"
#include "support/LogCapture.h"

namespace {

using helpertest::ScopedEnv;
using helpertest::TempDir;
using Timing = SDL1_2Application::FrameTiming;

// ---- timing

TEST(FrameTimingTest, FirstFrameAfterHalfASecondGivesOneUpdate) {
  // The constants follow from the numbers: the smoothed frame time moves 1/32 of the way from 1/60
  // s to the measured 0.5 s, so it becomes 0.01667 + 0.48333 / 32 = 0.03177.
  Timing timing;
  timing.addFrame(500);
  EXPECT_NEAR(timing.smoothedDelta, 1.0f / 60 + (0.5f - 1.0f / 60) / 32, 1e-6);
  EXPECT_NEAR(timing.smoothedDelta, 0.0318f, 1e-4);
  EXPECT_FLOAT_EQ(timing.accumulator, 1.0f / 48);  // cut to the ceiling
  EXPECT_TRUE(timing.takeStep());
  EXPECT_FALSE(timing.takeStep());
  // The ceiling of 1/48 s holds one and a quarter steps of 1/60 s. One step is taken, and the
  // 0.00417 s left over is a quarter of the next step.
  EXPECT_NEAR(timing.interpolation(), 0.25f, 1e-4);
}

// The bound holds because the accumulator is cut to 1/48 s, less than two steps of 1/60 s. Raising
// the ceiling to 1/30 s or more would let a slow frame run two updates.
TEST(FrameTimingTest, AtMostOneUpdatePerFrameWhateverTheFrameTime) {
  const uint32_t frameTimes[] = {1, 8, 16, 17, 33, 100, 1000, 60000};
  for (uint32_t frame : frameTimes) {
    Timing timing;
    uint32_t ticks = 0;
    for (int i = 0; i < 200; ++i) {
      // addFrame() takes the absolute tick count and works out the difference itself, so the frame
      // times are summed up here.
      ticks += frame;
      timing.addFrame(ticks);
      int steps = 0;
      while (timing.takeStep()) ++steps;
      ASSERT_LE(steps, 1) << "frame time " << frame;
      // Once takeStep() has refused, less than a whole step remains, which keeps the interpolation
      // at or above 0 and below 1.
      ASSERT_GE(timing.interpolation(), 0.0f);
      ASSERT_LT(timing.interpolation(), 1.0f);
    }
  }
}

// At 120 fps every second frame gets an update, so the game keeps its 60 updates per second. At 30
// fps the limit of one update per frame leaves 30 per second, and the game runs at half speed.
TEST(FrameTimingTest, SteadyFrameRatesSetTheGameSpeed) {
  struct RateCase {
    const char* label;
    uint32_t periodMicros;  // frame period
    double expectedUpdatesPerFrame;
  };
  const RateCase cases[] = {{"60 fps", 16667, 1.0}, {"120 fps", 8333, 0.5}, {"30 fps", 33333, 1.0}};
  for (const RateCase& c : cases) {
    Timing timing;
    uint64_t micros = 0;
    int updates = 0;
    const int frames = 3000;
    for (int i = 0; i < frames; ++i) {
      // Summing in microseconds and cutting to milliseconds afterwards gives the uneven ticks of a
      // real millisecond counter: a period of 16667 yields steps of 16, 17 and 17 ms, with no
      // drift in the average.
      micros += c.periodMicros;
      timing.addFrame(static_cast<uint32_t>(micros / 1000));
      while (timing.takeStep()) ++updates;
    }
    // The smoothing needs about a hundred frames to settle from its start value.
    EXPECT_NEAR(static_cast<double>(updates) / frames, c.expectedUpdatesPerFrame, 0.03) << c.label;
  }
}

TEST(FrameTimingTest, TickCounterWrapIsHarmless) {
  Timing timing;
  // Unsigned 32-bit subtraction gives 0 - 0xFFFFFFF0 = 16. A wider or signed type for the
  // difference would turn the wrap into a huge or negative frame time.
  timing.lastTicks = 0xFFFFFFF0u;
  timing.addFrame(0x00000000u);  // 16 ms later, across the wrap
  EXPECT_NEAR(timing.smoothedDelta, 1.0f / 60 + (0.016f - 1.0f / 60) / 32, 1e-6);
  EXPECT_EQ(timing.lastTicks, 0u);
}

// ---- mouse mapping

TEST(MouseMappingTest, WindowAndDrawingAreaMapLinearly) {
  // Each axis is scaled by the ratio of the two sizes, here 1280 / 2560 = 0.5. The reverse mapping
  // doubles, so the point (640, 360) returns to (1280, 720).
  const TwoFloats window(2560, 1440), area(1280, 720);
  EXPECT_EQ(SDL1_2Application::windowToDrawingArea(TwoFloats(1280, 720), window, area), TwoFloats(640, 360));
  EXPECT_EQ(SDL1_2Application::windowToDrawingArea(TwoFloats(0, 0), window, area), TwoFloats(0, 0));
  EXPECT_EQ(SDL1_2Application::drawingAreaToWindow(TwoFloats(640, 360), window, area), TwoFloats(1280, 720));
  // A 640x480 window under the same area: the axes scale separately.
  EXPECT_EQ(SDL1_2Application::windowToDrawingArea(TwoFloats(64, 48), TwoFloats(640, 480), area),
            TwoFloats(128, 72));
}

// Converting a float outside the range of uint16_t, or NaN, is undefined in C++, so the limits
// have to be applied before the cast. The fraction is dropped, not rounded: 1279.9 gives 1279.
TEST(MouseMappingTest, WarpCoordinatesAreTruncatedAndClamped) {
  struct WarpCase {
    float in;
    uint16_t out;
  };
  const WarpCase cases[] = {{0.0f, 0},          {1279.9f, 1279},   {-0.5f, 0},
                            {-300.0f, 0},       {65535.0f, 65535}, {1e9f, 65535},
                            {std::numeric_limits<float>::quiet_NaN(), 0},
                            {std::numeric_limits<float>::infinity(), 65535}};
  for (const WarpCase& c : cases) EXPECT_EQ(SDL1_2Application::toWarpCoordinate(c.in), c.out) << c.in;
}

// ---- an application without a window

std::vector<std::wstring>* journal = nullptr;

// Lines are dropped while the journal pointer is null, which it is whenever no ApplicationTest
// fixture exists.
void note(const std::wstring& line) {
  if (journal) journal->push_back(line);
}

// Records every handler call; a keyDown with the action "Switch" switches to "Other" from inside the
// handler and then touches its own member, which must still be alive.
class JournalState : public GameState {
public:
  JournalState(Application& app, boost::shared_ptr<Sounder>& sounder, const std::wstring& name)
      : GameState(app, sounder), name(name) {
    note(name + L" created");
  }
  // Reads the state's own name, so the line is written while the object's members still exist; its
  // place in the journal shows when the application let go of the state.
  ~JournalState() override { note(name + L" destroyed"); }
  void draw(boost::shared_ptr<Drawer>&, float) override {}
  // The call is noted before the switch, so the journal shows the creation of the next state
  // between this line and "handler returns".
  void keyDown(const std::wstring& action, const std::wstring& key, int modifier) override {
    note(name + L" keyDown " + action + L"|" + key + L"|" + std::to_wstring(modifier));
    if (action == L"Switch") {
      nextState(L"Other", L"");
      note(name + L" handler returns");
    }
  }
  void keyUp(const std::wstring& action, const std::wstring& key, int modifier) override {
    note(name + L" keyUp " + action + L"|" + key + L"|" + std::to_wstring(modifier));
  }
  // std::to_wstring prints a float with six decimals, which is why the expected lines read
  // -1.000000 and 0.999969.
  void joyMove(const std::wstring& action, float value, int joystick, int axis) override {
    note(name + L" joyMove " + action + L"|" + std::to_wstring(value) + L"|" + std::to_wstring(joystick) + L"|" +
         std::to_wstring(axis));
  }
  // This is the name given in the constructor, not the key used at registration: a FirstState
  // registered as "Play" still answers "First".
  std::wstring getName() const override { return name; }

  std::wstring name;
};

// Fixes the journal name here, so that the state can be built from the application and the sounder
// alone.
struct FirstState : JournalState {
  FirstState(Application& app, boost::shared_ptr<Sounder>& sounder) : JournalState(app, sounder, L"First") {}
};
struct OtherState : JournalState {
  OtherState(Application& app, boost::shared_ptr<Sounder>& sounder) : JournalState(app, sounder, L"Other") {}
};
// The applications get the addresses of these creators. Static storage keeps them alive longer
// than any application made in a test body.
GameStateCreator<FirstState> firstCreator;
GameStateCreator<OtherState> otherCreator;

// Points the journal at its own list for the length of one test. An application is a local of the
// test body, so its last state is destroyed, and noted, while the list still exists.
class ApplicationTest : public ::testing::Test {
protected:
  ApplicationTest() { journal = &lines; }
  // The body of a destructor runs before the members are destroyed, so the pointer is cleared
  // before the list it points to goes away.
  ~ApplicationTest() override { journal = nullptr; }

  // Members are initialised in the order of declaration, and both environment entries read
  // dir.path, so the folder has to stay first.
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path};
  ScopedEnv home{"HOME", dir.path};
  std::vector<std::wstring> lines;
};

TEST_F(ApplicationTest, WidthAndHeightKeepTheirValueUnlessTheTextIsANumber) {
  struct ParseCase {
    const wchar_t* text;
    int expected;
  };
  // Leading blanks are skipped and reading stops at the first character that is no digit, so
  // "1024x768" gives 1024. Text without a leading number, or with one too large for an int, leaves
  // the starting value of -1.
  const ParseCase cases[] = {{L"640", 640},        {L"  800", 800},         {L"1024x768", 1024},
                             {L"-1", -1},          {L"0", 0},               {L"abc", -1},
                             {L"", -1},            {L"x640", -1},           {L"99999999999", -1},
                             {L"-99999999999", -1}, {L"2147483647", 2147483647}};
  for (const ParseCase& c : cases) {
    // A new application for each row, since a rejected text keeps the value from before and would
    // otherwise show the result of the previous row.
    SDL1_2Application app;
    app.cmdLineParameterFound(L"width", c.text);
    app.cmdLineParameterFound(L"height", c.text);
    // Copies character by character from wide to narrow, which is enough because the texts are
    // plain ASCII.
    const std::string text(c.text, c.text + std::wstring(c.text).size());
    EXPECT_EQ(app.getWidth(), c.expected) << "\"" << text << "\"";
    EXPECT_EQ(app.getHeight(), c.expected) << "\"" << text << "\"";
  }
}

TEST_F(ApplicationTest, SwitchesAndNamesFromTheCommandLine) {
  SDL1_2Application app;
  EXPECT_FALSE(app.isWindowed());
  EXPECT_EQ(app.getAudioApi(), L"SDL");
  app.cmdLineParameterFound(L"window", L"");
  app.cmdLineParameterFound(L"mute", L"");
  app.cmdLineParameterFound(L"drawer", L"GLImmediateDrawer");
  app.cmdLineParameterFound(L"audioAPI", L"JACK");
  // An unknown parameter is accepted without ending the program, as the check of isQuitting()
  // below shows.
  app.cmdLineParameterFound(L"unknown", L"5");
  EXPECT_TRUE(app.isWindowed());
  EXPECT_TRUE(app.isMuted());
  EXPECT_EQ(app.getDrawerName(), L"GLImmediateDrawer");
  EXPECT_EQ(app.getAudioApi(), L"JACK");
  EXPECT_FALSE(app.isQuitting());
  // Capturing starts only here, so the message found below comes from the "help" parameter.
  LogCapture log;
  app.cmdLineParameterFound(L"help", L"");
  EXPECT_TRUE(app.isQuitting());
  EXPECT_TRUE(log.anyStartingWith(L"SDL1.2Application: quit() called."));
}

TEST_F(ApplicationTest, FirstRegistrationWinsAndTheStartStateResolves) {
  SDL1_2Application app;
  EXPECT_EQ(app.getDrawingAreaSize(), TwoFloats(0, 0));
  app.registerGameState(L"Play", &firstCreator, false);
  // The two arguments are handled apart: the creator of a name already taken is dropped, while the
  // start flag still counts.
  app.registerGameState(L"Play", &otherCreator, true);  // ignored, but Play becomes the start state
  app.registerGameState(L"Other", &otherCreator, false);
  EXPECT_EQ(app.getStartState(), L"Play");

  LogCapture log;
  // The placeholder is replaced by the registered start state "Play". The state made is "First",
  // which proves that the creator registered first was kept.
  app.nextState(L"-start state-", L"ignored");
  ASSERT_TRUE(app.getCurrentState());
  EXPECT_EQ(app.getCurrentState()->getName(), L"First");
  EXPECT_TRUE(log.anyStartingWith(L"SDL1_2Application: New state created: Play"));

  // A name without a creator is logged and the current state stays in place, so a failed switch
  // adds nothing to the journal.
  app.nextState(L"LoadingScreen", L"");
  EXPECT_TRUE(log.anyStartingWith(L"SDL1_2Application: Could not find a GameStateCreator for LoadingScreen"));
  EXPECT_EQ(app.getCurrentState()->getName(), L"First");  // unchanged

  // Nothing else holds the old state: it is gone before its successor is made.
  app.nextState(L"Other", L"");
  EXPECT_EQ(lines, std::vector<std::wstring>({L"First created", L"First destroyed", L"Other created"}));
}

// SDL_Event is a C union, so it is zeroed before the fields in use are set. The modifiers arrive
// as an int because combining SDLMod values with | gives an int, which C++ does not turn back into
// the enum by itself.
SDL_Event keyEvent(Uint8 type, SDLKey key, int mod) {
  SDL_Event event = {};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.mod = static_cast<SDLMod>(mod);
  return event;
}

TEST_F(ApplicationTest, KeysReachTheStateOncePerActionAndASwitchTakesEffectForTheNextAction) {
  SDL1_2Application app;
  // Two actions on one key make a single event call the handler twice, and the switch happens
  // between the two calls.
  app.getKeyManager().addMapping(L"Switch", L"Space", true);
  app.getKeyManager().addMapping(L"Second", L"Space", true);
  app.getKeyManager().addMapping(L"Fire", L"Alt-F1", true);
  app.registerGameState(L"Play", &firstCreator, true);
  app.registerGameState(L"Other", &otherCreator, false);
  app.nextState(L"-start state-", L"");

  // A key without a mapping still reaches the state once, with an empty action.
  SDL_Event unmapped = keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_NONE);
  app.handleEvent(unmapped);
  // With three modifiers held, Alt decides: the lookup uses "Alt-F1" and the value is 3. The
  // handler gets the plain name "F1" without the prefix.
  SDL_Event alt = keyEvent(SDL_KEYUP, SDLK_F1, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT);
  app.handleEvent(alt);
  SDL_Event space = keyEvent(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE);
  app.handleEvent(space);
  // Unlike a switch from outside, the old state here outlives the creation of its successor,
  // because it has to last until its handler has returned.
  EXPECT_EQ(lines, std::vector<std::wstring>({
                       L"First created",
                       L"First keyDown |q|0",
                       L"First keyUp Fire|F1|3",
                       L"First keyDown Switch|Space|0",
                       L"Other created",
                       L"First handler returns",
                       L"First destroyed",
                       L"Other keyDown Second|Space|0",
                   }));
}

TEST_F(ApplicationTest, JoystickEventsReachTheState) {
  SDL1_2Application app;
  app.getKeyManager().addMapping(L"Jump", L"Joy0Button3", true);
  app.getKeyManager().addMapping(L"Steer", L"Joy1Left", true);
  app.getKeyManager().addMapping(L"Up", L"Joy0Hat0Up", true);
  app.getKeyManager().addMapping(L"UpRight", L"Joy0Hat0UpRight", true);
  app.registerGameState(L"Play", &firstCreator, true);
  app.nextState(L"Play", L"");
  // Drops the "First created" line, so that only the events below are compared.
  lines.clear();

  SDL_Event event = {};
  event.type = SDL_JOYBUTTONDOWN;
  event.jbutton.button = 3;
  app.handleEvent(event);
  event.type = SDL_JOYBUTTONUP;
  event.jbutton.button = 2;
  app.handleEvent(event);

  // The event kinds share the memory of the union, so values left from the button event would show
  // up as axis fields.
  event = SDL_Event();
  event.type = SDL_JOYAXISMOTION;
  event.jaxis.which = 1;
  event.jaxis.axis = 0;
  // The value is divided by 32768: -32768 gives exactly -1, and 32767 gives 0.999969. The second
  // falls on the right side, which has no mapping, so the move arrives with an empty action.
  event.jaxis.value = -32768;
  app.handleEvent(event);
  event.jaxis.value = 32767;
  app.handleEvent(event);

  // Hats: each position pressed, the one before released, the centre releases the last one.
  const Uint8 hats[] = {SDL_HAT_UP, SDL_HAT_UP, SDL_HAT_RIGHTUP, SDL_HAT_CENTERED, SDL_HAT_CENTERED};
  for (Uint8 value : hats) {
    event = SDL_Event();
    event.type = SDL_JOYHATMOTION;
    event.jhat.value = value;
    app.handleEvent(event);
  }
  EXPECT_EQ(lines, std::vector<std::wstring>({
                       L"First keyDown Jump|Joy0Button3|0",
                       L"First keyUp |Joy0Button2|0",
                       L"First joyMove Steer|-1.000000|1|0",
                       L"First joyMove |0.999969|1|0",
                       L"First keyDown Up|Joy0Hat0Up|0",
                       L"First keyUp Up|Joy0Hat0Up|0",
                       L"First keyDown UpRight|Joy0Hat0UpRight|0",
                       L"First keyUp UpRight|Joy0Hat0UpRight|0",
                   }));
}

// Closing the window sets the same flag as the "help" parameter but does not pass through quit(),
// so its message is absent.
TEST_F(ApplicationTest, CloseRequestEndsTheLoopWithoutQuitMessage) {
  SDL1_2Application app;
  LogCapture log;
  SDL_Event event = {};
  event.type = SDL_QUIT;
  app.handleEvent(event);
  EXPECT_TRUE(app.isQuitting());
  EXPECT_FALSE(log.anyStartingWith(L"SDL1.2Application: quit() called."));
}

// ---- the audio path

class CountingDevice : public AudioDevice {
public:
  void setCallback(AudioDeviceCallback* c) override { callback = c; }
  void setNumChannels(int, int) override {}
  void setSamplerate(double) override {}
  void setAPI(const std::wstring&) override {}
  void setDevices(const std::wstring&, const std::wstring&) override {}
  bool start() override { ++starts; return true; }
  void stop() override { ++stops; }
  int getNumInputs() const override { return 0; }
  int getNumOutputs() const override { return 2; }
  double getSamplerate() const override { return 44100; }
  std::wstring getAPI() const override { return L"counting"; }
  // The interface returns references, so the lists need an object that outlives the call; one
  // empty member serves all three.
  const std::vector<std::wstring>& getAvailableAPIs() const override { return none; }
  const std::vector<std::wstring>& getAvailableInputDevices() const override { return none; }
  const std::vector<std::wstring>& getAvailableOutputDevices() const override { return none; }
  int getChannelsForInputDevice(int) const override { return 0; }
  int getChannelsForOutputDevice(int) const override { return 2; }

  AudioDeviceCallback* callback = nullptr;
  int starts = 0;
  int stops = 0;
  std::vector<std::wstring> none;
};

TEST_F(ApplicationTest, ReplacedAudioDeviceIsStoppedAndTheNewOneCallsTheApplication) {
  SDL1_2Application app;
  CountingDevice* first = new CountingDevice();
  app.setAudioDevice(first);
  EXPECT_EQ(first->callback, static_cast<AudioDeviceCallback*>(&app));
  // The application holds its device through a shared pointer. Without this second owner the swap
  // could delete the first device, and reading its counters afterwards would touch freed memory.
  boost::shared_ptr<AudioDevice> keepFirst = app.getAudioDevice();  // to look at it after the swap

  CountingDevice* second = new CountingDevice();
  app.setAudioDevice(second);
  EXPECT_EQ(first->stops, 1);
  // The swap stops the old device but does not start the new one.
  EXPECT_EQ(second->starts, 0);
  EXPECT_EQ(second->callback, static_cast<AudioDeviceCallback*>(&app));
  EXPECT_EQ(app.getAudioDevice().get(), second);

  // Without a sounder the output block is left alone.
  float output[4] = {7, 7, 7, 7};
  // Two frames of two channels fill the four samples. The value 7 is neither silence nor a usual
  // sample, so any write to the block would be noticed.
  app.getAudio(nullptr, output, 2);
  for (float sample : output) EXPECT_EQ(sample, 7.0f);
}

}  // namespace
