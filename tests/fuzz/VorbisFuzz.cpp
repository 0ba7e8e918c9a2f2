// Fuzz target: Ogg Vorbis files through VorbisfileLoader. The input becomes a file; the loader opens
// it, reads it in chunks from the start, then from positions inside, at and past the end and from a
// later buffer frame. Every read stays inside its buffer frames and keeps the position contract.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Orbwell/AppSettings.h"
#include "Orbwell/sound/VorbisfileLoader.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

namespace {

std::string filePath;

const int Samples = 1024;  // floats per chunk: 512 stereo frames
const int MaxChunks = 64;  // bounds the decoding work of one input
// A NaN payload that no decoder writes: marks the floats a read must leave alone.
const uint32_t UntouchedBits = 0x7FC0DEADu;

bool untouched(const float& value) { return std::memcmp(&value, &UntouchedBits, sizeof value) == 0; }

// One loadChunk call into a buffer of exactly Samples floats (ASan sees any write past it),
// checking the result and the position against the contract; returns the buffer frame reached.
int readChunk(SoundFileLoader& loader, long long& position, int startFrame) {
  std::vector<float> buffer(Samples);
  for (float& value : buffer) std::memcpy(&value, &UntouchedBits, sizeof value);
  const long long before = position;
  const int reached = loader.loadChunk(buffer.data(), position, Samples, startFrame);
  const int endFrame = Samples / 2;
  if (reached < startFrame || reached > endFrame) std::abort();
  if (reached == endFrame && position != before + (endFrame - startFrame)) std::abort();
  // Stopped early: back to the start. Only a loader that never opened (length 0) leaves it alone.
  if (reached < endFrame && position != 0 && !(loader.getFileLength() == 0 && position == before)) std::abort();
  for (int i = 0; i < 2 * startFrame; ++i) {
    if (!untouched(buffer[i])) std::abort();
  }
  for (int i = 2 * startFrame; i < 2 * reached; ++i) {
    if (untouched(buffer[i])) std::abort();  // every frame reached is written
  }
  // A mono file gives each frame the same left and right sample.
  if (loader.getNumChannels() == 1) {
    for (int f = startFrame; f < reached; ++f) {
      if (std::memcmp(&buffer[2 * f], &buffer[2 * f + 1], sizeof(float)) != 0) std::abort();
    }
  }
  return reached;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filePath = fuzzsupport::madePath(fuzzsupport::makeFolder("vorbisfuzz") + "/input.ogg");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::writeFile(filePath, data, size);
  VorbisfileLoader loader(FilePath(std::wstring(filePath.begin(), filePath.end())));
  const long long length = loader.getFileLength();
  if (length < 0 || loader.getNumChannels() <= 0) std::abort();
  if (loader.getName() != L"input") std::abort();

  // From the start, chunk after chunk, until decoding stops.
  long long position = 0;
  for (int chunk = 0; chunk < MaxChunks; ++chunk) {
    if (readChunk(loader, position, 0) < Samples / 2) break;
  }
  // Seeks inside, at and past the end, and before the start.
  const long long positions[] = {length / 2, length - 1, length, length + 1000, -1};
  for (long long start : positions) {
    position = start;
    readChunk(loader, position, 0);
  }
  // A read that starts at a later buffer frame writes only the frames from there.
  position = 0;
  readChunk(loader, position, 300);
  return 0;
}
