// Thread: a named thread running one virtual operation, over a backend made by a registered factory.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

class BackendThread {
public:
  class Creator {
  public:
    virtual ~Creator() {}
    virtual boost::shared_ptr<BackendThread> createBackendThread() const = 0;
    // Sleeps the calling thread for at least the given time; any thread may call it.
    virtual void wait(int milliseconds) const = 0;
  };

  virtual ~BackendThread() {}
  // Starts a thread that calls function(data) once; true when the thread exists.
  virtual bool createThread(int (*function)(void*), const std::string& name, void* data) = 0;
  // Blocks until that thread has returned.
  virtual void waitToFinish() = 0;
};

class Thread {
public:
  // Takes a backend from the registered factory, if any.
  explicit Thread(const std::string& name);
  // Joins the thread (through the backend) and releases the backend.
  virtual ~Thread();

  // The thread's body, run on the new thread.
  virtual bool run() = 0;

  // Starts run() of target on a new thread; logs when there is no backend.
  void startThread(Thread* target);
  // Joins the thread now. A derived class calls it in its own destructor, after asking run() to
  // end, so that run() never outlives the derived members; later joins do nothing.
  void joinThread();

  static int threadMethod(void* data);
  static void wait(int milliseconds);
  // The first call stores the factory; later calls log and keep the first.
  static void setBackendThreadCreator(BackendThread::Creator* creator);
  static BackendThread::Creator* backendThreadCreator;

  std::string name;
  boost::shared_ptr<BackendThread> backend;

private:
  bool joined = false;
};
