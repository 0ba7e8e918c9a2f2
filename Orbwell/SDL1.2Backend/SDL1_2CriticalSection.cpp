// SDL1_2CriticalSection: SDL_SemWait / SDL_SemPost behind BackendCritSec.
#include "Orbwell/SDL1.2Backend/SDL1_2CriticalSection.h"

#include <SDL.h>

#include "Orbwell/helper/DebugLogFile.h"

// Supplies mutual-exclusion locks through a shared factory, each lock on its own semaphore; if
// that could not be created the object stays inert, with lock returning false and unlock doing
// nothing.
SDL1_2CriticalSection::SDL1_2Creator SDL1_2CriticalSection::creator;

boost::shared_ptr<BackendCritSec> SDL1_2CriticalSection::SDL1_2Creator::createBackendCritSec() const {
  return boost::shared_ptr<BackendCritSec>(new SDL1_2CriticalSection());
}

SDL1_2CriticalSection::SDL1_2CriticalSection() {
  semaphore = SDL_CreateSemaphore(1);  // one holder at a time
  if (!semaphore) OBW_LOG(L"SDL1.2CriticalSection: Could not create semaphore!");
}

SDL1_2CriticalSection::~SDL1_2CriticalSection() {
  if (semaphore) SDL_DestroySemaphore(semaphore);
}

bool SDL1_2CriticalSection::lock() {
  if (!semaphore) return false;
  return SDL_SemWait(semaphore) == 0;
}

void SDL1_2CriticalSection::unlock() {
  // Posting without a successful lock before it would raise the count to 2 and admit two holders.
  if (semaphore) SDL_SemPost(semaphore);
}
