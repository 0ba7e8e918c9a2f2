// FakeApplication: a minimal Application for tests; records the state switches, quit and mouse
// moves, holds a ResourceManager (filled by testhooks::initialiseResources or the game's list) and
// a settable drawing-area size. Nothing of SDL, the window or the audio device is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/AppSettings.h"
#include "Orbwell/Application.h"
#include "Orbwell/sound/AudioDevice.h"
#include "Orbwell/GlobalData.h"
#include "Orbwell/ResourceManager.h"
#include "Orbwell/helper/TwoFloats.h"

class FakeApplication : public Application {
public:
  struct StateRegistration {
    std::wstring name;
    const GameStateCreatorBase* creator;
    bool isStartState;
  };

  // The resource list is made here, by the ResourceManager's constructor. Defined in the header so
  // that only the tests that make one need the settings' and the registry's code.
  explicit FakeApplication(TwoFloats drawingArea = TwoFloats(1280, 720))
      : settings(new AppSettings()), globalData(new GlobalData()), drawingAreaSize(drawingArea) {}

  void initialise(CmdLineParams& params) override;
  void getAudio(float* input, float* output, int frames) override;
  void eventLoop() override;
  void quit() override;
  void setMousePos(const TwoFloats& position) override;
  void grabMouse(bool grab) override;
  // Only records the call; no state is made.
  void nextState(std::wstring name, std::wstring ignored) override;
  void registerGameState(const std::wstring& name, const GameStateCreatorBase* creator, bool isStartState) override;
  uint32_t getTimeSinceStart() const override { return timeSinceStart; }
  const AppSettings& getAppSettings() const override { return *settings; }
  const ResourceManager& getResourceManager() const override { return resources; }
  boost::shared_ptr<GlobalData>& getGlobalData() override { return globalData; }
  const TwoFloats& getDrawingAreaSize() const override { return drawingAreaSize; }
  boost::shared_ptr<AudioDevice>& getAudioDevice() override { return audioDevice; }
  // Takes ownership of the device; it is never started.
  void setAudioDevice(AudioDevice* device) override;

  // What the calls recorded, oldest first.
  std::vector<std::wstring> nextStates;
  std::vector<TwoFloats> mousePositions;
  std::vector<bool> mouseGrabs;
  std::vector<StateRegistration> registrations;
  int quitCalls = 0;
  // Called at the end of nextState, after the name is recorded (e.g. to check that the caller
  // touches nothing afterwards); may be empty.
  std::function<void(const std::wstring&)> onNextState;

  boost::shared_ptr<AppSettings> settings;  // engine defaults
  ResourceManager resources;
  boost::shared_ptr<GlobalData> globalData;
  TwoFloats drawingAreaSize;
  boost::shared_ptr<AudioDevice> audioDevice;
  uint32_t timeSinceStart = 0;
};
