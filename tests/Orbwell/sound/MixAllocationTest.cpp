// The audio thread's mix allocates nothing and takes no lock: this executable replaces the global
// allocation functions and pthread_mutex_lock with counting versions and mixes 128 busy voices of
// every kind, and a streamed voice through its notifications. The lock counter hands on to the next
// definition, which under ThreadSanitizer is its interceptor, so TSan still sees every lock.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Orbwell/sound/GenericFileSounder.h"
#include "Orbwell/sound/StreamingSound.h"
#include "support/SoundTestSupport.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> locks{0};

void* countedAlloc(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  typedef int (*LockFunction)(pthread_mutex_t*);
  static LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1);
  return real(mutex);
}

TEST(MixAllocation, BusyMixAllocatesNothingAndLocksNothing) {
  std::unique_ptr<GenericFileSounder> sounder(new GenericFileSounder);
  sounder->loadSoundFileResource(soundtest::loaderFor(soundtest::toneFile("Short", 9000, 2)));
  sounder->loadSoundFileResource(soundtest::loaderFor(soundtest::toneFile("Mono", 30000, 1)));
  sounder->loadSoundFileResource(soundtest::loaderFor(soundtest::toneFile("Long", 100000, 2)));

  // Every kind of voice: one-shots that end mid-call, preloaded and streamed loops, music fading in
  // and out, stops with and without fade.
  sounder->playMusic(L"Long");
  for (int i = 0; i < 40; ++i) sounder->triggerSound(i % 2 ? L"Short" : L"Mono", (i % 5) / 4.0f);
  for (int i = 0; i < 40; ++i) sounder->triggerLoop(L"Long", 0.3f);
  while (sounder->triggerLoop(L"Short", 0.7f) >= 0) {
  }

  std::vector<float> out(2 * 4096);
  long mixedCalls = 0;
  for (int block = 0; block < 60; ++block) {
    if (block == 10) sounder->playMusic(L"Long");  // cross-fade
    if (block == 20) sounder->stopMusic();
    if (block % 7 == 0) sounder->stopLoop(50 + block);
    if (block % 3 == 0) sounder->triggerSound(L"Short", 0.5f);
    counting.store(true);
    sounder->getAudio(nullptr, out.data(), 4096);
    counting.store(false);
    ++mixedCalls;
    sounder->refillStreams();
  }
  EXPECT_EQ(60, mixedCalls);
  EXPECT_EQ(0, allocations.load());
  EXPECT_EQ(0, locks.load());

  // The counters do count: the main thread's own work allocates and locks.
  std::mutex mutex;
  counting.store(true);
  std::vector<float>* probe = new std::vector<float>(16);
  mutex.lock();
  counting.store(false);
  mutex.unlock();
  delete probe;
  EXPECT_GE(allocations.load(), 1);
  EXPECT_GE(locks.load(), 1);
}

namespace {
// Records what it is told without allocating (it runs while the counters count).
struct QuietRecorder : StreamingSound::Callback {
  explicit QuietRecorder(const wchar_t* expected) : expectedName(expected) {}
  void soundCallback(const std::wstring& soundName, float time) override {
    if (calls < MaxCalls) {
      times[calls] = time;
      nameRight[calls] = soundName == expectedName;
    }
    ++calls;
  }
  static const int MaxCalls = 8;
  const wchar_t* expectedName;
  int calls = 0;
  float times[MaxCalls] = {};
  bool nameRight[MaxCalls] = {};
};
}  // namespace

TEST(MixAllocation, StreamedNotificationsAllocateNothingAndLockNothing) {
  // A name too long to fit inside a string object: building it on the audio thread would allocate.
  boost::shared_ptr<SoundFileLoader> loader =
      soundtest::loaderFor(soundtest::toneFile("NotifiedStreamTone", 100000, 2));
  std::unique_ptr<GenericFileSounder> sounder(new GenericFileSounder);
  sounder->loadSoundFileResource(loader);  // decodes the loader's first chunks
  ASSERT_FALSE(sounder->isPreloaded(L"NotifiedStreamTone"));

  std::unique_ptr<StreamingSound> voice(new StreamingSound);
  QuietRecorder timed(L"NotifiedStreamTone");
  QuietRecorder ended(L"NotifiedStreamTone");
  voice->registerCallback(0.5f, &timed);
  voice->registerCallback(-1.0f, &ended);
  voice->setLoop(true);
  voice->startPlaying(loader);

  std::vector<float> out(2 * 4096);
  const long allocationsBefore = allocations.load();
  const long locksBefore = locks.load();
  for (int block = 0; block < 30; ++block) {  // 122880 frames: past 0.5 s and past the end at 100000
    counting.store(true);
    voice->getAudio(out.data(), 4096);
    counting.store(false);
    voice->threadUpdate();  // the worker's refill decodes, outside the count
  }
  EXPECT_EQ(0, allocations.load() - allocationsBefore);
  EXPECT_EQ(0, locks.load() - locksBefore);
  ASSERT_EQ(1, timed.calls);
  EXPECT_EQ(0.5f, timed.times[0]);
  EXPECT_TRUE(timed.nameRight[0]);
  ASSERT_EQ(1, ended.calls);
  EXPECT_EQ(-1.0f, ended.times[0]);
  EXPECT_TRUE(ended.nameRight[0]);
  EXPECT_TRUE(voice->isActive());
}
