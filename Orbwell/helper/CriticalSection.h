// CriticalSection: a lock over a backend made by a registered factory.
#pragma once

#include <boost/shared_ptr.hpp>

class BackendCritSec {
public:
  class Creator {
  public:
    virtual ~Creator() {}
    virtual boost::shared_ptr<BackendCritSec> createBackendCritSec() const = 0;
  };

  virtual ~BackendCritSec() {}
  // Blocks until the calling thread holds the lock; true on success.
  virtual bool lock() = 0;
  virtual void unlock() = 0;
};

class CriticalSection {
public:
  CriticalSection();
  ~CriticalSection();

  // The backend's lock(), or false without a backend.
  bool lock();
  void unlock();

  // Stores the factory, replacing any earlier one, without a message.
  static void setBackendCritSecCreator(BackendCritSec::Creator* creator);
  static BackendCritSec::Creator* backendCritSecCreator;

  boost::shared_ptr<BackendCritSec> backend;
};
