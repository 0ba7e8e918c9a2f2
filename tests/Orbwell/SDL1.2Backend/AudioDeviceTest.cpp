// Tests of the SDL audio device: sample conversion, start and stop, and the whole path from a
// triggered sound to SDL's "disk" audio driver. Each test sets the SDL audio driver it needs before
// the device opens SDL audio (which starts SDL's audio subsystem afresh on every start).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "Orbwell/SDL1.2Backend/SDL1_2AudioDevice.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"
#include "support/SoundTestSupport.h"
#include "support/Waiting.h"

namespace {

struct ToSounder : AudioDeviceCallback {
  explicit ToSounder(Sounder& s) : sounder(s) {}
  void getAudio(float* input, float* output, int frames) override { sounder.getAudio(input, output, frames); }
  Sounder& sounder;
};

struct Silence : AudioDeviceCallback {
  void getAudio(float*, float* output, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) output[i] = 0.0f;
    calls.fetch_add(1);
  }
  std::atomic<int> calls{0};
};

// Fills the output with one value, as the mixer does: two floats a frame.
struct Constant : AudioDeviceCallback {
  explicit Constant(float v) : value(v) {}
  void getAudio(float*, float* output, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) output[i] = value;
    calls.fetch_add(1);
  }
  const float value;
  std::atomic<int> calls{0};
};

// Checks each call against the work buffer the device handed out: the input is read in the granted
// channel count and the output written as the mixer writes it (two floats a frame), both of which
// must lie inside the buffer.
struct BufferProbe : AudioDeviceCallback {
  explicit BufferProbe(int channels) : channels(channels) {}
  void getAudio(float* input, float* output, int frames) override {
    const std::size_t reads = static_cast<std::size_t>(channels) * frames;
    const std::size_t writes = static_cast<std::size_t>(2) * frames;
    if (input != SDL1_2AudioDevice::floatBuffer || output != SDL1_2AudioDevice::floatBuffer ||
        std::max(reads, writes) > SDL1_2AudioDevice::floatBufferFloats || frames <= 0) {
      outside.fetch_add(1);
    } else {
      float sum = 0;
      for (std::size_t i = 0; i < reads; ++i) sum += input[i];
      inputSum.store(sum);  // kept, so that the reads are made
      for (std::size_t i = 0; i < writes; ++i) output[i] = 0.0f;
    }
    calls.fetch_add(1);
  }
  const int channels;
  std::atomic<float> inputSum{0};
  std::atomic<int> calls{0};
  std::atomic<int> outside{0};
};

// Waits until the callback has been called `count` times in all; false when it never was.
template <typename Callback>
bool callsReach(const Callback& callback, int count) {
  return testwait::until(testwait::ceiling(30), [&] { return callback.calls.load() >= count; },
                         std::chrono::milliseconds(5));
}

// Starts a device whose start must fail: false, left stopped, and SDL's reason logged once.
void expectFailedStart(SDL1_2AudioDevice& device) {
  LogCapture log;
  EXPECT_FALSE(device.start());
  EXPECT_FALSE(device.isRunning());
  EXPECT_EQ(1, log.countStartingWith(L"SDL1.2AudioDevice: Could not open audio device: "));
}

int16_t toShort(float v) {
  unsigned char bytes[2];
  SDL1_2AudioDevice::floatsToShorts(&v, bytes, 1);
  return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

TEST(SDL1_2AudioDevice, FloatToShortClampsAndTruncates) {
  struct Case {
    float in;
    int16_t out;
  };
  const Case cases[] = {
      {1.5f, 32767},  {1.0f, 32767},   {0.99999f, 32766}, {0.5f, 16383},  {1e-5f, 0},
      {0.0f, 0},      {-1e-5f, 0},     {-0.5f, -16383},   {-1.0f, -32767}, {-1.5f, -32767},
      {-std::numeric_limits<float>::infinity(), -32767},  {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, toShort(c.in)) << c.in;

  // Little-endian, low byte first.
  const float v[2] = {-1.0f, 0.25f};
  unsigned char bytes[4];
  SDL1_2AudioDevice::floatsToShorts(v, bytes, 2);
  EXPECT_EQ(0x01, bytes[0]);  // -32767 is 0x8001
  EXPECT_EQ(0x80, bytes[1]);
  EXPECT_EQ(0xFF, bytes[2]);  // 8191 is 0x1FFF
  EXPECT_EQ(0x1F, bytes[3]);
}

TEST(SDL1_2AudioDevice, ShortToFloatIsNotClamped) {
  const unsigned char bytes[8] = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0xFF};  // -32768, 32767, 0, -1
  float out[4];
  SDL1_2AudioDevice::shortsToFloats(bytes, out, 4);
  EXPECT_FLOAT_EQ(static_cast<float>(-32768 / 32767.0), out[0]);
  EXPECT_LT(out[0], -1.0f);
  EXPECT_EQ(1.0f, out[1]);
  EXPECT_EQ(0.0f, out[2]);
  EXPECT_FLOAT_EQ(static_cast<float>(-1 / 32767.0), out[3]);
}

// The conversions run a chunk of samples at a time with exact shortcuts; against the plain
// definitions they must agree on every 16-bit value, and on floats of every size and kind, also
// in the last samples of a call that are no whole chunk. So must every build of them (the one
// this processor takes, and the others it can run), not only the one taken.
TEST(SDL1_2AudioDevice, ConversionsAgreeWithTheirDefinitions) {
  std::vector<SDL1_2AudioDevice::Conversions> builds = SDL1_2AudioDevice::conversionBuilds();
  std::vector<std::string> names;
  for (const SDL1_2AudioDevice::Conversions& b : builds) names.push_back(b.name);
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "portable"));
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "AVX2"));
  }
#endif
  builds.insert(builds.begin(), SDL1_2AudioDevice::Conversions{"taken", &SDL1_2AudioDevice::shortsToFloats,
                                                                &SDL1_2AudioDevice::floatsToShorts});

  std::vector<unsigned char> shorts;
  for (int v = -32768; v <= 32767; ++v) {
    shorts.push_back(static_cast<unsigned char>(v & 0xff));
    shorts.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
  }
  // Bit patterns spread over all floats (both signs, tiny to huge, infinities and NaNs), and
  // every float just around the points where the truncated product steps.
  std::vector<float> in;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
    float v;
    const uint32_t b = static_cast<uint32_t>(bits);
    std::memcpy(&v, &b, sizeof(v));
    in.push_back(v);
  }
  for (int k = 0; k <= 32767; k += 97)
    for (float v = std::nextafter(static_cast<float>(k / 32767.0), 0.0f), n = 0; n < 3; ++n, v = std::nextafter(v, 2.0f)) {
      in.push_back(v);
      in.push_back(-v);
    }
  in.push_back(std::numeric_limits<float>::infinity());
  in.push_back(-std::numeric_limits<float>::quiet_NaN());
  in.resize(in.size() / 16 * 16 + 5);  // a call ending inside a chunk

  for (const SDL1_2AudioDevice::Conversions& build : builds) {
    std::vector<float> floats(65536);
    build.shortsToFloats(shorts.data(), floats.data(), 65536);
    for (int v = -32768; v <= 32767; ++v)
      ASSERT_EQ(static_cast<float>(v / 32767.0), floats[v + 32768]) << build.name << " build, " << v;

    std::vector<unsigned char> out(2 * in.size());
    build.floatsToShorts(in.data(), out.data(), static_cast<int>(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
      const float v = in[i];
      const float clamped = v > 1.0f ? 1.0f : (v >= -1.0f ? v : (v < -1.0f ? -1.0f : 0.0f));
      const int16_t expected = static_cast<int16_t>(static_cast<int>(clamped * 32767.0));
      const int16_t got = static_cast<int16_t>(out[2 * i] | (out[2 * i + 1] << 8));
      ASSERT_EQ(expected, got) << build.name << " build, float " << std::hexfloat << v << " at " << i;
    }
  }
}

TEST(SDL1_2AudioDeviceDeathTest, StartWithoutCallbackIsABrokenInvariant) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SDL1_2AudioDevice device;
  EXPECT_DEATH(device.start(), "callback");
}

TEST(SDL1_2AudioDevice, DefaultsAndFixedAnswers) {
  SDL1_2AudioDevice device;
  EXPECT_FALSE(device.isRunning());
  EXPECT_EQ(0, device.getNumInputs());
  EXPECT_EQ(2, device.getNumOutputs());
  EXPECT_EQ(44100.0, device.getSamplerate());
  EXPECT_EQ(L"SDL 1.2", device.getAPI());
  device.setAPI(L"Anything");
  EXPECT_EQ(L"SDL 1.2", device.getAPI());
  EXPECT_EQ(std::vector<std::wstring>{L"SDL 1.2"}, device.getAvailableAPIs());
  EXPECT_EQ(std::vector<std::wstring>{L"SDL Input"}, device.getAvailableInputDevices());
  EXPECT_EQ(std::vector<std::wstring>{L"SDL Output"}, device.getAvailableOutputDevices());
  EXPECT_EQ(2, device.getChannelsForInputDevice(7));
  EXPECT_EQ(2, device.getChannelsForOutputDevice(0));
  device.stop();  // stopped: nothing happens
  EXPECT_FALSE(device.isRunning());
}

TEST(SDL1_2AudioDevice, StartsOnceStopsAndRestarts) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Silence callback;
  SDL1_2AudioDevice device;
  device.setCallback(&callback);
  device.setSamplerate(48000.7);
  LogCapture log;
  ASSERT_TRUE(device.start());
  EXPECT_EQ(1, log.countStartingWith(L"SDL1.2AudioDevice: Desired audioSpec: 0(in) 2(out); samplerate: 48000.7"));
  EXPECT_FALSE(device.start()) << "already running";
  EXPECT_TRUE(device.isRunning());
  EXPECT_NE(nullptr, SDL1_2AudioDevice::floatBuffer);
  EXPECT_EQ(48000.0, device.getSamplerate());
  EXPECT_EQ(2, device.getNumInputs());
  EXPECT_EQ(2, device.getNumOutputs());
  EXPECT_TRUE(callsReach(callback, 1)) << "the callback runs";
  device.stop();
  EXPECT_FALSE(device.isRunning());
  EXPECT_EQ(nullptr, SDL1_2AudioDevice::floatBuffer);
  const int calls = callback.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(calls, callback.calls.load()) << "no callback after stop";
  EXPECT_TRUE(device.start()) << "a stopped device starts again";
  device.stop();
}

// SDL completes a request of no channels as two; the work buffer is sized for what SDL granted, and
// every callback's reads and writes lie inside it.
TEST(SDL1_2AudioDevice, TheWorkBufferHoldsTheGrantedChannels) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    int inputs, outputs;
    int granted;
    bool differs;  // "Obtained audioSpec different to requested." is logged
  };
  const Case cases[] = {{0, 0, 2, true}, {0, 1, 1, false}, {1, 0, 1, false}, {0, 2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " inputs, " + std::to_string(c.outputs) + " outputs");
    BufferProbe probe(c.granted);
    SDL1_2AudioDevice device;
    device.setCallback(&probe);
    device.setNumChannels(c.inputs, c.outputs);
    LogCapture log;
    ASSERT_TRUE(device.start());
    EXPECT_EQ(c.granted, device.getNumOutputs());
    EXPECT_EQ(c.granted, device.getNumInputs());
    EXPECT_EQ(c.differs ? 1 : 0, log.countExactly(L"SDL1.2AudioDevice: Obtained audioSpec different to requested."));
    EXPECT_EQ(static_cast<std::size_t>(2) * c.granted * c.granted * 4096, SDL1_2AudioDevice::floatBufferFloats);
    EXPECT_TRUE(callsReach(probe, 3)) << "the callback came " << probe.calls.load() << " times";
    device.stop();
    EXPECT_EQ(0, probe.outside.load()) << "calls outside the work buffer, of " << probe.calls.load();
    EXPECT_EQ(0u, SDL1_2AudioDevice::floatBufferFloats);
  }
}

// A channel count that SDL's 8-bit field cannot carry, or a rate that no int holds, is refused
// before SDL is asked: one line, the device stopped, SDL's audio not opened, and a request that
// fits starts afterwards.
TEST(SDL1_2AudioDevice, ARequestSDLCannotCarryIsRefused) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    int inputs, outputs;
    double rate;
    const wchar_t* message;
  };
  const Case cases[] = {
      {0, 256, 44100, L"SDL1.2AudioDevice: Cannot ask SDL for 256 channels; it takes 0 to 255."},
      {1000, 2, 44100, L"SDL1.2AudioDevice: Cannot ask SDL for 1000 channels; it takes 0 to 255."},
      {-1, -3, 44100, L"SDL1.2AudioDevice: Cannot ask SDL for -1 channels; it takes 0 to 255."},
      {0, 2, nan, L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of nan Hz."},
      {0, 2, infinity, L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of inf Hz."},
      {0, 2, -infinity, L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of -inf Hz."},
      {0, 2, 2147483648.0, L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of 2.14748e+09 Hz."},
      {0, 2, -3e9, L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of -3e+09 Hz."},
  };
  Silence callback;
  SDL1_2AudioDevice device;
  device.setCallback(&callback);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " inputs, " + std::to_string(c.outputs) + " outputs, " +
                 std::to_string(c.rate) + " Hz");
    device.setNumChannels(c.inputs, c.outputs);
    device.setSamplerate(c.rate);
    LogCapture log;
    EXPECT_FALSE(device.start());
    EXPECT_FALSE(device.isRunning());
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ(c.message, log.messages[0]);
    EXPECT_EQ(SDL_AUDIO_STOPPED, SDL_GetAudioStatus());
    EXPECT_EQ(nullptr, SDL1_2AudioDevice::floatBuffer);
  }
  device.setNumChannels(0, 255);  // carried; SDL itself refuses it
  device.setSamplerate(44100);
  expectFailedStart(device);
  device.setNumChannels(0, 2);
  EXPECT_TRUE(device.start()) << "a request that fits starts after the refusals";
  EXPECT_TRUE(callsReach(callback, 1)) << "its callback never came";
  device.stop();
}

// A callback set while the device runs is taken up from SDL's next block on, never within one; none
// gives silence. The disk driver's file shows it: each 4096-frame block holds one callback's value.
TEST(SDL1_2AudioDevice, ACallbackSetWhileRunningIsTakenUpFromTheNextBlock) {
  helpertest::TempDir folder;
  const std::string file = folder.sub("callback-switch.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  const int BlockBytes = 4096 * 2 * 2;
  std::error_code ignored;
  auto written = [&] { return std::filesystem::file_size(file, ignored); };

  Constant quarter(0.25f), half(0.5f);
  SDL1_2AudioDevice device;
  device.setCallback(&quarter);
  ASSERT_TRUE(device.start());
  ASSERT_TRUE(callsReach(quarter, 3));
  device.setCallback(&half);
  ASSERT_TRUE(callsReach(half, 3));
  device.setCallback(nullptr);
  const uintmax_t atNone = written();
  EXPECT_TRUE(testwait::until(testwait::ceiling(30), [&] { return written() >= atNone + 4 * BlockBytes; },
                              std::chrono::milliseconds(2)))
      << "the driver wrote " << written() - atNone << " bytes with no callback";
  const int quarterCalls = quarter.calls.load(), halfCalls = half.calls.load();
  device.setCallback(&quarter);
  ASSERT_TRUE(callsReach(quarter, quarterCalls + 3));
  device.stop();
  EXPECT_EQ(halfCalls, half.calls.load()) << "the replaced callback was called again";

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(0u, bytes.size() % BlockBytes);
  // Each block's one value, consecutive repeats taken together: 8191 for a quarter, 16383 for a half.
  std::vector<int> runs;
  for (size_t block = 0; block < bytes.size() / BlockBytes; ++block) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + block * BlockBytes;
    auto sample = [b](int at) { return static_cast<int>(static_cast<int16_t>(b[at] | (b[at + 1] << 8))); };
    const int first = sample(0);
    for (int i = 0; i < BlockBytes; i += 2) {
      ASSERT_EQ(first, sample(i)) << "block " << block << " mixes two callbacks at byte " << i;
    }
    if (runs.empty() || runs.back() != first) runs.push_back(first);
  }
  // Silence before the start and after the stop, which the driver may or may not have written.
  if (!runs.empty() && runs.front() == 0) runs.erase(runs.begin());
  if (!runs.empty() && runs.back() == 0) runs.pop_back();
  EXPECT_EQ((std::vector<int>{8191, 16383, 0, 8191}), runs);
}

TEST(SDL1_2AudioDevice, FailedOpenIsLoggedAndLeavesItStopped) {
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  Silence callback;
  SDL1_2AudioDevice device;
  device.setCallback(&callback);
  expectFailedStart(device);
  EXPECT_EQ(nullptr, SDL1_2AudioDevice::floatBuffer);
}

// A failed open leaves SDL's audio closed: the same device, and a new one, start on a working driver.
TEST(SDL1_2AudioDevice, AFailedOpenDoesNotBlockALaterStart) {
  Silence callback;
  for (bool sameDevice : {true, false}) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    SDL1_2AudioDevice first;
    first.setCallback(&callback);
    ASSERT_FALSE(first.start());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL1_2AudioDevice second;
    second.setCallback(&callback);
    SDL1_2AudioDevice& device = sameDevice ? first : second;
    EXPECT_TRUE(device.start()) << (sameDevice ? "the same device" : "a new device") << " after a failed open";
    device.stop();
  }
}

// SDL 1.2 has one audio output: while one device runs, another's start fails, and the running one
// plays on (its callback keeps coming); once it stops, the other starts.
TEST(SDL1_2AudioDevice, AFailedStartBesideARunningDeviceLeavesItPlaying) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Silence playing, refused;
  SDL1_2AudioDevice first;
  first.setCallback(&playing);
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(callsReach(playing, 1)) << "the first device's callback never came";
  float* const buffer = SDL1_2AudioDevice::floatBuffer;

  SDL1_2AudioDevice second;
  second.setCallback(&refused);
  expectFailedStart(second);
  EXPECT_TRUE(first.isRunning());
  EXPECT_EQ(buffer, SDL1_2AudioDevice::floatBuffer) << "the running device keeps its work buffer";

  const int calls = playing.calls.load();
  EXPECT_TRUE(callsReach(playing, calls + 3)) << "the first device's callback came " << playing.calls.load() - calls
                                              << " times after the second's failed start";
  EXPECT_EQ(0, refused.calls.load());

  first.stop();
  EXPECT_TRUE(second.start()) << "the output is free again";
  EXPECT_TRUE(callsReach(refused, 1)) << "the second device's callback never came";
  second.stop();
}

// A known sound through the device into SDL's disk driver: after its onset the file holds the
// decoded sound, mixed at the centre and converted to 16 bits, sample for sample.
TEST(SDL1_2AudioDevice, TriggeredSoundReachesTheDiskDriver) {
  const std::string tone = soundtest::toneFile("DiskTone", 20000, 2);
  const std::vector<float> ref = soundtest::decodeAll(tone);
  for (int channels : {2, 1}) {
    const std::string file = tone + "." + std::to_string(channels) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // ms per 4096-frame buffer: far faster than real time

    std::vector<int16_t> expected;
    for (int f = 0; f < 20000; ++f) {
      const float left = ref[2 * f] * 0.5f, right = ref[2 * f + 1] * 0.5f;
      if (channels == 2) {
        expected.push_back(toShort(left));
        expected.push_back(toShort(right));
      } else {
        expected.push_back(toShort(0.5f * (left + right)));
      }
    }
    size_t firstExpected = 0;
    while (expected[firstExpected] == 0) ++firstExpected;

    GenericFileSounder sounder;
    sounder.loadSoundFileResource(soundtest::loaderFor(tone));
    ToSounder callback(sounder);
    SDL1_2AudioDevice device;
    device.setCallback(&callback);
    device.setNumChannels(0, channels);
    ASSERT_TRUE(device.start());
    EXPECT_EQ(channels, device.getNumOutputs());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sounder.triggerSound(L"DiskTone", 0.5f);
    // Wait until well past the sound's end has been written, however slowly the driver's thread runs.
    std::error_code ignored;
    const uintmax_t atTrigger = std::filesystem::file_size(file, ignored);
    const uintmax_t enough = atTrigger + (20000 + 3 * 4096) * 2 * channels;
    testwait::until(testwait::ceiling(60), [&] { return std::filesystem::file_size(file, ignored) >= enough; },
                    std::chrono::milliseconds(2));
    device.stop();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file, ignored);
    std::vector<int16_t> written(bytes.size() / 2);
    for (size_t i = 0; i < written.size(); ++i)
      written[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    size_t firstWritten = 0;
    while (firstWritten < written.size() && written[firstWritten] == 0) ++firstWritten;
    ASSERT_LT(firstWritten, written.size()) << "the sound never arrived";
    ASSERT_GE(firstWritten, firstExpected);
    const size_t onset = firstWritten - firstExpected;
    EXPECT_EQ(0u, onset % (4096 * channels)) << "a voice starts with a device buffer";
    ASSERT_GE(written.size(), onset + expected.size() + 4096 * channels) << "the file is long enough";
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(expected[i], written[onset + i]) << channels << " channels, sample " << i;
    for (size_t i = onset + expected.size(); i < written.size(); ++i)
      ASSERT_EQ(0, written[i]) << "silence after the sound, sample " << i;
  }
}
