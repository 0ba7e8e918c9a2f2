// Tests of the PortAudio device with running streams, on ALSA devices of the test's own: a null
// device (no card needed; it asks for audio as fast as the callback gives it) and a file device
// that keeps every sample the stream was given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Orbwell/sound/GenericFileSounder.h"
#include "Orbwell/sound/PortAudioDevice.h"
#include "PortAudioTestSupport.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"
#include "support/SoundTestSupport.h"

namespace {

// Silence, counted. Once `paceAfter` frames have been asked for, each call takes a millisecond,
// so that a device running flat out does not race far ahead while the test looks on.
struct Counting : AudioDeviceCallback {
  void getAudio(float*, float* output, int n) override {
    std::memset(output, 0, sizeof(float) * 2 * n);
    calls.fetch_add(1);
    if (frames.fetch_add(n) >= paceAfter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::atomic<long> calls{0};
  std::atomic<long> frames{0};
  long paceAfter = 0;
};

// The sounder's mix, paced the same way.
struct ToSounder : Counting {
  explicit ToSounder(Sounder& s) : sounder(s) {}
  void getAudio(float* input, float* output, int n) override {
    sounder.getAudio(input, output, n);
    calls.fetch_add(1);
    if (frames.fetch_add(n) >= paceAfter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Sounder& sounder;
};

// Waits (10 s at most) until the callback has been called `calls` times more than `from`.
bool waitForCalls(const Counting& callback, long from, long calls) {
  for (int i = 0; i < 10000 && callback.calls.load() < from + calls; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return callback.calls.load() >= from + calls;
}

std::wstring wide(const char* s) { return std::wstring(s, s + std::strlen(s)); }

}  // namespace

TEST(PortAudioStream, RunsTheCallbackRefusesASecondStartAndLeavesNoThreadBehind) {
  patest::AudioWorld world(patest::NullDefault);
  Counting callback;
  const int threadsBefore = patest::threadCount();
  {
    PortAudioDevice device;
    device.setCallback(&callback);
    device.setDevices(L"Default", L"Default");
    const int defaultOutput = device.getDeviceIndexFromName(L"Default", true);
    ASSERT_GE(defaultOutput, 0);
    const int threadsStopped = patest::threadCount();

    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(testing::Message() << "run " << run);
      LogCapture log;
      const long before = callback.calls.load();
      ASSERT_TRUE(device.start());
      EXPECT_TRUE(device.isRunning());
      const std::vector<std::wstring> expected = {
          L"PortAudioDevice: Using ALSA API.",
          L"PortAudioDevice: Input device index = " + std::to_wstring(device.getDeviceIndexFromName(L"Default", false)),
          L"PortAudioDevice: Output device index = " + std::to_wstring(defaultOutput),
          L"PortAudioDevice: Stream started successfully",
      };
      EXPECT_EQ(expected, log.messages);
      EXPECT_EQ(44100.0, device.getSamplerate());
      ASSERT_TRUE(waitForCalls(callback, before, 10)) << "the callback ran " << callback.calls.load() - before
                                                      << " times in 10 s";
      EXPECT_GT(patest::threadCount(), threadsStopped) << "the stream runs on a thread of its own";

      log.messages.clear();
      EXPECT_FALSE(device.start()) << "a stream runs already";
      EXPECT_TRUE(device.isRunning());
      EXPECT_TRUE(log.messages.empty());
      const long during = callback.calls.load();
      ASSERT_TRUE(waitForCalls(callback, during, 10)) << "the first stream runs on";

      if (run == 1) break;  // the second run ends with the device's destruction
      device.stop();
      EXPECT_FALSE(device.isRunning());
      EXPECT_EQ(threadsStopped, patest::threadCount()) << "stop leaves no thread";
      const long afterStop = callback.calls.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(afterStop, callback.calls.load()) << "no callback after stop";
    }
  }
  EXPECT_EQ(threadsBefore, patest::threadCount()) << "destruction leaves no thread";
  const long afterDestruction = callback.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(afterDestruction, callback.calls.load()) << "no callback after destruction";
}

TEST(PortAudioStream, AStreamThatDoesNotOpenLeavesNothingOpen) {
  patest::AudioWorld world(patest::NullDefault);
  Counting callback;
  PortAudioDevice device;
  device.setCallback(&callback);
  const int threads = patest::threadCount();
  device.setNumChannels(0, 0);  // a stream of no channels at all does not open
  {
    LogCapture log;
    EXPECT_FALSE(device.start());
    EXPECT_FALSE(device.isRunning());
    ASSERT_GE(log.messages.size(), 2u);
    EXPECT_EQ(L"PortAudioDevice Error: Could not open stream.", log.messages[log.messages.size() - 2]);
    EXPECT_EQ(wide(Pa_GetErrorText(paInvalidDevice)), log.messages.back());
    EXPECT_EQ(0, log.countStartingWith(L"PortAudioDevice: Stream started successfully"));
  }
  EXPECT_EQ(threads, patest::threadCount());
  EXPECT_EQ(0, callback.calls.load());
  device.stop();  // nothing to stop

  device.setNumChannels(0, 2);
  ASSERT_TRUE(device.start()) << "the failed start left nothing in the way";
  EXPECT_TRUE(waitForCalls(callback, 0, 10)) << "the callback ran " << callback.calls.load() << " times in 10 s";
  device.stop();
  EXPECT_EQ(threads, patest::threadCount());
}

// A known sound through the device into ALSA's file device: the file holds the sounder's mix
// exactly, fitted to the channel count, then silence.
TEST(PortAudioStream, TheMixersSamplesReachTheStream) {
  const int toneFrames = 20000;
  const std::string tone = soundtest::toneFile("PortAudioTone", toneFrames, 2);
  const std::vector<float> ref = soundtest::decodeAll(tone);
  ASSERT_GE(ref.size(), 2u * toneFrames);
  for (int channels : {2, 1}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    helpertest::TempDir out;
    const std::string file = out.sub("stream.raw");
    patest::AudioWorld world(patest::fileDefault(file));

    std::vector<float> expected;
    for (int f = 0; f < toneFrames; ++f) {
      const float left = ref[2 * f] * 0.5f, right = ref[2 * f + 1] * 0.5f;
      if (channels == 2) {
        expected.push_back(left);
        expected.push_back(right);
      } else {
        expected.push_back(0.5f * (left + right));
      }
    }
    size_t firstExpected = 0;
    while (expected[firstExpected] == 0.0f) ++firstExpected;

    GenericFileSounder sounder;
    sounder.loadSoundFileResource(soundtest::loaderFor(tone));
    ToSounder callback(sounder);
    const long enough = toneFrames + 8192;  // the sound and some silence after it
    callback.paceAfter = enough;
    {
      PortAudioDevice device;
      device.setCallback(&callback);
      device.setNumChannels(0, channels);
      sounder.triggerSound(L"PortAudioTone", 0.5f);  // before the stream: it starts with the first frame
      ASSERT_TRUE(device.start());
      for (int i = 0; i < 10000 && callback.frames.load() < enough; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_GE(callback.frames.load(), enough) << "frames asked for in 10 s";
      device.stop();
    }

    const std::string bytes = helpertest::readBytes(file);
    std::vector<float> written(bytes.size() / sizeof(float));
    std::memcpy(written.data(), bytes.data(), written.size() * sizeof(float));
    size_t firstWritten = 0;
    while (firstWritten < written.size() && written[firstWritten] == 0.0f) ++firstWritten;
    ASSERT_LT(firstWritten, written.size()) << "the sound never arrived in " << written.size() << " samples";
    ASSERT_GE(firstWritten, firstExpected);
    const size_t onset = firstWritten - firstExpected;
    EXPECT_EQ(0u, onset % channels) << "whole frames";
    ASSERT_GE(written.size(), onset + expected.size() + 4096 * channels) << "the file is long enough";
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(expected[i], written[onset + i]) << "sample " << i;
    for (size_t i = onset + expected.size(); i < written.size(); ++i)
      ASSERT_EQ(0.0f, written[i]) << "silence after the sound, sample " << i;
  }
}
