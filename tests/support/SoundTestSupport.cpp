// SoundTestSupport: Ogg Vorbis tone fixtures written at test time, reference decodes, a synthetic loader.
#include "support/SoundTestSupport.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <vorbis/vorbisenc.h>

#include "Orbwell/helper/FilePath.h"
#include "Orbwell/sound/VorbisfileLoader.h"

namespace soundtest {

namespace {

// The per-process fixture folder, removed at exit.
struct FixtureDir {
  FixtureDir() {
    // mkdtemp replaces the X's in place, so the template must be a writable array; `path` then
    // copies the result.
    char name[] = "/tmp/orbwell-sound-XXXXXX";
    const char* made = mkdtemp(name);
    // If no folder could be made, fixtures go straight into /tmp, which the destructor must then
    // leave alone.
    path = made ? made : "/tmp";
  }
  ~FixtureDir() {
    // Taking an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    if (path != "/tmp") std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

FixtureDir& fixtureDir() {
  static FixtureDir dir;
  return dir;
}

bool writePage(FILE* out, const ogg_page& page) {
  return fwrite(page.header, 1, page.header_len, out) == static_cast<size_t>(page.header_len) &&
         fwrite(page.body, 1, page.body_len, out) == static_cast<size_t>(page.body_len);
}

// Encodes the tone with libvorbisenc (quality 0.4, fixed stream serial for repeatable files).
bool encodeTone(const std::string& path, long long frames, int channels) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, 44100, 0.4f) != 0) {
    fclose(out);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  // Flushing forces the three header packets onto pages of their own, so that audio data begins on
  // a fresh page as Ogg Vorbis requires.
  bool ok = true;
  while (ogg_stream_flush(&stream, &page)) ok = ok && writePage(out, page);

  const long long blockFrames = 1024;
  long long written = 0;
  bool eos = false;
  while (!eos) {
    // For 2500 frames the passes submit 1024, 1024 and 452, then 0, which marks the end.
    const long long n = frames - written < blockFrames ? frames - written : blockFrames;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (long long i = 0; i < n; ++i) {
        const double t = static_cast<double>(written + i) / 44100.0;
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (440.0 + 110.0 * c) * t));
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      written += n;
    } else {
      // A zero count tells the encoder that the input is over; it then marks the last packet, and
      // the page carrying that mark ends the loop.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          ok = ok && writePage(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // fclose comes first so the file is closed even after a failed write, and so an error in
  // flushing buffered data counts too.
  return fclose(out) == 0 && ok;
}

}  // namespace

// Widens char by char, which is right for ASCII paths but does not decode UTF-8.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The cache key is the name alone: asking again for a name with other frames or channels returns
// the first file, so each variant needs its own name. A failed encode aborts the test process.
std::string toneFile(const std::string& name, long long frames, int channels) {
  static std::map<std::string, std::string> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  const std::string path = fixtureDir().path + "/" + name + ".ogg";
  if (!encodeTone(path, frames, channels)) {
    fprintf(stderr, "could not encode %s\n", path.c_str());
    abort();
  }
  made[name] = path;
  return path;
}

boost::shared_ptr<SoundFileLoader> loaderFor(const std::string& path) {
  return VorbisfileLoader::creator.createLoader(FilePath(wide(path)));
}

std::vector<float> decodeAll(const std::string& path) {
  boost::shared_ptr<SoundFileLoader> loader = loaderFor(path);
  const long long length = loader->getFileLength();
  std::vector<float> all(static_cast<size_t>(2 * length), 0.0f);
  long long position = 0;
  // The size is passed in floats, but the result is in frames: a length of 1000 gives a 2000-float
  // buffer, and reaching frame 900 trims it to 1800.
  const int reached = loader->loadChunk(all.data(), position, static_cast<int>(all.size()), 0);
  all.resize(static_cast<size_t>(2) * reached);
  return all;
}

RampLoader::RampLoader(long long len, long long dec) : SoundFileLoader(FilePath()), length(len), decodable(dec) {}

// Fills from startFrame and returns the frame index reached. With decodable 3, position 0 and room
// for 5 frames, it writes three, rewinds position to 0 and returns 3. If the buffer fills first,
// position stays put for the next call, even when it already equals decodable; that next call then
// writes nothing and rewinds.
int RampLoader::loadChunk(float* buffer, long long& position, int numSamples, int startFrame) {
  ++calls;
  int frame = startFrame;
  while (frame < numSamples / 2) {
    if (position >= decodable) {
      position = 0;
      return frame;
    }
    buffer[2 * frame] = left(position);
    buffer[2 * frame + 1] = -left(position);
    ++position;
    ++frame;
  }
  return frame;
}

}  // namespace soundtest
