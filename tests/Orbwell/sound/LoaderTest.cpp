// Tests of the sound-file factory and the Ogg Vorbis loader on generated tone files.
#include <gtest/gtest.h>

#include <vector>

#include "Orbwell/sound/SoundFileFactory.h"
#include "Orbwell/sound/VorbisfileLoader.h"
#include "support/LogCapture.h"
#include "support/SoundTestSupport.h"

using soundtest::decodeAll;
using soundtest::loaderFor;
using soundtest::toneFile;

namespace {

// Generated tone files are loaded through the factory or directly, and chunks are compared float
// by float with a straight decode of the same file. Buffers are filled with this value first, so
// any float the loader didn't write can be recognised. In loadChunk the buffer size counts floats,
// while the position, the start frame and the result count stereo frames of two floats each.
const float Sentinel = 12345.0f;

// Stands in for a rival creator: it counts the requests and returns an empty pointer, so being
// picked would show twice over.
class OtherCreator : public SoundFileLoader::Creator {
public:
  boost::shared_ptr<SoundFileLoader> createLoader(const FilePath&) const override {
    ++made;
    return boost::shared_ptr<SoundFileLoader>();
  }
  // Mutable because createLoader is const.
  mutable int made = 0;
};

}  // namespace

TEST(SoundFileFactory, PicksTheLoaderByExactExtension) {
  SoundFileFactory factory;
  factory.registerCreator(L"ogg", &VorbisfileLoader::creator);
  OtherCreator second;
  factory.registerCreator(L"ogg", &second);  // ignored: the first stays

  struct Case {
    const wchar_t* path;
    bool loader;
    const wchar_t* name;
  };
  // Matching is case-sensitive, and an unknown or absent extension gives an empty pointer rather
  // than an error. The loader's name is the file name without folder and extension.
  const Case cases[] = {
      {L"data/sounds/AnnounceGo.ogg", true, L"AnnounceGo"},
      {L"sounds/Music.ogg", true, L"Music"},
      {L"sounds/Music.OGG", false, L""},
      {L"sounds/Boom.wav", false, L""},
      {L"sounds/NoExtension", false, L""},
  };
  for (const Case& c : cases) {
    boost::shared_ptr<SoundFileLoader> loader = factory.getLoader(FilePath(c.path));
    EXPECT_EQ(c.loader, static_cast<bool>(loader)) << c.path;
    if (loader) {
      EXPECT_NE(nullptr, dynamic_cast<VorbisfileLoader*>(loader.get())) << c.path;
      EXPECT_EQ(c.name, loader->getName());
    }
  }
  // The second registration was never consulted, not even for the paths that found no loader.
  EXPECT_EQ(0, second.made);
}

TEST(VorbisfileLoader, ReportsTheFile) {
  boost::shared_ptr<SoundFileLoader> stereo = loaderFor(toneFile("Stereo100k", 100000, 2));
  // Length is in frames, so the stereo file reports 100000 and not 200000.
  EXPECT_EQ(100000, stereo->getFileLength());
  EXPECT_EQ(2, stereo->getNumChannels());
  EXPECT_FLOAT_EQ(44100.0f, stereo->getSamplerate());
  EXPECT_EQ(L"Stereo100k", stereo->getName());
  boost::shared_ptr<SoundFileLoader> mono = loaderFor(toneFile("Mono20k", 20000, 1));
  EXPECT_EQ(20000, mono->getFileLength());
  EXPECT_EQ(1, mono->getNumChannels());
}

// 22050 floats hold 11025 frames, and the position moves on by as many. A mono file still fills
// stereo frames, with each sample written to both channels; the eight spare floats catch an
// overrun.
TEST(VorbisfileLoader, ChunkFromTheStartFillsTheBufferExactly) {
  for (int channels : {1, 2}) {
    const std::string path = toneFile(channels == 1 ? "Mono100k" : "Stereo100k", 100000, channels);
    const std::vector<float> all = decodeAll(path);
    boost::shared_ptr<SoundFileLoader> loader = loaderFor(path);
    std::vector<float> buffer(22050 + 8, Sentinel);
    long long position = 0;
    EXPECT_EQ(11025, loader->loadChunk(buffer.data(), position, 22050, 0));
    EXPECT_EQ(11025, position);
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(all[i], buffer[i]) << "float " << i;
    for (int i = 22050; i < 22058; ++i) EXPECT_EQ(Sentinel, buffer[i]) << "written past the end";
    if (channels == 1)
      for (int f = 0; f < 11025; ++f) ASSERT_EQ(buffer[2 * f], buffer[2 * f + 1]) << "mono frame " << f;
    else
      EXPECT_NE(buffer[2 * 100], buffer[2 * 100 + 1]) << "the channels of the stereo tone differ";
  }
}

TEST(VorbisfileLoader, SeeksToAnyFramePrecisely) {
  // Streaming relies on this: a chunk from a seek equals the same frames of a straight decode.
  const std::string path = toneFile("Stereo100k", 100000, 2);
  const std::vector<float> all = decodeAll(path);
  // Stops here if the decode is short, because the loop below indexes into it.
  ASSERT_EQ(200000u, all.size());
  boost::shared_ptr<SoundFileLoader> loader = loaderFor(path);
  // The order jumps backwards and forwards so that each load depends on a real seek, not on where
  // the last one stopped.
  for (long long start : {33075LL, 7LL, 88199LL, 0LL, 44100LL}) {
    std::vector<float> buffer(22050, Sentinel);
    long long position = start;
    const int reached = loader->loadChunk(buffer.data(), position, 22050, 0);
    // Every start leaves a full chunk; the latest, 88199, still has 11801 frames after it.
    const long long expected = std::min<long long>(11025, 100000 - start);
    EXPECT_EQ(expected, reached) << start;
    for (int i = 0; i < 2 * reached; ++i) ASSERT_EQ(all[2 * start + i], buffer[i]) << start << " float " << i;
  }
}

// The result is the buffer frame reached, not the number read: 7000 frames are skipped and 4025
// are read, which gives 11025, while the position advances by 4025 only. In floats the untouched
// part is the first 14000.
TEST(VorbisfileLoader, StartFrameLeavesTheFramesBeforeIt) {
  const std::string path = toneFile("Stereo100k", 100000, 2);
  const std::vector<float> all = decodeAll(path);
  boost::shared_ptr<SoundFileLoader> loader = loaderFor(path);
  std::vector<float> buffer(22050, Sentinel);
  long long position = 0;
  EXPECT_EQ(11025, loader->loadChunk(buffer.data(), position, 22050, 7000));
  EXPECT_EQ(4025, position);
  for (int i = 0; i < 14000; ++i) ASSERT_EQ(Sentinel, buffer[i]) << i;
  for (int i = 14000; i < 22050; ++i) ASSERT_EQ(all[i - 14000], buffer[i]) << i;
}

// From 99500 there are 500 frames left, so filling from frame 300 stops at 800. The position
// returns to 0, ready for a loop to carry on from the start.
TEST(VorbisfileLoader, EndOfFileInsideTheChunk) {
  const std::string path = toneFile("Stereo100k", 100000, 2);
  boost::shared_ptr<SoundFileLoader> loader = loaderFor(path);
  std::vector<float> buffer(22050, Sentinel);
  long long position = 100000 - 500;
  EXPECT_EQ(300 + 500, loader->loadChunk(buffer.data(), position, 22050, 300));
  EXPECT_EQ(0, position);
  EXPECT_EQ(Sentinel, buffer[2 * 800]) << "nothing written after the end";
}

TEST(VorbisfileLoader, MissingOrBrokenFileGivesASilentLoader) {
  // toneFile returns the path of a file; its folder is cut out below to place the broken and
  // missing names beside it.
  const std::string dir = toneFile("Stereo100k", 100000, 2);
  const std::string broken = dir.substr(0, dir.rfind('/')) + "/Broken.ogg";
  FILE* f = fopen(broken.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fputs("this is not an ogg file at all", f);
  fclose(f);

  struct Case {
    std::string path;
    const wchar_t* message;
  };
  const Case cases[] = {
      {dir.substr(0, dir.rfind('/')) + "/Missing.ogg", L"VorbisfileLoader: There was no file at: "},
      {broken, L"VorbisfileLoader: Could not open file: "},
  };
  for (const Case& c : cases) {
    LogCapture log;
    boost::shared_ptr<SoundFileLoader> loader = loaderFor(c.path);
    EXPECT_EQ(1u, log.messages.size()) << c.path;
    EXPECT_EQ(1, log.countStartingWith(std::wstring(c.message) + soundtest::wide(c.path))) << c.path;
    // A loader without a file still answers with usable defaults: no frames, two channels and
    // 44100.
    EXPECT_EQ(0, loader->getFileLength());
    EXPECT_EQ(2, loader->getNumChannels());
    EXPECT_FLOAT_EQ(44100.0f, loader->getSamplerate());
    std::vector<float> buffer(100, Sentinel);
    long long position = 17;
    // With nothing to read, the result equals the start frame and the position stays put. Float 18
    // is the first of frame 9, where writing would have begun.
    EXPECT_EQ(9, loader->loadChunk(buffer.data(), position, 100, 9));
    EXPECT_EQ(17, position);
    EXPECT_EQ(Sentinel, buffer[18]);
  }
}
