// The audio thread's mix allocates nothing and takes no lock: this executable replaces the global
// allocation functions (and, outside ThreadSanitizer, pthread_mutex_lock) with counting versions
// and mixes 128 busy voices of every kind.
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
#include "SoundTestSupport.h"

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

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  typedef int (*LockFunction)(pthread_mutex_t*);
  static LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1);
  return real(mutex);
}
#endif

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
#if !defined(__SANITIZE_THREAD__)
  EXPECT_GE(locks.load(), 1);
#endif
}
