// The worker, an audio thread and the main thread together on one sounder, with voices started and
// stopped all the time (run under ThreadSanitizer as well): the checked stream plays on, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Orbwell/SDL1.2Backend/SDL1_2Thread.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "support/SoundTestSupport.h"
#include "support/Waiting.h"

using soundtest::RampLoader;

namespace {

const int RampLength = 200000;

class SounderThreads : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Thread::setBackendThreadCreator(&SDL1_2Thread::creator); }
  void SetUp() override {
    sounder.reset(new GenericFileSounder);
    sounder->loadSoundFileResource(soundtest::loaderFor(soundtest::toneFile("Short", 9000, 2)));
    sounder->loadSoundFileResource(soundtest::loaderFor(soundtest::toneFile("Long", 100000, 2)));
    sounder->loadSoundFileResource(boost::shared_ptr<SoundFileLoader>(new RampLoader(RampLength, RampLength)));
  }

  // Runs getAudio on its own thread at about twice real time, keeping the left channel.
  void startAudio() {
    audio = std::thread([this] {
      std::vector<float> out(2 * 1024);
      while (!stopAudio.load()) {
        sounder->getAudio(nullptr, out.data(), 1024);
        long heard = 0;
        for (int f = 0; f < 1024; ++f) {
          left.push_back(out[2 * f]);
          heard += out[2 * f] != 0.0f ? 1 : 0;
        }
        heardLeft.fetch_add(heard);
        mixed.fetch_add(1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  void finishAudio() {
    stopAudio.store(true);
    audio.join();
  }
  // Waits until the audio thread has mixed `frames` frames in all; false when it never did.
  bool waitForMixed(long frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mixed.load() < frames && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return mixed.load() >= frames;
  }

  std::unique_ptr<GenericFileSounder> sounder;
  std::thread audio;
  std::atomic<bool> stopAudio{false};
  std::atomic<long> mixed{0};  // frames mixed so far
  std::atomic<long> heardLeft{0};  // of them, frames not silent on the left
  std::vector<float> left;  // audio thread until joined
};

}  // namespace

TEST_F(SounderThreads, StreamStaysInOrderThroughVoiceChurn) {
  // The checked stream is alone on the left; every other voice plays on the right only.
  ASSERT_EQ(0, sounder->triggerLoop(L"Ramp", 0.0f));
  startAudio();
  std::vector<int> loops;
  // Runs until the audio thread has mixed several rings' worth (about 1.2 s when the machine is
  // idle), however slowly a loaded machine under a sanitizer lets it go.
  const auto deadline = std::chrono::steady_clock::now() + testwait::ceiling(60);
  for (int round = 0; mixed.load() < 120000 && std::chrono::steady_clock::now() < deadline; ++round) {
    sounder->triggerSound(L"Short", 1.0f);
    if (round % 3 == 0) {
      const int index = sounder->triggerLoop(L"Long", 1.0f);
      if (index >= 0) loops.push_back(index);
    }
    if (loops.size() > 20 || (round % 5 == 0 && !loops.empty())) {
      sounder->stopLoop(loops.front());
      loops.erase(loops.begin());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  finishAudio();
  EXPECT_TRUE(sounder->getVoice(0).isActive());
  EXPECT_EQ(L"Ramp", sounder->getVoice(0).getSoundName());

  // Underruns give silence; apart from them the ramp goes on frame by frame, never skipping or
  // repeating, and wraps from its last frame to its first (whose value is 0).
  long long expectedFrame = 1;
  long long played = 0;
  for (float v : left) {
    if (v == 0.0f) continue;
    ASSERT_EQ(RampLoader::left(expectedFrame) * 0.5f, v) << "after " << played << " frames";
    ++played;
    expectedFrame = expectedFrame + 1 == RampLength ? 1 : expectedFrame + 1;
  }
  EXPECT_GT(played, 40000) << "the stream played; " << mixed.load() << " frames mixed in all";
}

TEST_F(SounderThreads, MusicHandOverAndShutdownWhileStreaming) {
  startAudio();
  // Runs until the audio thread has mixed a second's worth (about 1 s when the machine is idle).
  const auto deadline = std::chrono::steady_clock::now() + testwait::ceiling(60);
  for (int round = 0; mixed.load() < 44100 && std::chrono::steady_clock::now() < deadline; ++round) {
    if (round % 20 == 0) sounder->playMusic(round % 40 ? L"Long" : L"Ramp");
    if (round % 7 == 0) sounder->triggerSound(L"Long", 0.5f);
    if (round % 3 == 0) sounder->triggerSound(L"Short", 0.25f);
    if (round % 97 == 0) sounder->stopMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  finishAudio();
  EXPECT_FALSE(left.empty());
  for (float v : left) ASSERT_TRUE(v > -64.0f && v < 64.0f) << v;
  // Streams are still playing and the worker still refilling them: the destructor ends it first.
  sounder.reset();
}

TEST_F(SounderThreads, RestartedVoicesEndSilentAndPlayAgain) {
  startAudio();
  // The same few voices stopped and at once started again, streamed and preloaded in turn, while
  // the audio thread and the worker may still be holding them from their last start.
  for (int round = 0; round < 300; ++round) {
    const int index = sounder->triggerLoop(round % 2 ? L"Long" : L"Short", 0.0f);
    ASSERT_GE(index, 0);
    if (round % 3 != 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    sounder->stopLoop(index);
  }
  const long stopped = mixed.load();
  ASSERT_TRUE(waitForMixed(stopped + 4 * 1024)) << "the audio thread mixed only " << mixed.load() << " frames";
  const long started = mixed.load();
  const long heardBefore = heardLeft.load();
  ASSERT_GE(sounder->triggerLoop(L"Ramp", 0.0f), 0);
  // Well past its initial buffers (33075 frames), so that the worker's refills are heard too.
  const long enough = 50000;
  const bool heard = testwait::until(testwait::ceiling(60), [&] { return heardLeft.load() - heardBefore >= enough; },
                                     std::chrono::milliseconds(5));
  finishAudio();
  ASSERT_TRUE(heard) << "the restarted voice was heard for " << heardLeft.load() - heardBefore << " of "
                     << mixed.load() - started << " frames mixed since its start";

  // A block begun after the stops holds nothing of the stopped voices.
  for (long f = stopped + 1024; f < started; ++f) ASSERT_EQ(0.0f, left[f]) << "frame " << f;
  // The voice started last is heard from the block after its start on, from its first frame, and
  // through every block of its first ring buffers, which came with its start, so they cannot run dry.
  long onset = started;
  while (onset < static_cast<long>(left.size()) && left[onset] == 0.0f) ++onset;
  ASSERT_LE(onset, started + 2 * 1024) << "the restarted voice was not heard";
  const long initial = onset + 3 * 11025 - 1;  // its frame 0 is silent: heard from frame 1
  ASSERT_GE(static_cast<long>(left.size()), initial);
  for (long f = onset; f < initial; ++f) ASSERT_EQ(RampLoader::left(f - onset + 1) * 0.5f, left[f]) << "frame " << f;
  // After them it plays on in order from the worker's refills; a late refill is a stretch of silence.
  long long expectedFrame = 3 * 11025;
  for (long f = initial; f < static_cast<long>(left.size()); ++f) {
    if (left[f] == 0.0f) continue;
    ASSERT_EQ(RampLoader::left(expectedFrame) * 0.5f, left[f]) << "frame " << f;
    ++expectedFrame;
  }
  EXPECT_GE(expectedFrame, enough) << "the refilled stretch was heard in order";
}
