// SDL1_2Thread: SDL_CreateThread / SDL_WaitThread behind BackendThread.
#include "Orbwell/SDL1.2Backend/SDL1_2Thread.h"

#include <SDL.h>

#include "Orbwell/helper/DebugLogFile.h"

// Runs a function on an SDL thread, one at a time per object; a non-null thread pointer means a
// thread not yet joined.
SDL1_2Thread::SDL1_2Creator SDL1_2Thread::creator;

boost::shared_ptr<BackendThread> SDL1_2Thread::SDL1_2Creator::createBackendThread() const {
  return boost::shared_ptr<BackendThread>(new SDL1_2Thread());
}

void SDL1_2Thread::SDL1_2Creator::wait(int milliseconds) const {
  // Cast directly, -1 would become 4294967295 ms, a sleep of about 49 days.
  SDL_Delay(milliseconds < 0 ? 0u : static_cast<Uint32>(milliseconds));
}

SDL1_2Thread::SDL1_2Thread() {}

SDL1_2Thread::~SDL1_2Thread() {
  if (thread) waitToFinish();
}

bool SDL1_2Thread::createThread(int (*function)(void*), const std::string& /*name*/, void* data) {
  if (!thread) {
    thread = SDL_CreateThread(function, data);
    if (!thread) OBW_LOG(L"SDL1.2Thread: Could not create thread.");
  }
  return thread != nullptr;
}

void SDL1_2Thread::waitToFinish() {
  if (!thread) {
    OBW_LOG(L"SDL1.2Thread: Calling waitToFinish() on a non-existent thread.");
    return;
  }
  SDL_WaitThread(thread, nullptr);
  // The handle is invalid after the join; clearing it keeps the destructor from joining again.
  thread = nullptr;
}
