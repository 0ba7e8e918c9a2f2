// Tests of one voice: pan law, level and fade against the decoded tone, ends, loops, notifications,
// and the stream ring (refill order, underrun, early end of file) with the refills driven by hand;
// and of many voices mixed in one pass, against one at a time and against a frame-by-frame model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Orbwell/sound/StreamingSound.h"
#include "support/SoundTestSupport.h"

using soundtest::RampLoader;

namespace {

const std::vector<float>& shortTone() {
  static const std::vector<float> data = soundtest::decodeAll(soundtest::toneFile("Stereo20k", 20000, 2));
  return data;
}

// Mixes `frames` frames in blocks into a fresh zeroed buffer; refills after every block if asked.
std::vector<float> mix(StreamingSound& voice, int frames, int block, bool refill) {
  std::vector<float> out(2 * frames, 0.0f);
  for (int k = 0; k < frames; k += block) {
    voice.getAudio(out.data() + 2 * k, std::min(block, frames - k));
    if (refill) voice.threadUpdate();
  }
  return out;
}

struct Recorder : StreamingSound::Callback {
  explicit Recorder(const StreamingSound* v = nullptr) : voice(v) {}
  void soundCallback(const std::wstring& soundName, float time) override {
    names.push_back(soundName);
    times.push_back(time);
    positions.push_back(voice ? voice->getPlayPosition() : -1);
  }
  const StreamingSound* voice;
  std::vector<std::wstring> names;
  std::vector<float> times;
  std::vector<long long> positions;
};

// The file's first NumBuffers x BufferSize frames as the loader's initial buffers, as the sounder gives them.
void giveInitialBuffers(SoundFileLoader& loader) {
  loader.initialBuffers.assign(StreamingSound::NumBuffers, std::vector<float>(StreamingSound::BufferSize * 2));
  for (int b = 0; b < StreamingSound::NumBuffers; ++b) {
    long long position = static_cast<long long>(b) * StreamingSound::BufferSize;
    loader.loadChunk(loader.initialBuffers[b].data(), position, StreamingSound::BufferSize * 2, 0);
  }
}

}  // namespace

TEST(StreamingSound, PanLawAndHalving) {
  struct Case {
    float pan, left, right;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.75f, 0.5f, 1.0f},
                        {1.0f, 0.0f, 1.0f}};
  const std::vector<float>& tone = shortTone();
  for (const Case& c : cases) {
    std::unique_ptr<StreamingSound> voice(new StreamingSound);
    voice->setPan(c.pan);
    voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
    const std::vector<float> out = mix(*voice, 20000, 4096, false);
    for (int f = 0; f < 20000; ++f) {
      ASSERT_EQ(tone[2 * f] * 1.0f * 1.0f * c.left * 0.5f, out[2 * f]) << "pan " << c.pan << " frame " << f;
      ASSERT_EQ(tone[2 * f + 1] * 1.0f * 1.0f * c.right * 0.5f, out[2 * f + 1]) << "pan " << c.pan << " frame " << f;
    }
    EXPECT_FALSE(voice->isActive());
  }
}

TEST(StreamingSound, ShortSoundEndsInsideTheCall) {
  float data[6] = {0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f};
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  Recorder finished;
  voice->registerCallback(-1.0f, &finished);
  voice->startPlaying(data, 6, L"Three");
  EXPECT_TRUE(voice->isActive());
  std::vector<float> out(16, 0.125f);
  voice->getAudio(out.data(), 8);
  for (int f = 0; f < 3; ++f) {
    EXPECT_FLOAT_EQ(0.125f + data[2 * f] * 0.5f, out[2 * f]);
    EXPECT_FLOAT_EQ(0.125f + data[2 * f + 1] * 0.5f, out[2 * f + 1]);
  }
  for (int i = 6; i < 16; ++i) EXPECT_EQ(0.125f, out[i]) << "untouched after the end";
  EXPECT_FALSE(voice->isActive());
  EXPECT_TRUE(voice->isFree());
  ASSERT_EQ(1u, finished.times.size());
  EXPECT_EQ(L"Three", finished.names[0]);
  EXPECT_EQ(-1.0f, finished.times[0]);
}

TEST(StreamingSound, LoopingSoundRepeatsAndNotifiesEachEnd) {
  float data[6] = {0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f};
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  Recorder finished;
  voice->registerCallback(-1.0f, &finished);
  voice->setLoop(true);
  voice->startPlaying(data, 6, L"Three");
  std::vector<float> out(14, 0.0f);
  voice->getAudio(out.data(), 7);
  const int order[7] = {0, 1, 2, 0, 1, 2, 0};
  for (int f = 0; f < 7; ++f) EXPECT_FLOAT_EQ(data[2 * order[f]] * 0.5f, out[2 * f]) << f;
  EXPECT_EQ(2u, finished.times.size());
  EXPECT_TRUE(voice->isActive());
}

TEST(StreamingSound, TimeNotificationFiresOnceWhenPassed) {
  const std::vector<float>& tone = shortTone();  // 20000 frames, looped
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  Recorder timed(voice.get());
  Recorder finished(voice.get());
  voice->registerCallback(0.5f, &timed);
  voice->registerCallback(-1.0f, &finished);
  voice->setLoop(true);
  voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
  const std::vector<float> out = mix(*voice, 70000, 4096, false);
  // 22050 frames are exactly 0.5 s; the notification comes on the next frame, in the second pass.
  ASSERT_EQ(1u, timed.times.size());
  EXPECT_EQ(0.5f, timed.times[0]);
  EXPECT_EQ(22051 - 20000, timed.positions[0]);
  ASSERT_EQ(3u, finished.times.size());
  for (long long p : finished.positions) EXPECT_EQ(20000, p) << "notified at the end frame";
  // The per-frame path mixes the same samples as the block path.
  for (int f = 0; f < 70000; ++f) ASSERT_EQ(tone[2 * (f % 20000)] * 0.5f, out[2 * f]) << f;
  voice->unregisterCallback(&timed);
  voice->unregisterCallback(&finished);
}

TEST(StreamingSound, FadeInThenFadeOutFollowTheStep) {
  const std::vector<float>& tone = shortTone();
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->setFade(true);
  voice->setLoop(true);
  voice->setPan(0.5f);
  voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");

  float fade = 1e-5f;
  const int fadeInFrames = 110000;
  std::vector<float> out = mix(*voice, fadeInFrames, 4096, false);
  for (int f = 0; f < fadeInFrames; ++f) {
    ASSERT_EQ(((tone[2 * (f % 20000)] * fade) * 1.0f) * 1.0f * 0.5f, out[2 * f]) << "fade-in frame " << f;
    if (fade < 1.0f) fade += 1e-5f;
  }
  EXPECT_GE(voice->getFadeLevel(), 1.0f);

  voice->stopPlaying();
  EXPECT_TRUE(voice->isFadingOut());
  out = mix(*voice, 110000, 4096, false);
  int freedAt = -1;
  for (int f = 0; f < 110000; ++f) {
    const int source = (fadeInFrames + f) % 20000;
    if (!(fade > 0.0f)) {
      if (freedAt < 0) freedAt = f;
      ASSERT_EQ(0.0f, out[2 * f]) << "silent once faded out, frame " << f;
      continue;
    }
    ASSERT_EQ(((tone[2 * source] * fade) * 1.0f) * 1.0f * 0.5f, out[2 * f]) << "fade-out frame " << f;
    fade -= 1e-5f;
  }
  EXPECT_NEAR(99900, freedAt, 500);
  EXPECT_FALSE(voice->isActive());
}

TEST(StreamingSound, LevelRampReachesItsTarget) {
  const std::vector<float>& tone = shortTone();
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
  voice->setLevel(0.5f, true);
  const std::vector<float> out = mix(*voice, 2000, 512, false);
  float level = 1.0f;
  int reached = -1;
  for (int f = 0; f < 2000; ++f) {
    ASSERT_EQ(((tone[2 * f] * 1.0f) * level) * 1.0f * 0.5f, out[2 * f]) << f;
    if (level > 0.5f) {
      level -= 0.001f;
      if (level < 0.5f) level = 0.5f;
      if (level == 0.5f) reached = f + 1;
    }
  }
  EXPECT_EQ(501, reached);

  // Without the ramp the level jumps.
  std::unique_ptr<StreamingSound> jump(new StreamingSound);
  jump->setLevel(0.25f, false);
  jump->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
  const std::vector<float> quiet = mix(*jump, 10, 10, false);
  for (int f = 0; f < 10; ++f) EXPECT_EQ(((tone[2 * f] * 1.0f) * 0.25f) * 1.0f * 0.5f, quiet[2 * f]);
}

namespace {
// Stops its voice without fade from inside the mix call, as the main thread may at any moment.
struct StopDuringMix : StreamingSound::Callback {
  explicit StopDuringMix(StreamingSound& v) : voice(v) {}
  void soundCallback(const std::wstring&, float) override {
    voice.setFade(false);
    voice.stopPlaying();
  }
  StreamingSound& voice;
};
}  // namespace

TEST(StreamingSound, StopDuringAMixCallIsNotUndoneByTheFade) {
  const std::vector<float>& tone = shortTone();
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  StopDuringMix stopper(*voice);
  voice->registerCallback(0.01f, &stopper);
  voice->setFade(true);
  voice->setLoop(true);
  voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
  std::vector<float> out(2 * 4096, 0.0f);
  voice->getAudio(out.data(), 4096);  // the fade rises during the call; the stop lands in its middle
  EXPECT_FALSE(voice->isActive());
  EXPECT_TRUE(voice->isFree());
  std::fill(out.begin(), out.end(), 0.0f);
  voice->getAudio(out.data(), 4096);
  for (float v : out) ASSERT_EQ(0.0f, v);
}

TEST(StreamingSound, StopWithoutFadeFreesAtOnce) {
  const std::vector<float>& tone = shortTone();
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->setLoop(true);
  voice->startPlaying(const_cast<float*>(tone.data()), static_cast<int>(tone.size()), L"Tone");
  mix(*voice, 1000, 1000, false);
  voice->stopPlaying();
  EXPECT_FALSE(voice->isActive());
  EXPECT_TRUE(voice->isFree());
  const std::vector<float> out = mix(*voice, 1000, 1000, false);
  for (float v : out) ASSERT_EQ(0.0f, v);
}

TEST(StreamingSound, SoundOfNoFramesIsNeverRead) {
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  Recorder finished;
  voice->registerCallback(-1.0f, &finished);
  float* empty = new float[1];
  empty[0] = 0.75f;
  for (bool loop : {false, true}) {
    voice->setLoop(loop);
    voice->startPlaying(empty, 0, L"Empty");
    EXPECT_FALSE(voice->isActive());
    const std::vector<float> out = mix(*voice, 64, 64, false);
    for (float v : out) ASSERT_EQ(0.0f, v);
  }
  EXPECT_TRUE(finished.times.empty());
  delete[] empty;
}

TEST(StreamingSound, StreamRefilledLateKeepsItsOrder) {
  // Two buffers wait for the worker, released in the order 2 then 0: each must get its own stretch.
  boost::shared_ptr<RampLoader> ramp(new RampLoader(200000, 200000));
  giveInitialBuffers(*ramp);
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->startPlaying(ramp);
  EXPECT_TRUE(voice->isStreaming());
  std::vector<float> out(2 * 100000, 0.0f);
  voice->getAudio(out.data(), 22051);  // releases 0 and 1
  voice->threadUpdate();
  voice->getAudio(out.data() + 2 * 22051, 22050);  // releases 2, then 0
  voice->threadUpdate();
  for (int k = 44101; k < 100000; k += 4096) {
    voice->getAudio(out.data() + 2 * k, std::min(4096, 100000 - k));
    voice->threadUpdate();
  }
  for (int f = 0; f < 100000; ++f) {
    ASSERT_EQ(RampLoader::left(f) * 0.5f, out[2 * f]) << f;
    ASSERT_EQ(-RampLoader::left(f) * 0.5f, out[2 * f + 1]) << f;
  }
}

TEST(StreamingSound, UnderrunPlaysSilenceAndSkipsNothing) {
  boost::shared_ptr<RampLoader> ramp(new RampLoader(200000, 200000));
  giveInitialBuffers(*ramp);
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->setLoop(true);
  voice->startPlaying(ramp);
  // No refill: the ring runs dry after its three initial buffers.
  std::vector<float> first = mix(*voice, 40000, 4000, false);
  EXPECT_EQ(33075, voice->getPlayPosition());
  for (int f = 0; f < 33075; ++f) ASSERT_EQ(RampLoader::left(f) * 0.5f, first[2 * f]) << f;
  for (int f = 33075; f < 40000; ++f) ASSERT_EQ(0.0f, first[2 * f]) << "silence in the underrun, frame " << f;
  EXPECT_TRUE(voice->isActive());
  // The refill lands: play goes on from the frame after the last one played.
  voice->threadUpdate();
  std::vector<float> rest = mix(*voice, 30000, 4096, true);
  for (int f = 0; f < 30000; ++f) ASSERT_EQ(RampLoader::left(33075 + f) * 0.5f, rest[2 * f]) << f;
}

TEST(StreamingSound, EarlyEndOfFileLeavesNoStaleData) {
  // The loader claims 60000 frames but decodes 40000: the rest must be silence, not old ring data.
  boost::shared_ptr<RampLoader> ramp(new RampLoader(60000, 40000));
  giveInitialBuffers(*ramp);
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  Recorder finished;
  voice->registerCallback(-1.0f, &finished);
  voice->startPlaying(ramp);
  const std::vector<float> out = mix(*voice, 70000, 4096, true);
  for (int f = 0; f < 40000; ++f) ASSERT_EQ(RampLoader::left(f) * 0.5f, out[2 * f]) << f;
  for (int f = 40000; f < 70000; ++f) ASSERT_EQ(0.0f, out[2 * f]) << f;
  EXPECT_FALSE(voice->isActive());
  EXPECT_EQ(1u, finished.times.size());
  EXPECT_EQ(L"Ramp", finished.names.at(0));
}

TEST(StreamingSound, FadingStreamStartsFadingAtTheEndOfItsFile) {
  boost::shared_ptr<RampLoader> ramp(new RampLoader(90000, 90000));
  giveInitialBuffers(*ramp);
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  voice->setFade(true);
  voice->startPlaying(ramp);
  mix(*voice, 80000, 4096, true);
  EXPECT_TRUE(voice->isFadingOut()) << "the refill that met the end set the fade-out";
  mix(*voice, 20000, 4096, true);
  EXPECT_FALSE(voice->isActive()) << "and it still ends at its length";
}

TEST(StreamingSoundDeathTest, StreamWithoutInitialBuffersIsABrokenInvariant) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  boost::shared_ptr<RampLoader> ramp(new RampLoader(100000, 100000));
  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  EXPECT_DEATH(voice->startPlaying(ramp), "initialBuffers.size\\(\\) >= NumBuffers");
  ramp->initialBuffers.assign(StreamingSound::NumBuffers, std::vector<float>(100));
  EXPECT_DEATH(voice->startPlaying(ramp), "initialBuffers\\[0\\]\\.size\\(\\) >= \\(BufferSize\\*2\\)");
  ramp->initialBuffers.assign(StreamingSound::NumBuffers, std::vector<float>(StreamingSound::BufferSize * 2));
  ramp->initialBuffers[2].resize(100);  // copied in full, so too short a later buffer is caught as well
  EXPECT_DEATH(voice->startPlaying(ramp), "initialBuffers\\[i\\]\\.size\\(\\) >= \\(BufferSize\\*2\\)");
  ramp->initialBuffers.assign(StreamingSound::NumBuffers + 1, std::vector<float>(StreamingSound::BufferSize * 2));
  EXPECT_DEATH(voice->startPlaying(ramp), "i < NumBuffers");
}

namespace {
// One set of voices of every kind, in the order they are mixed. Two sets built alike play alike.
struct VoiceSet {
  explicit VoiceSet(const boost::shared_ptr<RampLoader>& ramp) {
    const std::vector<float>& tone = shortTone();
    float* toneData = const_cast<float*>(tone.data());
    const int toneSize = static_cast<int>(tone.size());
    for (int i = 0; i < Count; ++i) voices.emplace_back(new StreamingSound);
    auto preloaded = [&](int i, float pan, bool loop) {
      voices[i]->setPan(pan);
      voices[i]->setLoop(loop);
      voices[i]->startPlaying(toneData, toneSize, L"Tone");
    };
    auto streamed = [&](int i, bool fade) {
      voices[i]->setLoop(true);
      voices[i]->setFade(fade);
      voices[i]->startPlaying(ramp);
    };
    preloaded(0, 0.3f, true);
    streamed(1, false);
    voices[2]->setLoop(true);  // three frames: more loops in a block than a batch takes
    voices[2]->startPlaying(three, 6, L"Three");
    voices[3]->setLevel(0.5f, false);  // steady, but not at unity gain
    preloaded(3, 0.5f, true);
    streamed(4, true);  // fading in
    preloaded(5, 0.8f, false);  // ends in a later block
    voices[6]->registerCallback(0.3f, &timed);
    preloaded(6, 0.5f, true);
    // voice 7 is never started
    streamed(8, false);
    for (int i = 9; i < Count; ++i) preloaded(i, i / 28.0f, true);
    voices[Count - 1]->setLevel(0.25f, true);  // a level ramp after the others
    // Different positions, so the voices' ring-buffer ends and loops fall on different frames
    // and no two voices add the same numbers.
    std::vector<float> scratch(2 * 20000);
    for (int i = 1; i < Count; ++i)
      if (i != 7) voices[i]->getAudio(scratch.data(), (i * 997) % 19000);
  }
  std::vector<StreamingSound*> pointers() const {
    std::vector<StreamingSound*> p;
    for (const std::unique_ptr<StreamingSound>& v : voices) p.push_back(v.get());
    return p;
  }
  static const int Count = 28;
  float three[6] = {0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f};
  Recorder timed;
  std::vector<std::unique_ptr<StreamingSound>> voices;
};
}  // namespace

TEST(StreamingSound, VoicesMixedTogetherSumAsOneAtATime) {
  boost::shared_ptr<RampLoader> ramp(new RampLoader(200000, 200000));
  giveInitialBuffers(*ramp);
  VoiceSet together(ramp);
  VoiceSet alone(ramp);
  const std::vector<StreamingSound*> voices = together.pointers();
  for (int block = 0; block < 12; ++block) {
    std::vector<float> mixed(2 * 4096, 0.0f);
    std::vector<float> expected(2 * 4096, 0.0f);
    StreamingSound::mixVoices(voices.data(), VoiceSet::Count, mixed.data(), 4096);
    for (const std::unique_ptr<StreamingSound>& voice : alone.voices) voice->getAudio(expected.data(), 4096);
    for (int i = 0; i < 2 * 4096; ++i) {
      uint32_t got, want;
      std::memcpy(&got, &mixed[i], sizeof(got));
      std::memcpy(&want, &expected[i], sizeof(want));
      ASSERT_EQ(want, got) << "block " << block << " float " << i << ": " << mixed[i] << " for " << expected[i];
    }
    for (int i = 0; i < VoiceSet::Count; ++i) {
      together.voices[i]->threadUpdate();
      alone.voices[i]->threadUpdate();
      ASSERT_EQ(alone.voices[i]->isActive(), together.voices[i]->isActive()) << "voice " << i << " block " << block;
    }
  }
  EXPECT_FALSE(together.voices[5]->isActive()) << "the one-shot ended";
  EXPECT_EQ(1u, together.timed.times.size());
  EXPECT_EQ(alone.timed.times.size(), together.timed.times.size());
}

namespace {
// A voice as its contract defines it, one frame at a time: each output float gets the source float
// x fade x level x pan gain x 0.5, in that order; then the fade and the level take their step, and
// the sound ends or loops at its length. A fade-out ends the voice on the frame that takes the fade
// to 0 or below.
struct ModelVoice {
  const std::vector<float>* source;  // the decoded sound, interleaved stereo
  bool loop;
  float pan;
  float fade;
  float level;
  float target;
  bool fadingOut = false;
  bool active = true;
  long long position = 0;

  void add(float* out, int frames) {
    const float gainL = pan < 0.5f ? 1.0f : 2.0f * (1.0f - pan);
    const float gainR = pan < 0.5f ? 2.0f * pan : 1.0f;
    const long long length = static_cast<long long>(source->size() / 2);
    for (int k = 0; k < frames && active; ++k) {
      const float* frame = source->data() + 2 * position;
      out[2 * k] += frame[0] * fade * level * gainL * 0.5f;
      out[2 * k + 1] += frame[1] * fade * level * gainR * 0.5f;
      ++position;
      if (fadingOut) {
        fade -= 1e-5f;
        if (!(fade > 0.0f)) active = false;
      } else if (fade < 1.0f) {
        fade += 1e-5f;
      }
      if (target > level) level = std::min(level + 0.001f, target);
      if (target < level) level = std::max(level - 0.001f, target);
      if (position == length) {
        if (loop)
          position = 0;
        else
          active = false;
      }
    }
  }
};
}  // namespace

// Many voices of every kind mixed together, against the plain frame-by-frame model of each, added
// in voice order: bit for bit, block after block, through ring-buffer ends, loops of the file,
// fades in and out, level ramps and a one-shot's end.
TEST(StreamingSound, VoicesMixedTogetherMatchTheFrameByFrameModel) {
  static const std::vector<float> three = {0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f};
  const std::vector<float>& tone = shortTone();  // 20000 frames, preloaded
  const std::string longPath = soundtest::toneFile("Stereo50k", 50000, 2);
  const std::vector<float> longTone = soundtest::decodeAll(longPath);  // streamed, looping every 50000 frames
  ASSERT_EQ(2u * 50000, longTone.size());
  boost::shared_ptr<SoundFileLoader> stream = soundtest::loaderFor(longPath);
  giveInitialBuffers(*stream);

  enum Source { Tone, Stream, Three };
  struct Kind {
    const char* what;
    Source source;
    bool loop, fade;
    float pan, level;
    bool ramp;       // to `level` from 1, by the level step
    int offset;      // frames played before the compared blocks
    int stopBlock;   // the block before which it is stopped (with fade: fades out), or -1
  };
  std::vector<Kind> kinds = {
      {"preloaded", Tone, true, false, 0.5f, 1.0f, false, 0, -1},
      {"preloaded panned left", Tone, true, false, 0.2f, 1.0f, false, 1234, -1},
      {"preloaded panned right", Tone, true, false, 0.9f, 1.0f, false, 5000, -1},
      {"preloaded one-shot", Tone, false, false, 0.5f, 1.0f, false, 3000, -1},
      {"streamed", Stream, true, false, 0.5f, 1.0f, false, 0, -1},
      {"streamed panned", Stream, true, false, 0.35f, 1.0f, false, 7000, -1},
      {"streamed fading in", Stream, true, true, 0.6f, 0.8f, false, 300, -1},
      {"preloaded fading in at a lower level", Tone, true, true, 0.45f, 0.6f, false, 2501, -1},
      {"preloaded fading in, then out", Tone, true, true, 0.5f, 1.0f, false, 0, 3},
      {"streamed at a lower level", Stream, true, false, 0.5f, 0.7f, false, 9000, -1},
      {"preloaded ramping its level", Tone, true, false, 0.5f, 0.25f, true, 100, -1},
      {"streamed stopped", Stream, true, false, 0.7f, 1.0f, false, 2000, 5},
      {"three frames looping", Three, true, false, 0.5f, 1.0f, false, 1, -1},
  };
  for (int i = 0; i < 18; ++i)  // steady voices enough for full batches
    kinds.push_back({"preloaded in the chorus", Tone, true, false, i / 17.0f, 1.0f, false, 611 * i, -1});

  std::vector<std::unique_ptr<StreamingSound>> voices;
  std::vector<ModelVoice> models;
  std::vector<float> scratch(2 * 20000);
  for (const Kind& k : kinds) {
    const std::vector<float>& source = k.source == Tone ? tone : (k.source == Stream ? longTone : three);
    voices.emplace_back(new StreamingSound);
    StreamingSound& voice = *voices.back();
    voice.setLoop(k.loop);
    voice.setFade(k.fade);
    voice.setPan(k.pan);
    voice.setLevel(k.level, k.ramp);
    if (k.source == Stream)
      voice.startPlaying(stream);
    else
      voice.startPlaying(const_cast<float*>(source.data()), static_cast<int>(source.size()), L"Sound");
    models.push_back(ModelVoice{&source, k.loop, k.pan, k.fade ? 1e-5f : 1.0f, k.ramp ? 1.0f : k.level, k.level});
    voice.getAudio(scratch.data(), k.offset);
    voice.threadUpdate();
    models.back().add(scratch.data(), k.offset);
  }
  std::vector<StreamingSound*> pointers;
  for (const std::unique_ptr<StreamingSound>& v : voices) pointers.push_back(v.get());

  const int blocks = 30;  // past the fade-ins' end, and two loops of the streamed file
  for (int block = 0; block < blocks; ++block) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i].stopBlock != block) continue;
      voices[i]->stopPlaying();
      if (kinds[i].fade)
        models[i].fadingOut = true;
      else
        models[i].active = false;
    }
    std::vector<float> mixed(2 * 4096, 0.0f);
    std::vector<float> expected(2 * 4096, 0.0f);
    StreamingSound::mixVoices(pointers.data(), static_cast<int>(pointers.size()), mixed.data(), 4096);
    for (ModelVoice& model : models)
      if (model.active) model.add(expected.data(), 4096);
    for (int i = 0; i < 2 * 4096; ++i) {
      uint32_t got, want;
      std::memcpy(&got, &mixed[i], sizeof(got));
      std::memcpy(&want, &expected[i], sizeof(want));
      ASSERT_EQ(want, got) << "block " << block << " frame " << i / 2 << (i % 2 ? " right" : " left") << ": "
                           << mixed[i] << " for " << expected[i];
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
      voices[i]->threadUpdate();
      ASSERT_EQ(models[i].active, voices[i]->isActive()) << kinds[i].what << ", block " << block;
    }
  }
  // The fixture did what it is for: the ends came, and the fades in reached full gain.
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i].loop && kinds[i].stopBlock < 0, models[i].active) << kinds[i].what;
    if (kinds[i].fade && models[i].active) {
      EXPECT_GE(models[i].fade, 1.0f) << kinds[i].what;
    }
  }
}
