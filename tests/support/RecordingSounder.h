// RecordingSounder: a Sounder for tests that plays nothing and records what it is given.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Orbwell/sound/SoundFileLoader.h"
#include "Orbwell/sound/Sounder.h"

class RecordingSounder : public Sounder {
public:
  // Writes silence; counts the calls (audio thread).
  void getAudio(float* input, float* output, int frames) override;
  // Records the loader's name ("" for an empty loader) and keeps the loader.
  void loadSoundFileResource(boost::shared_ptr<SoundFileLoader> loader) override;

  std::vector<std::wstring> loadedNames;  // main thread
  std::vector<boost::shared_ptr<SoundFileLoader>> loaders;
  std::atomic<int> audioCalls{0};
};
