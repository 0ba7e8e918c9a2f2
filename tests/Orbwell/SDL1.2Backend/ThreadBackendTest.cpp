// Tests of the SDL thread and lock backends, alone and behind the Thread and CriticalSection fronts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "Orbwell/SDL1.2Backend/SDL1_2CriticalSection.h"
#include "Orbwell/SDL1.2Backend/SDL1_2Thread.h"
#include "Orbwell/helper/CriticalSection.h"
#include "Orbwell/helper/Thread.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

// A thread function that waits for a release and counts its runs.
struct Gate {
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
};

int gatedFunction(void* data) {
  Gate* gate = static_cast<Gate*>(data);
  ++gate->runs;
  while (!gate->release.load()) SDL1_2Thread::creator.wait(1);
  return 7;
}

const char* const NoThread = "SDL1.2Thread: Calling waitToFinish() on a non-existent thread.";

TEST(SDL1_2Thread, CreateTwiceStartsOneThreadAndJoinsOnce) {
  LogCapture log;
  SDL1_2Thread thread;
  Gate gate;
  EXPECT_TRUE(thread.createThread(&gatedFunction, "gated", &gate));
  EXPECT_TRUE(thread.createThread(&gatedFunction, "gated", &gate));  // one runs already: nothing new
  gate.release = true;
  thread.waitToFinish();
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_TRUE(log.messages.empty());
  thread.waitToFinish();
  EXPECT_EQ(log.messages, std::vector<std::wstring>{std::wstring(NoThread, NoThread + std::strlen(NoThread))});
  // Joined: a fresh thread can start.
  EXPECT_TRUE(thread.createThread(&gatedFunction, "again", &gate));
  thread.waitToFinish();
  EXPECT_EQ(gate.runs.load(), 2);
}

TEST(SDL1_2Thread, DestructorJoinsARunningThreadAndIsSilentWithoutOne) {
  LogCapture log;
  Gate gate;
  { SDL1_2Thread idle; }
  EXPECT_TRUE(log.messages.empty());
  {
    SDL1_2Thread running;
    running.createThread(&gatedFunction, "gated", &gate);
    gate.release = true;
  }  // joined here: the thread has run to its end
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_TRUE(log.messages.empty());
}

TEST(SDL1_2Thread, WaitSleepsAtLeastTheGivenTime) {
  typedef std::chrono::steady_clock Clock;
  // No wait for 0: the quickest of a few tries, since a busy machine may hold up any single one.
  Clock::duration quickest = Clock::duration::max();
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point before = Clock::now();
    SDL1_2Thread::creator.wait(0);
    quickest = std::min(quickest, Clock::now() - before);
  }
  EXPECT_LT(quickest, std::chrono::milliseconds(50));
  Clock::time_point start = Clock::now();
  SDL1_2Thread::creator.wait(30);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

// A worker that runs until asked to stop, and joins in its own destructor.
class Spinner : public Thread {
public:
  Spinner() : Thread("Spinner") {}
  ~Spinner() override {
    stop = true;
    joinThread();
  }
  bool run() override {
    while (!stop.load()) {
      ++turns;
      Thread::wait(1);
    }
    return true;
  }
  std::atomic<bool> stop{false};
  std::atomic<int> turns{0};
};

class ThreadFrontOnSDL : public ::testing::Test {
protected:
  ThreadFrontOnSDL() {
    Thread::backendThreadCreator = nullptr;
    Thread::setBackendThreadCreator(&SDL1_2Thread::creator);
    CriticalSection::setBackendCritSecCreator(&SDL1_2CriticalSection::creator);
  }
  ~ThreadFrontOnSDL() override {
    Thread::backendThreadCreator = nullptr;
    CriticalSection::backendCritSecCreator = nullptr;
  }
};

TEST_F(ThreadFrontOnSDL, ADerivedThreadStopsAndJoinsInItsOwnDestructor) {
  LogCapture log;
  {
    Spinner spinner;
    spinner.startThread(&spinner);
    while (spinner.turns.load() < 3) Thread::wait(1);
  }
  EXPECT_TRUE(log.messages.empty());  // joined once, by the derived destructor
  { Spinner neverStarted; }
  EXPECT_EQ(log.countStartingWith(L"SDL1.2Thread: Calling waitToFinish()"), 1);
}

TEST_F(ThreadFrontOnSDL, TheSecondLockBlocksUntilTheFirstUnlocks) {
  CriticalSection section;
  ASSERT_TRUE(section.backend);
  ASSERT_TRUE(section.lock());
  struct Contender {
    CriticalSection* section;
    std::atomic<bool> started{false};
    std::atomic<bool> acquired{false};
    std::atomic<bool> result{false};
  } contender;
  contender.section = &section;
  SDL1_2Thread other;
  ASSERT_TRUE(other.createThread(
      [](void* data) {
        Contender* c = static_cast<Contender*>(data);
        c->started = true;
        c->result = c->section->lock();
        c->acquired = true;
        c->section->unlock();
        return 0;
      },
      "contender", &contender));
  while (!contender.started.load()) Thread::wait(1);
  Thread::wait(50);
  EXPECT_FALSE(contender.acquired.load());  // still blocked while the lock is held
  section.unlock();
  other.waitToFinish();
  EXPECT_TRUE(contender.acquired.load());
  EXPECT_TRUE(contender.result.load());
  EXPECT_TRUE(section.lock());  // released again by the other thread
  section.unlock();
}

TEST_F(ThreadFrontOnSDL, TheLockKeepsAPlainCounterExact) {
  struct Shared {
    CriticalSection section;
    long count = 0;  // guarded only by the lock: TSan would see any race
  } shared;
  const int Threads = 4;
  const int Increments = 2000;
  SDL1_2Thread threads[Threads];
  for (SDL1_2Thread& thread : threads) {
    thread.createThread(
        [](void* data) {
          Shared* s = static_cast<Shared*>(data);
          for (int i = 0; i < Increments; ++i) {
            if (!s->section.lock()) return 1;
            ++s->count;
            s->section.unlock();
          }
          return 0;
        },
        "adder", &shared);
  }
  for (SDL1_2Thread& thread : threads) thread.waitToFinish();
  EXPECT_EQ(shared.count, static_cast<long>(Threads) * Increments);
}

}  // namespace
