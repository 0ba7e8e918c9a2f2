// FakeApplication: records what states ask of the application; see FakeApplication.h.
#include "support/FakeApplication.h"

#include <algorithm>

void FakeApplication::initialise(CmdLineParams& /*params*/) {}

void FakeApplication::getAudio(float* /*input*/, float* output, int frames) {
  // Silence for two floats a frame: 256 frames clear 512 floats, which output must have room for.
  std::fill(output, output + frames * 2, 0.0f);
}

void FakeApplication::eventLoop() {}

void FakeApplication::quit() { ++quitCalls; }

void FakeApplication::setMousePos(const TwoFloats& position) { mousePositions.push_back(position); }

void FakeApplication::grabMouse(bool grab) { mouseGrabs.push_back(grab); }

void FakeApplication::nextState(std::wstring name, std::wstring /*ignored*/) {
  nextStates.push_back(name);
  // The check is needed because calling an empty std::function throws.
  if (onNextState) onNextState(name);
}

void FakeApplication::registerGameState(const std::wstring& name, const GameStateCreatorBase* creator,
                                        bool isStartState) {
  // The creator is kept as a plain pointer and not owned.
  registrations.push_back(StateRegistration{name, creator, isStartState});
}

// Drops this object's hold on the previous device, which is deleted if nobody else shares it; null
// just clears it.
void FakeApplication::setAudioDevice(AudioDevice* device) { audioDevice.reset(device); }
