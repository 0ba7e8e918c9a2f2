// Tests of the sound player without a worker thread (no thread backend is registered in this
// executable): loading, triggering, music, and the mix compared sample by sample with the decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "Orbwell/sound/GenericFileSounder.h"
#include "support/LogCapture.h"
#include "support/SoundTestSupport.h"

using soundtest::decodeAll;
using soundtest::loaderFor;
using soundtest::toneFile;

namespace {

// A test sound to be generated. A frame is one sample per channel, and decodeAll gives two floats
// per frame even for a mono tone, so the tests index its result with 2 * f.
struct Tone {
  const char* name;
  long long frames;
  int channels;
};
const Tone ShortStereo = {"ShortStereo", 20000, 2};
const Tone ShortMono = {"ShortMono", 15000, 1};
// The last frame count that is held decoded in memory and the first that is streamed. 88200 frames
// are two seconds at 44100 Hz.
const Tone Edge88199 = {"Edge88199", 88199, 2};
const Tone Edge88200 = {"Edge88200", 88200, 2};
const Tone LongStereo = {"LongStereo", 100000, 2};
const Tone LongMono = {"LongMono", 90000, 1};

std::string pathOf(const Tone& t) { return toneFile(t.name, t.frames, t.channels); }
// The file and the lookup name both come from t.name, so a tone loaded through pathOf is found
// again under nameOf.
std::wstring nameOf(const Tone& t) { return soundtest::wide(t.name); }

// Mixes `frames` frames in 4096-frame calls, doing the worker's pass after each.
std::vector<float> mix(GenericFileSounder& sounder, int frames, int block = 4096) {
  // Two floats per frame, left then right. The last call is cut to what remains: 20000 frames make
  // four blocks of 4096 and one of 3616.
  std::vector<float> out(2 * frames, 0.0f);
  for (int k = 0; k < frames; k += block) {
    sounder.getAudio(nullptr, out.data() + 2 * k, std::min(block, frames - k));
    // No worker thread runs here, so streaming voices depend on this call for more data. The three
    // initial buffers hold 33075 frames together, less than half of the shortest streamed tone.
    sounder.refillStreams();
  }
  return out;
}

class SounderTest : public ::testing::Test {
protected:
  // Each test gets a new sounder with all voices idle, which is why the tests can expect the first
  // sound in voice 0.
  void SetUp() override { sounder.reset(new GenericFileSounder); }
  void load(const Tone& t) { sounder->loadSoundFileResource(loaderFor(pathOf(t))); }
  int activeVoices() const {
    int n = 0;
    for (int i = 0; i < GenericFileSounder::NumVoices; ++i) n += sounder->getVoice(i).isActive() ? 1 : 0;
    return n;
  }
  std::unique_ptr<GenericFileSounder> sounder;
};

}  // namespace

TEST_F(SounderTest, SilentWithoutVoices) {
  // Filled with a non-zero value, so that the zeros below show that getAudio overwrites the buffer
  // even when nothing plays.
  std::vector<float> out(2 * 4096, 0.5f);
  sounder->getAudio(nullptr, out.data(), 4096);
  for (float v : out) ASSERT_EQ(0.0f, v);
  EXPECT_EQ(0, sounder->numInputs);
  EXPECT_EQ(2, sounder->numOutputs);
  EXPECT_EQ(-1, sounder->getMusicIndex());
}

TEST_F(SounderTest, PreloadOrStreamAtTheBoundary) {
  load(Edge88199);
  load(Edge88200);
  EXPECT_TRUE(sounder->isPreloaded(L"Edge88199"));
  EXPECT_FALSE(sounder->isPreloaded(L"Edge88200"));
  EXPECT_TRUE(sounder->hasSound(L"Edge88200"));

  boost::shared_ptr<SoundFileLoader> streamed = loaderFor(pathOf(Edge88200));
  sounder->loadSoundFileResource(streamed);  // a second file of that name: the first stays
  // The initial buffers are the first three stretches of the decode, each 22050 floats or 11025
  // stereo frames. Buffer 1 therefore starts at float 22050 of the whole.
  ASSERT_EQ(3u, streamed->initialBuffers.size());
  const std::vector<float> all = decodeAll(pathOf(Edge88200));
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(22050u, streamed->initialBuffers[b].size());
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(all[22050 * b + i], streamed->initialBuffers[b][i]) << b << " " << i;
  }

  // Both play through to their end, sample for sample.
  for (const Tone* t : {&Edge88199, &Edge88200}) {
    const std::vector<float> ref = decodeAll(pathOf(*t));
    sounder->triggerSound(nameOf(*t), 0.5f);
    EXPECT_EQ(nameOf(*t), sounder->getVoice(0).getSoundName());
    EXPECT_EQ(t == &Edge88200, sounder->getVoice(0).isStreaming());
    // Longer than either tone, so the tail after the last frame is checked as well. For 88200
    // frames that leaves 11800 frames of silence. The voice must have ended by then, because the
    // next tone is expected in voice 0 again.
    const std::vector<float> out = mix(*sounder, 100000);
    // At pan 0.5 both sides have full pan gain, and the remaining factor is the fixed 0.5. The
    // comparison is exact, so the mix may not resample, dither or round differently.
    for (long long i = 0; i < 2 * t->frames; ++i) ASSERT_EQ(ref[i] * 0.5f, out[i]) << t->name << " float " << i;
    for (size_t i = 2 * t->frames; i < out.size(); ++i) ASSERT_EQ(0.0f, out[i]) << t->name << " after the end";
    EXPECT_FALSE(sounder->getVoice(0).isActive());
  }
}

TEST_F(SounderTest, PanLawOnTheDecodedTone) {
  load(ShortStereo);
  const std::vector<float> ref = decodeAll(pathOf(ShortStereo));
  struct Case {
    float pan, left, right;
  };
  // The nearer side keeps full gain and the other falls linearly to zero: left is min(1, 2 * (1 -
  // pan)), right is min(1, 2 * pan). Pan 0.25 gives 1 and 0.5.
  for (const Case& c : {Case{0.0f, 1.0f, 0.0f}, Case{0.25f, 1.0f, 0.5f}, Case{0.5f, 1.0f, 1.0f}, Case{1.0f, 0.0f, 1.0f}}) {
    sounder->triggerSound(L"ShortStereo", c.pan);
    const std::vector<float> out = mix(*sounder, 20000);
    for (int f = 0; f < 20000; ++f) {
      ASSERT_EQ(ref[2 * f] * c.left * 0.5f, out[2 * f]) << c.pan << " " << f;
      ASSERT_EQ(ref[2 * f + 1] * c.right * 0.5f, out[2 * f + 1]) << c.pan << " " << f;
    }
  }
}

TEST_F(SounderTest, MonoReachesBothChannels) {
  // One preloaded and one streamed tone, so both ways of feeding a voice are checked for the copy
  // to the right channel.
  for (const Tone* t : {&ShortMono, &LongMono}) {
    load(*t);
    const std::vector<float> ref = decodeAll(pathOf(*t));
    sounder->triggerSound(nameOf(*t), 0.5f);
    const std::vector<float> out = mix(*sounder, static_cast<int>(t->frames));
    for (long long f = 0; f < t->frames; ++f) {
      ASSERT_EQ(ref[2 * f] * 0.5f, out[2 * f]) << t->name << " " << f;
      ASSERT_EQ(out[2 * f], out[2 * f + 1]) << t->name << " " << f;
    }
  }
  EXPECT_FALSE(sounder->isPreloaded(L"LongMono"));
}

TEST_F(SounderTest, StreamedLoopContinuesAcrossTheEndOfTheFile) {
  // The second file ends exactly at a ring-buffer boundary (9 x 11025 frames): its next refill
  // starts at the very end of the file and must come back to its beginning.
  const Tone ExactBuffers = {"ExactBuffers", 9 * 11025, 2};
  for (const Tone* t : {&LongStereo, &ExactBuffers}) {
    load(*t);
    const std::vector<float> ref = decodeAll(pathOf(*t));
    // The expected loop below is built with f % frames, which holds only if the decode has exactly
    // the nominal length.
    ASSERT_EQ(static_cast<size_t>(2 * t->frames), ref.size());
    const int index = sounder->triggerLoop(nameOf(*t), 0.5f);
    EXPECT_EQ(0, index);
    EXPECT_TRUE(sounder->getVoice(0).isLooping());
    // Enough to pass the end of each file twice: LongStereo wraps at frames 100000 and 200000,
    // ExactBuffers at 99225 and 198450.
    const int frames = 250000;
    const std::vector<float> out = mix(*sounder, frames);
    for (int f = 0; f < frames; ++f) {
      ASSERT_EQ(ref[2 * (f % t->frames)] * 0.5f, out[2 * f]) << t->name << " " << f;
      ASSERT_EQ(ref[2 * (f % t->frames) + 1] * 0.5f, out[2 * f + 1]) << t->name << " " << f;
    }
    // A loop stops at once, without another getAudio call. The second file relies on that to get
    // voice 0 again.
    sounder->stopLoop(index);
    EXPECT_FALSE(sounder->getVoice(0).isActive());
  }
}

TEST_F(SounderTest, SameSoundTwiceTakesTheTwoLowestVoicesSummed) {
  load(ShortStereo);
  const std::vector<float> ref = decodeAll(pathOf(ShortStereo));
  sounder->triggerSound(L"ShortStereo", 0.5f);
  sounder->triggerSound(L"ShortStereo", 0.5f);
  EXPECT_TRUE(sounder->getVoice(0).isActive());
  EXPECT_TRUE(sounder->getVoice(1).isActive());
  EXPECT_EQ(2, activeVoices());
  const std::vector<float> out = mix(*sounder, 20000);
  // Two voices at half gain add up to the full decoded level; the mixer sums them without scaling
  // for the number of voices.
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(ref[i] * 0.5f + ref[i] * 0.5f, out[i]) << i;
  EXPECT_EQ(0, activeVoices());
}

TEST_F(SounderTest, AllVoicesBusy) {
  load(ShortStereo);
  const std::vector<float> ref = decodeAll(pathOf(ShortStereo));
  // Voices are handed out from the lowest free index upwards, and triggerLoop returns that index
  // as the handle for stopLoop.
  for (int i = 0; i < GenericFileSounder::NumVoices; ++i)
    ASSERT_EQ(i, sounder->triggerLoop(L"ShortStereo", 0.5f));
  LogCapture log;
  EXPECT_EQ(-1, sounder->triggerLoop(L"ShortStereo", 0.5f));
  // The pan differs from that of the running loops, so the check of getPan below would show if
  // this one-shot had taken over a voice.
  sounder->triggerSound(L"ShortStereo", 0.0f);
  sounder->playMusic(L"ShortStereo");
  EXPECT_TRUE(log.messages.empty()) << "dropped silently";
  EXPECT_EQ(-1, sounder->getMusicIndex());
  for (int i = 0; i < GenericFileSounder::NumVoices; ++i) {
    EXPECT_TRUE(sounder->getVoice(i).isLooping());
    EXPECT_EQ(0.5f, sounder->getVoice(i).getPan());
  }
  const std::vector<float> out = mix(*sounder, 4096);
  for (int i = 0; i < 2 * 4096; ++i) {
    // Added up voice by voice, as the mixer does, because a single multiplication by the number of
    // voices could round differently and the comparison is exact.
    float sum = 0.0f;
    for (int v = 0; v < GenericFileSounder::NumVoices; ++v) sum += ref[i] * 0.5f;
    ASSERT_EQ(sum, out[i]) << i;
  }
  sounder->stopLoop(5);
  EXPECT_FALSE(sounder->getVoice(5).isActive());
  sounder->triggerSound(L"ShortStereo", 0.5f);
  EXPECT_TRUE(sounder->getVoice(5).isActive()) << "the freed voice is the one reused";
  EXPECT_FALSE(sounder->getVoice(5).isLooping());
}

TEST_F(SounderTest, UnknownNamesAreLoggedAndStartNothing) {
  load(ShortStereo);
  LogCapture log;
  sounder->triggerSound(L"Nope", 0.5f);
  EXPECT_EQ(-1, sounder->triggerLoop(L"Nope", 0.5f));
  // Sound names are case-sensitive: the loaded sound is ShortStereo, so this lower-case spelling
  // is unknown.
  sounder->playMusic(L"shortstereo");
  EXPECT_EQ(1, log.countExactly(L"GenericFileSounder: Could not find sound Nope to play as a one-shot."));
  EXPECT_EQ(1, log.countExactly(L"GenericFileSounder: Could not find sound Nope to play as a loop."));
  EXPECT_EQ(1, log.countExactly(L"GenericFileSounder: Could not find sound shortstereo to play as music."));
  EXPECT_EQ(3u, log.messages.size());
  EXPECT_EQ(0, activeVoices());
  EXPECT_EQ(-1, sounder->getMusicIndex());
}

TEST_F(SounderTest, OutOfRangeStopsDoNothing) {
  load(ShortStereo);
  sounder->triggerLoop(L"ShortStereo", 0.5f);
  // -1 is what triggerLoop returns when it starts nothing, so a caller may hand it straight back.
  // 128 is one past the last voice.
  sounder->stopLoop(-1);
  sounder->stopLoop(128);
  // With no music playing this must leave the loop in voice 0 alone.
  sounder->stopMusic();
  EXPECT_EQ(1, activeVoices());
}

TEST_F(SounderTest, MusicCrossFades) {
  load(LongStereo);
  sounder->playMusic(L"LongStereo");
  EXPECT_EQ(0, sounder->getMusicIndex());
  EXPECT_TRUE(sounder->getVoice(0).isFading());
  EXPECT_TRUE(sounder->getVoice(0).isLooping());
  // A fade takes about 2.3 s, roughly 101000 frames, so after 120000 the first track is at full
  // level and its fade-out runs for the full time.
  mix(*sounder, 120000);  // fully faded in
  sounder->playMusic(L"LongStereo");
  EXPECT_EQ(1, sounder->getMusicIndex());
  EXPECT_TRUE(sounder->getVoice(0).isFadingOut());
  EXPECT_FALSE(sounder->getVoice(1).isFadingOut());
  // The new music starts from the top of the track at the quietest gain.
  EXPECT_EQ(0, sounder->getVoice(1).getPlayPosition());
  EXPECT_FLOAT_EQ(1e-5f, sounder->getVoice(1).getFadeLevel());
  mix(*sounder, 90000);
  EXPECT_EQ(2, activeVoices()) << "both run for about 2.3 s";
  // 110000 frames have now passed since the change of music, beyond the length of the fade, so the
  // old voice has ended and freed itself.
  mix(*sounder, 20000);
  EXPECT_FALSE(sounder->getVoice(0).isActive());
  EXPECT_TRUE(sounder->getVoice(1).isActive());
  sounder->stopMusic();
  // The index is cleared as soon as the music is told to stop, although its voice stays active
  // until the fade-out is done.
  EXPECT_EQ(-1, sounder->getMusicIndex());
  EXPECT_TRUE(sounder->getVoice(1).isFadingOut());
}

TEST_F(SounderTest, MusicIndexOfAReusedVoiceIsCleared) {
  load(ShortStereo);
  load(LongStereo);
  // The loops take voices 0 to 126, which leaves 127 as the one voice for the music and later for
  // the one-shot.
  for (int i = 0; i < GenericFileSounder::NumVoices - 1; ++i) sounder->triggerLoop(L"ShortStereo", 0.5f);
  sounder->playMusic(L"LongStereo");
  EXPECT_EQ(127, sounder->getMusicIndex());
  sounder->playMusic(L"LongStereo");  // no voice free: the old one fades out and stays named
  EXPECT_EQ(127, sounder->getMusicIndex());
  EXPECT_TRUE(sounder->getVoice(127).isFadingOut());
  // Nothing was mixed between the start of the music and its fade-out, so it fades from near the
  // quietest level and ends within 8192 frames instead of about 101000.
  mix(*sounder, 8192);
  ASSERT_FALSE(sounder->getVoice(127).isActive()) << "it had only begun to fade in";
  sounder->triggerSound(L"ShortStereo", 0.5f);
  EXPECT_TRUE(sounder->getVoice(127).isActive());
  // If the index still named voice 127, the stopMusic below would fade out the one-shot that now
  // plays there.
  EXPECT_EQ(-1, sounder->getMusicIndex()) << "voice 127 is no longer the music";
  sounder->stopMusic();
  EXPECT_TRUE(sounder->getVoice(127).isActive()) << "the one-shot was not stopped";
}

TEST_F(SounderTest, FileThatFailedToOpenIsASoundOfNoFrames) {
  const std::string missing = pathOf(ShortStereo) + ".missing.ogg";
  LogCapture log;
  sounder->loadSoundFileResource(loaderFor(missing));
  // The sound's name is the file name without its last four characters, the final ".ogg". For
  // "/a/X.ogg.missing.ogg" the slash is at 2 and the size 20, so 13 characters from 3 give
  // "X.ogg.missing".
  const std::wstring name = soundtest::wide(missing.substr(missing.rfind('/') + 1, missing.size() - missing.rfind('/') - 5));
  // The failed file is still registered under its name, as a preloaded sound of zero frames, so
  // triggering it takes a different path from an unknown name.
  EXPECT_TRUE(sounder->isPreloaded(name));
  sounder->triggerSound(name, 0.5f);
  EXPECT_EQ(0, activeVoices());
  // Nothing plays, so no voice is handed out: a later stopLoop or stopMusic would hit whatever
  // sound takes that voice next.
  EXPECT_EQ(-1, sounder->triggerLoop(name, 0.5f));
  sounder->playMusic(name);
  EXPECT_EQ(-1, sounder->getMusicIndex());
  EXPECT_EQ(0, activeVoices());
  const std::vector<float> out = mix(*sounder, 4096);
  for (float v : out) ASSERT_EQ(0.0f, v);
}

TEST_F(SounderTest, EmptyLoaderIsLoggedNotFatal) {
  LogCapture log;
  // A null pointer must be reported with one message and register no sound.
  sounder->loadSoundFileResource(boost::shared_ptr<SoundFileLoader>());
  EXPECT_EQ(1, log.countStartingWith(L"GenericFileSounder: "));
  EXPECT_FALSE(sounder->hasSound(L""));
}

TEST_F(SounderTest, FirstFileOfANameIsTheOnePlayed) {
  // "Twin" in two folders, once long (streamed) and once short (preloaded), loaded in both orders.
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(pathOf(LongStereo)).parent_path() / "twins";
  // The tones differ in length and in storage, so isStreaming as well as the samples tell which of
  // the two was kept.
  const Tone* orders[2][2] = {{&LongStereo, &ShortMono}, {&ShortMono, &LongStereo}};
  for (int order = 0; order < 2; ++order) {
    // A sounder of its own for each order, since a Twin kept from the first order would win over
    // both files of the second.
    std::unique_ptr<GenericFileSounder> fresh(new GenericFileSounder);
    for (int k = 0; k < 2; ++k) {
      const fs::path folder = dir / std::to_string(order) / std::to_string(k);
      fs::create_directories(folder);
      // The folders are not removed afterwards, and copy_file would fail on a Twin.ogg left by an
      // earlier run without overwrite_existing.
      fs::copy_file(pathOf(*orders[order][k]), folder / "Twin.ogg", fs::copy_options::overwrite_existing);
      fresh->loadSoundFileResource(loaderFor((folder / "Twin.ogg").string()));
    }
    const Tone& first = *orders[order][0];
    const std::vector<float> ref = decodeAll(pathOf(first));
    fresh->triggerSound(L"Twin", 0.5f);
    // 88199 is the longest preloaded length: LongStereo with 100000 frames must stream, ShortMono
    // with 15000 must not.
    EXPECT_EQ(first.frames > 88199, fresh->getVoice(0).isStreaming()) << first.name;
    const std::vector<float> out = mix(*fresh, static_cast<int>(first.frames));
    for (long long i = 0; i < 2 * first.frames; ++i) ASSERT_EQ(ref[i] * 0.5f, out[i]) << first.name << " float " << i;
  }
}
