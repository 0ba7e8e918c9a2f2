// VorbisfileLoader: decodes an Ogg Vorbis file (its first logical stream) through libvorbisfile.
#include "Orbwell/sound/VorbisfileLoader.h"

#include <cassert>
#include <cstring>

#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

// Opens a Vorbis file once and hands out its audio as interleaved stereo floats, chunk by chunk.
// The constructor fills in length, rate and channel count, and loadChunk then reads on from the
// caller's position, seeking only when the decoder stands elsewhere.
VorbisfileLoader::Creator VorbisfileLoader::creator;

boost::shared_ptr<SoundFileLoader> VorbisfileLoader::Creator::createLoader(const FilePath& path) const {
  return boost::shared_ptr<SoundFileLoader>(new VorbisfileLoader(path));
}

VorbisfileLoader::VorbisfileLoader(const FilePath& path) : SoundFileLoader(path), filePath(path) {
  std::memset(&oggFile, 0, sizeof(oggFile));
  if (!filePath.exists()) {
    OBW_LOG(L"VorbisfileLoader: There was no file at: " << filePath.path);
    return;
  }
  std::string utf8;
  UTF8File::wstringToChar(filePath.path, utf8, false);
  if (ov_fopen(utf8.c_str(), &oggFile) != 0) {
    OBW_LOG(L"VorbisfileLoader: Could not open file: " << filePath.path);
    return;
  }
  // Set before the checks below, so that the destructor still clears the decoder when one of them
  // returns early.
  decoderOpen = true;
  if (ov_streams(&oggFile) <= 0) {
    OBW_LOG(L"VorbisfileLoader: No streams in file? " << filePath.path);
    return;
  }
  vorbis_info* info = ov_info(&oggFile, 0);
  ogg_int64_t total = ov_pcm_total(&oggFile, 0);
  if (!info || info->channels <= 0 || total < 0) {
    OBW_LOG(L"VorbisfileLoader: No streams in file? " << filePath.path);
    return;
  }
  fileSamplerate = static_cast<float>(info->rate);
  fileNumChannels = info->channels;
  fileLength = total;
  // Set last: after an early return loadChunk hands back startFrame and leaves the buffer
  // untouched.
  fileIsOpen = true;
}

VorbisfileLoader::~VorbisfileLoader() {
  if (decoderOpen) ov_clear(&oggFile);
}

int VorbisfileLoader::loadChunk(float* buffer, long long& position, int numSamples, int startFrame) {
  assert(fileNumChannels > 0);
  // numSamples counts floats, two per frame: 22050 with startFrame 11000 leaves room for 25
  // frames, written from buffer[22000] on.
  const int endFrame = numSamples / 2;
  int frame = startFrame;
  if (!fileIsOpen) return startFrame;

  // Seeking costs a decode; it is skipped when the decoder already stands there. A position the
  // decoder cannot reach ends decoding rather than delivering frames from elsewhere.
  if (ov_pcm_tell(&oggFile) != position && ov_pcm_seek(&oggFile, position) != 0) {
    position = 0;
    return frame;
  }
  while (frame < endFrame) {
    float** pcm = nullptr;
    int stream = 0;
    // May deliver fewer frames than asked, hence the loop.
    const long got = ov_read_float(&oggFile, &pcm, endFrame - frame, &stream);
    // End of data, a read error or a second logical stream all end the chunk; position returns to
    // 0 and the frames so far are counted.
    if (got <= 0 || stream != 0) {
      position = 0;
      return frame;
    }
    const float* left = pcm[0];
    const float* right = fileNumChannels > 1 ? pcm[1] : pcm[0];  // mono to both channels
    float* out = buffer + 2 * frame;
    for (long i = 0; i < got; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
    // Keeps position level with the decoder, so a call that continues from here needs no seek.
    position += got;
    frame += static_cast<int>(got);
  }
  return frame;
}
