// SoundTestSupport: Ogg Vorbis tone fixtures written at test time, reference decodes, a synthetic loader.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/sound/SoundFileLoader.h"

namespace soundtest {

// Path of an Ogg Vorbis tone of `frames` frames in a per-process temp folder, encoded on first use:
// channel c is a sine of (440 + 110 c) Hz at amplitude 0.5, so the channels differ.
std::string toneFile(const std::string& name, long long frames, int channels);
std::wstring wide(const std::string& s);

// A fresh VorbisfileLoader for a tone file.
boost::shared_ptr<SoundFileLoader> loaderFor(const std::string& path);
// The whole file as the loader decodes it, from frame 0 in one pass: interleaved stereo floats.
std::vector<float> decodeAll(const std::string& path);

// A loader over a synthetic ramp (frame f holds f/1e6 on the left, -f/1e6 on the right) that claims
// `length` frames but delivers only the first `decodable`.
class RampLoader : public SoundFileLoader {
public:
  RampLoader(long long length, long long decodable);
  int loadChunk(float* buffer, long long& position, int numSamples, int startFrame) override;
  long long getFileLength() const override { return length; }
  float getSamplerate() const override { return 44100.0f; }
  int getNumChannels() const override { return 2; }
  std::wstring getName() const override { return L"Ramp"; }
  static float left(long long frame) { return static_cast<float>(frame) / 1e6f; }

  long long length;
  long long decodable;
  int calls = 0;
};

}  // namespace soundtest
