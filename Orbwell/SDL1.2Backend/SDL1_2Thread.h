// SDL1_2Thread: the thread backend on an SDL 1.2 thread, and its factory.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/Thread.h"

struct SDL_Thread;

class SDL1_2Thread : public BackendThread {
public:
  class SDL1_2Creator : public BackendThread::Creator {
  public:
    boost::shared_ptr<BackendThread> createBackendThread() const override;
    // SDL_Delay; callable from any thread.
    void wait(int milliseconds) const override;
  };

  SDL1_2Thread();
  // Joins a running thread; without one it neither waits nor logs.
  ~SDL1_2Thread() override;

  // Starts function(data) on a new SDL thread unless one exists already; true when one exists after
  // the call. The name is unused: SDL 1.2 threads have none.
  bool createThread(int (*function)(void*), const std::string& name, void* data) override;
  // Blocks until the thread has returned, then forgets it (a new one may be started). Logs when there
  // is no thread. Only the owning thread calls it.
  void waitToFinish() override;

  // The factory registered by SDL_main; lives for the whole process.
  static SDL1_2Creator creator;

private:
  SDL_Thread* thread = nullptr;
};
