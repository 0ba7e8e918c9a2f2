// Application: the interface through which states, game code and the audio path reach the program.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/TwoFloats.h"

class AppSettings;
class AudioDevice;
class CmdLineParams;
class GameStateCreatorBase;
class GlobalData;
class ResourceManager;

class Application {
public:
  virtual ~Application() {}

  // Sets the program up from the command-line parameters. Main thread, once.
  virtual void initialise(CmdLineParams& params) = 0;
  // Fills `output` with `frames` stereo frames; called on the audio thread.
  virtual void getAudio(float* input, float* output, int frames) = 0;
  // Runs frames until quit. Main thread, once.
  virtual void eventLoop() = 0;
  // Asks the main loop to end after the current frame.
  virtual void quit() = 0;
  // Moves the mouse pointer to a drawing-area position.
  virtual void setMousePos(const TwoFloats& position) = 0;
  // Confines the mouse to the window (true) or frees it.
  virtual void grabMouse(bool grab) = 0;
  // Replaces the current state by a new one of the named kind ("-start state-": the start state).
  // The second string is ignored. The caller's state stays alive until its handler returns.
  virtual void nextState(std::wstring name, std::wstring ignored) = 0;
  // Registers a creator (not owned) under a name; the first registration of a name wins.
  virtual void registerGameState(const std::wstring& name, const GameStateCreatorBase* creator,
                                 bool isStartState) = 0;
  // Milliseconds since SDL was initialised.
  virtual uint32_t getTimeSinceStart() const = 0;
  virtual const AppSettings& getAppSettings() const = 0;
  virtual const ResourceManager& getResourceManager() const = 0;
  virtual boost::shared_ptr<GlobalData>& getGlobalData() = 0;
  // The drawing-area size cached from the drawer; (0, 0) before the drawer exists.
  virtual const TwoFloats& getDrawingAreaSize() const = 0;
  virtual boost::shared_ptr<AudioDevice>& getAudioDevice() = 0;
  // Stops the old device and takes ownership of the new one (not started).
  virtual void setAudioDevice(AudioDevice* device) = 0;
};
