// GameCounter: named integer counters with interval notifications and a score sum.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

class CounterNotification {
public:
  virtual ~CounterNotification() {}
  virtual void countReached(const std::wstring& name, int count) = 0;
};

class GameCounter {
public:
  struct Counter {
    int count = 0;
    std::vector<int> intervals;
    std::vector<CounterNotification*> notifications;  // not owned; parallel to intervals
    bool includeInScore = true;
  };

  GameCounter();
  ~GameCounter();

  void createCounter(const std::wstring& name, bool includeInScore);
  void incrementCount(const std::wstring& name, int amount, bool includeInScore);
  int getCount(const std::wstring& name) const;
  int getScore() const;
  void reset();
  void resetCount(const std::wstring& name);
  // An interval of 0 is refused (nothing registered).
  void registerNotification(const std::wstring& name, int interval, CounterNotification* receiver);
  void unregisterNotification(const std::wstring& name, int interval, CounterNotification* receiver);

  std::map<std::wstring, boost::shared_ptr<Counter>> counters;
};
