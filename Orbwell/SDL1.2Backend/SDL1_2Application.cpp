// SDL1_2Application: start-up, main loop, input dispatch, state switching and shutdown on SDL 1.2.
#include "Orbwell/SDL1.2Backend/SDL1_2Application.h"

#include <SDL_image.h>

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Orbwell/LoadingScreen.h"
#include "Orbwell/SDL1.2Backend/SDL1_2AudioDevice.h"
#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/ScreenResolution.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"
#include "Orbwell/sound/Sounder.h"

namespace {

// Milliseconds to seconds.
const float TicksToSeconds = 0.001f;
// A signed 16-bit axis value to a float in [-1, 1).
const float AxisScale = 1.0f / 32768.0f;
// SDL 1.2 reports the mouse wheel as buttons 4 (up) and 5 (down).
const int WheelUpButton = 4;
const int WheelDownButton = 5;

// A decimal integer from a wide string (leading blanks skipped, stops at the first character that
// cannot continue it); false, with `out` untouched, when there is no number or it does not fit.
bool parseInt(const std::wstring& text, int& out) {
  std::wistringstream in(text);
  int value = 0;
  if (!(in >> value)) return false;
  out = value;
  return true;
}

// An OpenGL attribute asked of SDL before the video mode is set, with what is logged when SDL refuses
// it and, for some, when it takes it. A refused attribute never stops start-up.
struct GLAttribute {
  SDL_GLattr attribute;
  int value;
  const wchar_t* refused;
  const wchar_t* taken;  // nullptr: nothing logged
};

// A 16-bit display gives all three colours 5 bits (green too) and no alpha.
const GLAttribute Colours16Bit[] = {
    {SDL_GL_RED_SIZE, 5, L"SDL1.2Application: Could not set red pixel size to 5.", nullptr},
    {SDL_GL_GREEN_SIZE, 5, L"SDL1.2Application: Could not set green pixel size to 5.", nullptr},
    {SDL_GL_BLUE_SIZE, 5, L"SDL1.2Application: Could not set blue pixel size to 5.", nullptr},
};
const GLAttribute Colours32Bit[] = {
    {SDL_GL_RED_SIZE, 8, L"SDL1.2Application: Could not set red pixel size to 8.", nullptr},
    {SDL_GL_GREEN_SIZE, 8, L"SDL1.2Application: Could not set green pixel size to 8.", nullptr},
    {SDL_GL_BLUE_SIZE, 8, L"SDL1.2Application: Could not set blue pixel size to 8.", nullptr},
    {SDL_GL_ALPHA_SIZE, 8, L"SDL1.2Application: Could not set alpha pixel size to 8.", nullptr},
};
const GLAttribute Buffers[] = {
    {SDL_GL_DEPTH_SIZE, 16, L"SDL1.2Application: Could not set depth size to 16.", nullptr},
    {SDL_GL_DOUBLEBUFFER, 1, L"SDL1.2Application: Could not set double buffering.", nullptr},
};
const GLAttribute VerticalSync[] = {
    {SDL_GL_SWAP_CONTROL, 1, L"SDL1.2Application: Could not set vertical sync.", L"SDL1.2Application: VSync is on."},
};

template <size_t N>
void requestAttributes(const GLAttribute (&attributes)[N]) {
  for (const GLAttribute& a : attributes) {
    if (SDL_GL_SetAttribute(a.attribute, a.value) < 0) {
      OBW_LOG(a.refused);
    } else if (a.taken) {
      OBW_LOG(a.taken);
    }
  }
}

}  // namespace

// ---- FrameTiming

void SDL1_2Application::FrameTiming::addFrame(uint32_t ticks) {
  const uint32_t elapsedTicks = ticks - lastTicks;  // unsigned: the counter's wrap is harmless
  lastTicks = ticks;
  const float elapsed = static_cast<float>(elapsedTicks) * TicksToSeconds;
  smoothedDelta += (elapsed - smoothedDelta) * Smoothing;
  accumulator += smoothedDelta;
  if (accumulator > Ceiling) accumulator = Ceiling;
}

bool SDL1_2Application::FrameTiming::takeStep() {
  if (accumulator < Step) return false;
  accumulator -= Step;
  return true;
}

// ---- construction and start-up

SDL1_2Application::SDL1_2Application() {}

SDL1_2Application::~SDL1_2Application() {
  // The audio thread must stop calling back before anything it reads is released.
  if (audioDevice) audioDevice->stop();
  for (SDL_Joystick* joystick : joysticks) {
    if (joystick) SDL_JoystickClose(joystick);
  }
  IMG_Quit();
  SDL_Quit();
  // The members go in reverse order of declaration: the last state, the key manager (which writes
  // "keyconfig.txt" on a first run), the sounder, the drawer, the audio device, ...
}

void SDL1_2Application::initialise(CmdLineParams& params) {
  if (!takeParameters(params)) return;
  if (!openWindow()) return;
  startDrawer();
  openJoysticks();
  startAudio();
  startFirstState();
}

bool SDL1_2Application::takeParameters(CmdLineParams& params) {
  params.registerCallback(L"width", L"--width", L"-w", true, L"-1", this);
  params.registerCallback(L"height", L"--height", L"-h", true, L"-1", this);
  params.registerCallback(L"window", L"--window", L"-win", false, L"", this);
  params.registerCallback(L"mute", L"--mute", L"-m", false, L"", this);
  params.registerCallback(L"drawer", L"--drawer", L"-d", true, L"", this);
  params.registerCallback(L"audioAPI", L"--audio-api", L"-a", true, L"SDL", this);
  params.registerCallback(L"debug", L"--debug", L"-debug", false, L"", this);
  params.registerCallback(L"help", L"--help", L"-help", false, L"", this);

  settings.initialise(params, this, keyManager, initialiseText);
  OBW_LOG(L"SDL1.2Application: Initialised AppSettings.");
  assert(startState != L"");

  params.handleParameters();
  if (help) return false;  // quit was called with the parameter
  OBW_LOG(L"SDL1.2Application: Handled all command line params.");
  globalData = settings.getGlobalData();
  return true;
}

bool SDL1_2Application::openWindow() {
  // -1 asks for the display's size; 0 and below would give the drawer an empty window, so they do too.
  if (width <= 0) width = ScreenResolution::getScreenWidth();
  if (height <= 0) height = ScreenResolution::getScreenHeight();
  OBW_LOG(L"SDL1.2Application: Screen width = " << width << L"; Screen height = " << height);

  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
    OBW_LOG(L"SDL1.2Application: Could not initialise SDL.");
    quit();
    return false;
  }
  OBW_LOG(L"SDL1.2Application: SDL Initialised.");

  std::string caption;
  UTF8File::wstringToChar(AppSettings::applicationName, caption, false);
  SDL_WM_SetCaption(caption.c_str(), nullptr);
  OBW_LOG(L"SDL1.2Application: Window name set.");

  if (is16Bit()) {
    OBW_LOG(L"SDL1.2Application: Display is 16bit.");
    requestAttributes(Colours16Bit);
  } else {
    OBW_LOG(L"SDL1.2Application: Display is 32bit.");
    requestAttributes(Colours32Bit);
  }
  requestAttributes(Buffers);
  if (vsync) requestAttributes(VerticalSync);

  Uint32 flags = SDL_OPENGL | SDL_FULLSCREEN;
  if (windowed) {
    flags = SDL_OPENGL;
    setenv("SDL_VIDEO_CENTERED", "1", 1);
  }
  if (!SDL_SetVideoMode(width, height, 0, flags)) {
    OBW_LOG(L"SDL1.2Application: Could not set video mode: " << SDL_GetError());
    quit();
    return false;
  }
  OBW_LOG(L"SDL1.2Application: Window constructed.");

  if (settings.grabMouse) {
    grabMouse(true);
    OBW_LOG(L"SDL1.2Application: Grabbed mouse.");
  }
  return true;
}

void SDL1_2Application::startDrawer() {
  drawer = settings.getDrawer(drawerName);
  drawer->initialise(width, height, settings);
  drawingAreaSize = drawer->getDrawingAreaSize();
  OBW_LOG(L"SDL1.2Application: Drawer initialised.");
}

void SDL1_2Application::openJoysticks() {
  SDL_JoystickEventState(SDL_ENABLE);
  const int numJoysticks = SDL_NumJoysticks();
  for (int i = 0; i < numJoysticks; ++i) joysticks.push_back(SDL_JoystickOpen(i));
  OBW_LOG(L"SDL1.2Application: Initialised " << joysticks.size() << L" joysticks.");
}

void SDL1_2Application::startAudio() {
  audioDevice.reset(new SDL1_2AudioDevice());
  OBW_LOG(L"SDL1.2Application: Using SDL1.2AudioDevice for sound.");
  audioDevice->setAPI(audioApi);
  audioDevice->setCallback(this);

  // Set before the device starts: the audio thread reads it from the first callback on.
  sounder = settings.getSounder();
  giveSounderTheDeviceFormat();
  OBW_LOG(L"SDL1.2Application: Sounder initialised.");

  if (audioDevice->start()) {
    OBW_LOG(L"SDL1.2Application: Audio device started.");
  } else {
    OBW_LOG(L"SDL1.2Application: Could not start audio device.");
  }
  // Opening may have changed them to what the hardware takes.
  if (audioApi == L"SDL") giveSounderTheDeviceFormat();
  OBW_LOG(L"SDL1.2Application: Audio device num channels: " << sounder->numInputs << L"(in) "
                                                             << sounder->numOutputs << L"(out)");
  OBW_LOG(L"SDL1.2Application: Audio device samplerate: " << sounder->samplerate);
}

void SDL1_2Application::giveSounderTheDeviceFormat() {
  sounder->numInputs = audioDevice->getNumInputs();
  sounder->numOutputs = audioDevice->getNumOutputs();
  sounder->samplerate = audioDevice->getSamplerate();
}

void SDL1_2Application::startFirstState() {
  SDL_ShowCursor(SDL_DISABLE);

  const int wanted = IMG_INIT_JPG | IMG_INIT_PNG;
  if ((IMG_Init(wanted) & wanted) != wanted) {
    OBW_LOG(L"SDL1.2Application: Could not initialise SDL_image. Error: " << IMG_GetError());
  } else {
    OBW_LOG(L"SDL1.2Application: SDL_image initialised.");
  }

  // The loading screen is made directly: it is never registered, so nothing can switch back to it.
  currentState = LoadingScreen::creator.createInstance(*this, sounder);
  boost::static_pointer_cast<LoadingScreen>(currentState)->setColours(settings.loadingColours);
  OBW_LOG(L"SDL1.2Application: Initialisation complete.");
}

void SDL1_2Application::cmdLineParameterFound(const std::wstring& name, const std::wstring& value) {
  if (name == L"width") {
    parseInt(value, width);
  } else if (name == L"height") {
    parseInt(value, height);
  } else if (name == L"window") {
    windowed = true;
  } else if (name == L"mute") {
    mute = true;
  } else if (name == L"drawer") {
    drawerName = value;
  } else if (name == L"audioAPI") {
    audioApi = value;
  } else if (name == L"debug") {
    DebugLogFile::getInstance().setLogging(true);
  } else if (name == L"help") {
    help = true;
    quit();
  }
}

// ---- the main loop

void SDL1_2Application::eventLoop() {
  OBW_LOG(L"SDL1.2Application: Event loop started.");
  while (!quitting) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);

    timing.addFrame(SDL_GetTicks());
    while (timing.takeStep()) {
      boost::shared_ptr<GameState> state = currentState;
      state->update();
    }

    drawer->beginDrawing();
    {
      boost::shared_ptr<GameState> state = currentState;
      state->draw(drawer, timing.interpolation());
    }
    drawer->endDrawing();
    SDL_GL_SwapBuffers();
  }
  OBW_LOG(L"SDL1.2Application: Event loop finished.");
}

template <class Call>
void SDL1_2Application::forEachAction(Call call) {
  if (actions.empty()) {
    boost::shared_ptr<GameState> state = currentState;
    call(*state, std::wstring());
    return;
  }
  // Each call reads the current state afresh: after a switch the remaining actions go to the new one.
  for (size_t i = 0; i < actions.size(); ++i) {
    boost::shared_ptr<GameState> state = currentState;
    call(*state, actions[i]);
  }
}

void SDL1_2Application::handleEvent(SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      dispatchKey(event.key);
      break;
    case SDL_MOUSEMOTION: {
      const TwoFloats position = mouseToDrawer(TwoFloats(event.motion.x, event.motion.y));
      boost::shared_ptr<GameState> state = currentState;
      state->mouseMove(position);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      dispatchMouseButton(event.button);
      break;
    case SDL_JOYAXISMOTION:
      dispatchJoyAxis(event.jaxis);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      dispatchJoyButton(event.jbutton);
      break;
    case SDL_JOYHATMOTION:
      dispatchHat(event.jhat);
      break;
    case SDL_QUIT:
      quitting = true;  // the window's close request (or SIGINT/SIGTERM): no quit() message
      break;
    default:
      break;
  }
}

void SDL1_2Application::dispatchKey(SDL_KeyboardEvent& event) {
  const bool down = event.type == SDL_KEYDOWN;
  SDL_keysym& key = event.keysym;
  keyManager.getActions(key, actions);
  forEachAction([&](GameState& state, const std::wstring& action) {
    const std::wstring keyName = keyManager.getKeyString(key.sym);
    const int modifier = keyManager.getModVal(key.mod);
    if (down) {
      state.keyDown(action, keyName, modifier);
    } else {
      state.keyUp(action, keyName, modifier);
    }
  });
}

void SDL1_2Application::dispatchMouseButton(SDL_MouseButtonEvent& event) {
  const int button = event.button;
  boost::shared_ptr<GameState> state = currentState;
  if (event.type == SDL_MOUSEBUTTONUP) {
    state->mouseUp(button, mouseToDrawer(TwoFloats(event.x, event.y)));
  } else if (button == WheelUpButton) {
    state->mouseWheel(false);
  } else if (button == WheelDownButton) {
    state->mouseWheel(true);
  } else {
    state->mouseDown(button, mouseToDrawer(TwoFloats(event.x, event.y)));
  }
}

void SDL1_2Application::dispatchJoyAxis(SDL_JoyAxisEvent& event) {
  keyManager.getActions(event, actions);
  const float value = static_cast<float>(event.value) * AxisScale;
  forEachAction([&](GameState& state, const std::wstring& action) {
    state.joyMove(action, value, event.which, event.axis);
  });
}

void SDL1_2Application::dispatchJoyButton(SDL_JoyButtonEvent& event) {
  const bool down = event.type == SDL_JOYBUTTONDOWN;
  const std::wstring buttonName = keyManager.getJoyButtonText(event);
  keyManager.getActions(event, actions);
  forEachAction([&](GameState& state, const std::wstring& action) {
    if (down) {
      state.keyDown(action, buttonName, 0);
    } else {
      state.keyUp(action, buttonName, 0);
    }
  });
}

void SDL1_2Application::dispatchHat(SDL_JoyHatEvent& event) {
  const std::pair<int, int> hat(event.which, event.hat);
  const std::wstring name = keyManager.getJoyHatText(event);
  auto held = heldHats.find(hat);
  if (held != heldHats.end()) {
    if (held->second == name) return;  // no change of position
    const std::wstring previous = held->second;
    heldHats.erase(held);
    keyManager.KeyManager::getActions(previous, actions);
    forEachAction([&](GameState& state, const std::wstring& action) { state.keyUp(action, previous, 0); });
  }
  if (event.value == SDL_HAT_CENTERED) return;
  heldHats[hat] = name;
  keyManager.getActions(event, actions);
  forEachAction([&](GameState& state, const std::wstring& action) { state.keyDown(action, name, 0); });
}

// ---- mouse

TwoFloats SDL1_2Application::windowToDrawingArea(const TwoFloats& position, const TwoFloats& windowSize,
                                                 const TwoFloats& areaSize) {
  return TwoFloats(position.x / windowSize.x * areaSize.x, position.y / windowSize.y * areaSize.y);
}

TwoFloats SDL1_2Application::drawingAreaToWindow(const TwoFloats& position, const TwoFloats& windowSize,
                                                 const TwoFloats& areaSize) {
  return TwoFloats(position.x / areaSize.x * windowSize.x, position.y / areaSize.y * windowSize.y);
}

uint16_t SDL1_2Application::toWarpCoordinate(float coordinate) {
  // Clamped before the conversion: a negative or huge float would otherwise wrap to the far edge.
  if (!(coordinate > 0.0f)) return 0;  // also NaN
  if (coordinate >= 65535.0f) return 65535;
  return static_cast<uint16_t>(coordinate);
}

TwoFloats SDL1_2Application::mouseToDrawer(const TwoFloats& position) const {
  return windowToDrawingArea(position, drawer->getWindowSize(), drawer->getDrawingAreaSize());
}

void SDL1_2Application::setMousePos(const TwoFloats& position) {
  const TwoFloats window = drawingAreaToWindow(position, drawer->getWindowSize(), drawer->getDrawingAreaSize());
  SDL_WarpMouse(toWarpCoordinate(window.x), toWarpCoordinate(window.y));
}

void SDL1_2Application::grabMouse(bool grab) { SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF); }

// ---- states

void SDL1_2Application::registerGameState(const std::wstring& name, const GameStateCreatorBase* creator,
                                          bool isStartState) {
  stateCreators.insert(std::make_pair(name, creator));  // the first registration of a name stays
  if (isStartState) startState = name;
}

void SDL1_2Application::nextState(std::wstring name, std::wstring /*ignored*/) {
  const std::wstring resolved = name == L"-start state-" ? startState : name;
  auto found = stateCreators.find(resolved);
  if (found == stateCreators.end()) {
    OBW_LOG(L"SDL1_2Application: Could not find a GameStateCreator for " << resolved);
    return;
  }
  // Released before the new state is made; a caller inside a handler is kept alive by the loop's copy.
  currentState.reset();
  currentState = found->second->createInstance(*this, sounder);
  OBW_LOG(L"SDL1_2Application: New state created: " << resolved);
}

// ---- the rest

void SDL1_2Application::quit() {
  quitting = true;
  OBW_LOG(L"SDL1.2Application: quit() called.");
}

uint32_t SDL1_2Application::getTimeSinceStart() const { return SDL_GetTicks(); }

void SDL1_2Application::getAudio(float* input, float* output, int frames) {
  if (sounder) sounder->getAudio(input, output, frames);
}

bool SDL1_2Application::is16Bit() const {
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  return info && info->vfmt && info->vfmt->BitsPerPixel == 16;
}

void SDL1_2Application::setAudioDevice(AudioDevice* device) {
  if (audioDevice) audioDevice->stop();
  audioDevice.reset(device);
  audioDevice->setCallback(this);
}
