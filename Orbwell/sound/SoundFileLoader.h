// SoundFileLoader: the decoder of one sound file, delivering interleaved stereo float frames.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/FilePath.h"

class SoundFileLoader {
public:
  class Creator {
  public:
    virtual ~Creator() {}
    // A new loader for the path (one that failed to open reports a length of 0).
    virtual boost::shared_ptr<SoundFileLoader> createLoader(const FilePath& path) const = 0;
  };

  explicit SoundFileLoader(const FilePath& /*path*/) {}
  virtual ~SoundFileLoader() {}

  // Seeks to file frame `position` and decodes into buffer frames startFrame .. numSamples/2 - 1
  // (mono to both channels, channels past the second dropped), adding 1 to position per frame and
  // setting it to 0 when decoding stops early. Returns the buffer frame reached. One thread at a time.
  virtual int loadChunk(float* buffer, long long& position, int numSamples, int startFrame) = 0;
  // Length in frames (0 for a file that failed to open). Safe from any thread.
  virtual long long getFileLength() const = 0;
  virtual float getSamplerate() const = 0;
  virtual int getNumChannels() const = 0;
  // The file name without folder and extension. Safe from any thread.
  virtual std::wstring getName() const = 0;

  // The first three chunks of a streamed sound (22050 floats each), filled by the sounder at load.
  std::vector<std::vector<float>> initialBuffers;
};
