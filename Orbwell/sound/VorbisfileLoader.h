// VorbisfileLoader: decodes an Ogg Vorbis file (its first logical stream) through libvorbisfile.
#pragma once

#include <string>

#include <vorbis/vorbisfile.h>

#include "Orbwell/sound/SoundFileLoader.h"

class VorbisfileLoader : public SoundFileLoader {
public:
  class Creator : public SoundFileLoader::Creator {
  public:
    // Always a loader; one whose file could not be opened has length 0.
    boost::shared_ptr<SoundFileLoader> createLoader(const FilePath& path) const override;
  };

  // Opens the file; a missing or unreadable file (logged) gives a loader of length 0, 2 channels,
  // 44100 Hz whose loadChunk writes nothing.
  explicit VorbisfileLoader(const FilePath& path);
  ~VorbisfileLoader() override;
  VorbisfileLoader(const VorbisfileLoader&) = delete;
  VorbisfileLoader& operator=(const VorbisfileLoader&) = delete;

  int loadChunk(float* buffer, long long& position, int numSamples, int startFrame) override;
  long long getFileLength() const override { return fileLength; }
  float getSamplerate() const override { return fileSamplerate; }
  int getNumChannels() const override { return fileNumChannels; }
  std::wstring getName() const override { return filePath.getName(); }

  // The creator registered for "ogg"; lives for the whole process.
  static Creator creator;

private:
  FilePath filePath;
  OggVorbis_File oggFile;
  long long fileLength = 0;
  float fileSamplerate = 44100;
  int fileNumChannels = 2;
  bool fileIsOpen = false;
  bool decoderOpen = false;  // ov_fopen succeeded: ov_clear is owed
};
