// Sounder: produces the mixed output for the audio device and accepts loaded sound files.
#pragma once

#include <boost/shared_ptr.hpp>

class SoundFileLoader;

class Sounder {
public:
  virtual ~Sounder() {}

  // Writes `frames` interleaved stereo frames into `output`. Audio thread; no lock, no allocation.
  virtual void getAudio(float* input, float* output, int frames) = 0;
  // Registers the loader's sound under its name (decoding it or its first chunks). Main thread.
  virtual void loadSoundFileResource(boost::shared_ptr<SoundFileLoader> loader) = 0;

  // Filled by the application from the audio device; the mixer does not read them.
  int numInputs = 0;
  int numOutputs = 2;
  double samplerate = 44100;
};
