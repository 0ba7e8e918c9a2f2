// SDL1_2Application: the application on SDL 1.2 with an OpenGL window: start-up, the main loop,
// input dispatch, game states and the audio path.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/AppSettings.h"
#include "Orbwell/Application.h"
#include "Orbwell/GameState.h"
#include "Orbwell/GlobalData.h"
#include "Orbwell/ResourceManager.h"
#include "Orbwell/SDL1.2Backend/SDL1_2KeyManager.h"
#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/helper/TwoFloats.h"
#include "Orbwell/sound/AudioDevice.h"

class Drawer;
class Sounder;

class SDL1_2Application : public Application, public CmdLineCallback, public AudioDeviceCallback {
public:
  // The main loop's clock: fixed steps of 1/60 s from a smoothed frame time, at most one per frame.
  struct FrameTiming {
    static constexpr float Step = 1.0f / 60.0f;
    // Below two steps, so one frame never yields a second update.
    static constexpr float Ceiling = 1.0f / 48.0f;
    // How far the smoothed frame time moves towards the measured one each frame.
    static constexpr float Smoothing = 1.0f / 32.0f;

    uint32_t lastTicks = 0;
    float accumulator = 0.0f;
    float smoothedDelta = Step;

    // Adds the frame that ended at `ticks` (milliseconds; the subtraction wraps harmlessly).
    void addFrame(uint32_t ticks);
    // Takes one step out of the accumulator when it holds a whole one; true when it did.
    bool takeStep();
    // The part of a step left over, in [0, 1).
    float interpolation() const { return accumulator / Step; }
  };

  // Builds the members; the resource list and "keyconfig.txt" are read here. Touches no SDL.
  SDL1_2Application();
  // Stops the audio device first, closes joysticks and SDL, then releases the members in reverse order.
  ~SDL1_2Application() override;

  // Parameters, the game's settings hook, SDL, window, drawer, joysticks, audio, first state. Every
  // early stop ("--help", SDL or the video mode failing) logs, calls quit and returns. A width or
  // height at or below 0 (from the command line or "config.txt", which keeps it as given) means the
  // display's size, like -1.
  void initialise(CmdLineParams& params) override;
  // Audio thread: forwards to the sounder, which is set before the device starts and released after
  // it stops. Also the AudioDeviceCallback.
  void getAudio(float* input, float* output, int frames) override;
  // Until quit: all pending events to the current state, fixed updates, one draw and a buffer swap.
  void eventLoop() override;
  void quit() override;
  void setMousePos(const TwoFloats& position) override;
  void grabMouse(bool grab) override;
  // The caller's state stays alive until its handler returns (the loop holds its own copy).
  void nextState(std::wstring name, std::wstring ignored) override;
  void registerGameState(const std::wstring& name, const GameStateCreatorBase* creator,
                         bool isStartState) override;
  uint32_t getTimeSinceStart() const override;
  const AppSettings& getAppSettings() const override { return settings; }
  const ResourceManager& getResourceManager() const override { return resourceManager; }
  boost::shared_ptr<GlobalData>& getGlobalData() override { return globalData; }
  const TwoFloats& getDrawingAreaSize() const override { return drawingAreaSize; }
  boost::shared_ptr<AudioDevice>& getAudioDevice() override { return audioDevice; }
  // Stops the old device, owns the new one (not started) and becomes its callback.
  void setAudioDevice(AudioDevice* device) override;

  // Receives this application's eight command-line parameters. Numbers that do not parse (or are
  // out of range) leave the value as it was.
  void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) override;

  // Dispatches one SDL event to the current state (the main loop's step for each pending event).
  // Joystick hats: a move to a position is keyDown of that position's name ("Joy0Hat0Up"); leaving
  // a position (to the centre or to another one) first sends keyUp of the name held before, so a
  // held direction is always released. One call per action, or one with "" when there is none.
  void handleEvent(SDL_Event& event);
  // Window position to drawing-area position with the drawer's live sizes (whole window, linear).
  TwoFloats mouseToDrawer(const TwoFloats& position) const;
  // The mapping itself and its inverse, for given sizes.
  static TwoFloats windowToDrawingArea(const TwoFloats& position, const TwoFloats& windowSize,
                                       const TwoFloats& areaSize);
  static TwoFloats drawingAreaToWindow(const TwoFloats& position, const TwoFloats& windowSize,
                                       const TwoFloats& areaSize);
  // A window coordinate as SDL_WarpMouse takes it: truncated, clamped to 0..65535 (NaN gives 0).
  static uint16_t toWarpCoordinate(float coordinate);
  // True when the display has 16 bits per pixel. Needs SDL's video.
  bool is16Bit() const;

  // Views for tests and diagnostics (tests add key mappings through getKeyManager).
  const boost::shared_ptr<GameState>& getCurrentState() const { return currentState; }
  const std::wstring& getStartState() const { return startState; }
  KeyManager& getKeyManager() { return keyManager; }
  bool isQuitting() const { return quitting; }
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  bool isWindowed() const { return windowed; }
  bool isMuted() const { return mute; }
  const std::wstring& getDrawerName() const { return drawerName; }
  const std::wstring& getAudioApi() const { return audioApi; }

private:
  // The steps of initialise, in order. The first two return false where start-up stops (after quit).
  // Registers the parameters, runs the game's settings hook and handles the parameters; then the global data.
  bool takeParameters(CmdLineParams& params);
  // The window's size, SDL, the caption, the OpenGL attributes, the video mode and the mouse grab.
  bool openWindow();
  // The game's drawer on the window; the drawing-area size is cached from here on.
  void startDrawer();
  void openJoysticks();
  // The SDL audio device with this application as its callback, the game's sounder, and the device
  // started (or sound left off): from then on the audio thread runs.
  void startAudio();
  // Copies the device's channel counts and sample rate into the sounder.
  void giveSounderTheDeviceFormat();
  // The hidden cursor, SDL_image and the loading screen with the settings' colours.
  void startFirstState();
  // Calls `call` on a fresh copy of the current state once per collected action (or once with "").
  template <class Call>
  void forEachAction(Call call);
  // handleEvent's steps, one kind of event each. A press of a wheel button is mouseWheel, its release
  // mouseUp like any other button's.
  void dispatchKey(SDL_KeyboardEvent& event);
  void dispatchMouseButton(SDL_MouseButtonEvent& event);
  void dispatchJoyAxis(SDL_JoyAxisEvent& event);
  void dispatchJoyButton(SDL_JoyButtonEvent& event);
  void dispatchHat(SDL_JoyHatEvent& event);

  AppSettings settings;
  ResourceManager resourceManager;
  boost::shared_ptr<GlobalData> globalData;
  TwoFloats drawingAreaSize;
  boost::shared_ptr<AudioDevice> audioDevice;
  boost::shared_ptr<Drawer> drawer;
  boost::shared_ptr<Sounder> sounder;
  SDL1_2KeyManager keyManager;
  std::vector<std::wstring> actions;
  std::vector<SDL_Joystick*> joysticks;
  std::map<std::wstring, const GameStateCreatorBase*> stateCreators;  // creators not owned
  boost::shared_ptr<GameState> currentState;
  std::wstring startState;
  bool quitting = false;
  FrameTiming timing;
  // The position name each (joystick, hat) holds now; absent while centred.
  std::map<std::pair<int, int>, std::wstring> heldHats;
  std::wstring initialiseText;
  int width = -1;
  int height = -1;
  bool windowed = false;
  bool mute = false;
  std::wstring drawerName;
  std::wstring audioApi = L"SDL";
  bool help = false;
  bool vsync = true;
};
