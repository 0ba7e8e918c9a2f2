// CriticalSection: the platform-neutral lock front over the registered backend.
#include "Orbwell/helper/CriticalSection.h"

BackendCritSec::Creator* CriticalSection::backendCritSecCreator = nullptr;

CriticalSection::CriticalSection() {
  if (backendCritSecCreator) backend = backendCritSecCreator->createBackendCritSec();
}

// Releases the backend without unlocking it.
CriticalSection::~CriticalSection() {}

bool CriticalSection::lock() { return backend ? backend->lock() : false; }

void CriticalSection::unlock() {
  if (backend) backend->unlock();
}

void CriticalSection::setBackendCritSecCreator(BackendCritSec::Creator* creator) {
  backendCritSecCreator = creator;
}
