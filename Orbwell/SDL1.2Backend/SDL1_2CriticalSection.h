// SDL1_2CriticalSection: the lock backend on an SDL 1.2 semaphore of count 1, and its factory.
#pragma once

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/CriticalSection.h"

struct SDL_semaphore;

class SDL1_2CriticalSection : public BackendCritSec {
public:
  class SDL1_2Creator : public BackendCritSec::Creator {
  public:
    boost::shared_ptr<BackendCritSec> createBackendCritSec() const override;
  };

  // Creates the semaphore; logs when that fails (every lock then returns false).
  SDL1_2CriticalSection();
  ~SDL1_2CriticalSection() override;

  // Blocks until the count is above 0 and takes it; false without a semaphore or on failure.
  // Not re-entrant: the holder must not lock again before its unlock. Any thread may unlock.
  bool lock() override;
  void unlock() override;

  // The factory registered by SDL_main; lives for the whole process.
  static SDL1_2Creator creator;

private:
  SDL_semaphore* semaphore = nullptr;
};
