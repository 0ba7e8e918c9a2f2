// Tests of the Thread and CriticalSection fronts and their factory registries, over recording backends.
#include <gtest/gtest.h>

#include "Orbwell/helper/CriticalSection.h"
#include "Orbwell/helper/Thread.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

// What the recording backends saw, shared by all backends of one factory.
struct ThreadLog {
  int created = 0;
  int waits = 0;
  int sleeps = 0;
  // Starts at -1 so that a wait of 0 can be told from no wait at all.
  int lastSleep = -1;
  std::string lastName;
  std::vector<int> results;
};

// Runs the function at once on the calling thread: enough to see what the front passes and returns.
class RecordingThread : public BackendThread {
public:
  // Keeps a reference to the factory's log, so the factory must outlive each backend it makes.
  explicit RecordingThread(ThreadLog& log) : log_(log) {}
  // The function has finished by the time this returns, so tests can read its result right after
  // startThread() without joining.
  bool createThread(int (*function)(void*), const std::string& name, void* data) override {
    log_.lastName = name;
    log_.results.push_back(function(data));
    return true;
  }
  void waitToFinish() override { ++log_.waits; }

private:
  ThreadLog& log_;
};

class RecordingThreadCreator : public BackendThread::Creator {
public:
  boost::shared_ptr<BackendThread> createBackendThread() const override {
    ++log.created;
    return boost::shared_ptr<BackendThread>(new RecordingThread(log));
  }
  // Records the request without sleeping, which keeps the tests fast.
  void wait(int milliseconds) const override {
    ++log.sleeps;
    log.lastSleep = milliseconds;
  }
  // Mutable because the factory's methods are const and still have to record their calls.
  mutable ThreadLog log;
};

// Serves as both the thread and the target it is started with. The chosen result lets a test
// follow run()'s return value through to the backend.
class Worker : public Thread {
public:
  explicit Worker(bool result) : Thread("Worker"), result_(result) {}
  bool run() override {
    ++runs;
    return result_;
  }
  int runs = 0;

private:
  bool result_;
};

// Each test starts and ends with empty registries.
class ThreadFront : public ::testing::Test {
protected:
  ThreadFront() { clear(); }
  // The registries are static and hold plain pointers to factories that live in a test's body.
  // Those are gone by now, so the pointers must be cleared before another test makes a thread.
  ~ThreadFront() override { clear(); }
  static void clear() {
    Thread::backendThreadCreator = nullptr;
    CriticalSection::backendCritSecCreator = nullptr;
  }
};

TEST_F(ThreadFront, WithoutAFactoryNothingRuns) {
  LogCapture log;
  {
    Worker worker(true);
    EXPECT_FALSE(worker.backend);
    worker.startThread(&worker);
    EXPECT_EQ(worker.runs, 0);
    Thread::wait(0);
    worker.joinThread();
  }
  // The worker's block has ended, so this single message covers construction, start, wait, join
  // and destruction without a backend.
  EXPECT_EQ(log.messages, std::vector<std::wstring>{L"Thread: No backend thread implementation exists!"});
}

TEST_F(ThreadFront, TheFirstFactoryStaysAndEveryLaterOneIsLogged) {
  RecordingThreadCreator first, second;
  LogCapture log;
  Thread::setBackendThreadCreator(&first);
  EXPECT_TRUE(log.messages.empty());
  Thread::setBackendThreadCreator(&second);
  // Repeating the same rejected factory is logged again, hence two messages for two late calls.
  Thread::setBackendThreadCreator(&second);
  EXPECT_EQ(log.countStartingWith(L"Thread: Trying to add multiple BackendThread::Creators!"), 2);
  EXPECT_EQ(Thread::backendThreadCreator, &first);
  Worker worker(true);
  // The backend is made when the Thread is constructed, before any start, so a factory has to be
  // registered earlier than the threads that need it.
  EXPECT_EQ(first.log.created, 1);
  EXPECT_EQ(second.log.created, 0);
  Thread::wait(7);
  EXPECT_EQ(first.log.sleeps, 1);
  EXPECT_EQ(first.log.lastSleep, 7);
}

TEST_F(ThreadFront, StartRunsTheTargetAndReportsItsResult) {
  RecordingThreadCreator creator;
  Thread::setBackendThreadCreator(&creator);
  for (bool result : {true, false}) {
    Worker worker(result);
    worker.startThread(&worker);
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(creator.log.lastName, "Worker");
    EXPECT_EQ(creator.log.results.back(), result ? 1 : 0);
    // Calling the entry function directly runs the worker a second time, so this has to come after
    // the check that it ran once.
    EXPECT_EQ(Thread::threadMethod(&worker), result ? 1 : 0);
  }
}

TEST_F(ThreadFront, TheBackendIsJoinedExactlyOnce) {
  RecordingThreadCreator creator;
  Thread::setBackendThreadCreator(&creator);
  { Worker neverStarted(true); }
  EXPECT_EQ(creator.log.waits, 1);  // asked to wait even without a start
  {
    Worker joinedEarly(true);
    joinedEarly.startThread(&joinedEarly);
    joinedEarly.joinThread();
    // The second join finds nothing left to wait for and must not reach the backend.
    joinedEarly.joinThread();
    EXPECT_EQ(creator.log.waits, 2);
  }
  EXPECT_EQ(creator.log.waits, 2);  // the destructor does not join again
  {
    Worker restarted(true);
    restarted.startThread(&restarted);
    restarted.joinThread();
    // Starting again makes the thread joinable again. The explicit join brings the total to 3 and
    // the destructor's to 4.
    restarted.startThread(&restarted);
  }
  EXPECT_EQ(creator.log.waits, 4);  // a new start is joined again by the destructor
}

struct LockLog {
  int created = 0;
  int locks = 0;
  int unlocks = 0;
};

class RecordingLock : public BackendCritSec {
public:
  explicit RecordingLock(LockLog& log) : log_(log) {}
  // Grants every request without blocking, so a test may leave a section locked and not hang.
  bool lock() override {
    ++log_.locks;
    return true;
  }
  void unlock() override { ++log_.unlocks; }

private:
  LockLog& log_;
};

class RecordingLockCreator : public BackendCritSec::Creator {
public:
  boost::shared_ptr<BackendCritSec> createBackendCritSec() const override {
    ++log.created;
    return boost::shared_ptr<BackendCritSec>(new RecordingLock(log));
  }
  mutable LockLog log;
};

// With no backend, lock() returns false to show that nothing is protected, and unlock() must cope
// with the missing backend.
TEST_F(ThreadFront, CriticalSectionWithoutAFactoryNeverLocks) {
  CriticalSection section;
  EXPECT_FALSE(section.backend);
  EXPECT_FALSE(section.lock());
  section.unlock();
}

// Unlike the thread registry, which keeps its first factory and logs later ones, this one takes
// the latest without a message. Only sections made afterwards are checked here, and they use the
// second factory.
TEST_F(ThreadFront, ALaterLockFactoryReplacesTheFirstSilently) {
  RecordingLockCreator first, second;
  LogCapture log;
  CriticalSection::setBackendCritSecCreator(&first);
  CriticalSection::setBackendCritSecCreator(&second);
  EXPECT_TRUE(log.messages.empty());
  {
    CriticalSection section;
    EXPECT_TRUE(section.lock());
    section.unlock();
    EXPECT_TRUE(section.lock());
  }  // destroyed while locked: released without an unlock
  EXPECT_EQ(first.log.created, 0);
  EXPECT_EQ(second.log.created, 1);
  EXPECT_EQ(second.log.locks, 2);
  // Two locks but one unlock: the destructor must not add the missing one.
  EXPECT_EQ(second.log.unlocks, 1);
}

}  // namespace
