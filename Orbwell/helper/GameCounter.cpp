// GameCounter: named counters, interval notifications and the score sum.
#include "Orbwell/helper/GameCounter.h"

#include "Orbwell/helper/DebugLogFile.h"

namespace {

// The interval must not be 0, since the remainder would be undefined; registerNotification() keeps
// 0 out. The sign does not matter, and a count of 0 is a multiple of every interval, so coming
// back to 0 notifies too.
bool divides(int interval, int count) {
  // 1 and -1 divide everything; testing them apart also keeps INT_MIN % -1 from trapping.
  if (interval == 1 || interval == -1) return true;
  return count % interval == 0;
}

// Counts wrap around in 32-bit two's complement rather than overflowing (undefined for int).
int wrappingAdd(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

}  // namespace

GameCounter::GameCounter() {}

GameCounter::~GameCounter() {}

// For a name that exists, this changes only the score flag; the count and the registered receivers
// stay.
void GameCounter::createCounter(const std::wstring& name, bool includeInScore) {
  // For a new name, operator[] inserts a null pointer. The next line must fill it, because the
  // other methods dereference entries without a test.
  boost::shared_ptr<Counter>& counter = counters[name];
  if (!counter) counter.reset(new Counter());
  counter->includeInScore = includeInScore;
}

// The flag matters only when this call creates the counter; an existing one keeps its own.
void GameCounter::incrementCount(const std::wstring& name, int amount, bool includeInScore) {
  if (counters.find(name) == counters.end()) createCounter(name, includeInScore);
  // Held and copied, so that a receiver may change the counters while it is being notified.
  boost::shared_ptr<Counter> counter = counters[name];
  // Only the count landed on is tested: 8 plus 4 gives 12, which notifies an interval of 4 but not
  // one of 5, although 10 was passed.
  counter->count = wrappingAdd(counter->count, amount);
  const int count = counter->count;
  const std::vector<int> intervals = counter->intervals;
  // A receiver unregistered during the loop is still called from this copy, so it must outlive the
  // loop.
  const std::vector<CounterNotification*> receivers = counter->notifications;
  for (size_t i = 0; i < intervals.size(); ++i) {
    if (divides(intervals[i], count)) receivers[i]->countReached(name, count);
  }
}

int GameCounter::getCount(const std::wstring& name) const {
  auto found = counters.find(name);
  return found == counters.end() ? 0 : found->second->count;
}

int GameCounter::getScore() const {
  int score = 0;
  for (const auto& entry : counters) {
    if (entry.second->includeInScore) score = wrappingAdd(score, entry.second->count);
  }
  return score;
}

// Receivers, intervals and score flags survive, and nobody is notified of the change to 0.
void GameCounter::reset() {
  for (auto& entry : counters) entry.second->count = 0;
}

void GameCounter::resetCount(const std::wstring& name) {
  auto found = counters.find(name);
  if (found != counters.end()) found->second->count = 0;
}

void GameCounter::registerNotification(const std::wstring& name, int interval, CounterNotification* receiver) {
  if (interval == 0) {
    OBW_LOG(L"GameCounter: Refusing a notification interval of 0 for " << name);
    return;
  }
  if (counters.find(name) == counters.end()) createCounter(name, true);
  Counter& counter = *counters[name];
  // Both lists grow together, because incrementCount() pairs them by index.
  counter.intervals.push_back(interval);
  counter.notifications.push_back(receiver);
}

void GameCounter::unregisterNotification(const std::wstring& name, int interval, CounterNotification* receiver) {
  auto found = counters.find(name);
  if (found == counters.end()) return;
  Counter& counter = *found->second;
  std::vector<int> intervals;
  std::vector<CounterNotification*> receivers;
  // Rebuilds both lists in step and leaves out every matching pair, so a receiver registered twice
  // with the same interval goes entirely.
  for (size_t i = 0; i < counter.intervals.size(); ++i) {
    if (counter.intervals[i] == interval && counter.notifications[i] == receiver) continue;
    intervals.push_back(counter.intervals[i]);
    receivers.push_back(counter.notifications[i]);
  }
  counter.intervals.swap(intervals);
  counter.notifications.swap(receivers);
}
