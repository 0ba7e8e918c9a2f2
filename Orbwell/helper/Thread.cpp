// Thread: the platform-neutral thread front; the work is done by the registered backend.
#include "Orbwell/helper/Thread.h"

#include "Orbwell/helper/DebugLogFile.h"

// Runs a derived class's run() on a backend thread: the constructor takes a backend from this
// factory, startThread() gives it threadMethod(), and that calls run(). The factory must be set
// before a Thread is built, because the constructor asks only once.
BackendThread::Creator* Thread::backendThreadCreator = nullptr;

Thread::Thread(const std::string& threadName) : name(threadName) {
  if (backendThreadCreator) backend = backendThreadCreator->createBackendThread();
}

Thread::~Thread() {
  if (backend && !joined) backend->waitToFinish();
  backend.reset();
}

void Thread::startThread(Thread* target) {
  if (!backend) {
    OBW_LOG(L"Thread: No backend thread implementation exists!");
    return;
  }
  // Cleared before the launch, so that a join after this start waits again even if an earlier run
  // was joined.
  joined = false;
  backend->createThread(&Thread::threadMethod, name, target);
}

void Thread::joinThread() {
  if (!backend || joined) return;
  backend->waitToFinish();
  joined = true;
}

int Thread::threadMethod(void* data) {
  Thread* thread = static_cast<Thread*>(data);
  return thread->run() ? 1 : 0;
}

void Thread::wait(int milliseconds) {
  if (backendThreadCreator) backendThreadCreator->wait(milliseconds);
}

void Thread::setBackendThreadCreator(BackendThread::Creator* creator) {
  if (backendThreadCreator) {
    OBW_LOG(L"Thread: Trying to add multiple BackendThread::Creators!");
    return;
  }
  backendThreadCreator = creator;
}
