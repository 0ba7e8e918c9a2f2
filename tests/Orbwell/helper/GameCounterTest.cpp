// Tests of GameCounter: counts, score, interval notifications and their registration.
#include <gtest/gtest.h>

#include <climits>

#include "Orbwell/helper/GameCounter.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Writes each notification as text such as "A:n=5". Receivers share one list, so the order of
// calls between them can be checked as well as their contents.
class Receiver : public CounterNotification {
public:
  explicit Receiver(const char* tag) : tag_(tag) {}
  void countReached(const std::wstring& name, int count) override {
    (*log).push_back(tag_ + std::string(name.begin(), name.end()) + "=" + std::to_string(count));
  }
  // Borrowed, and used without a null check: it must be set before the first notification.
  std::vector<std::string>* log = nullptr;

private:
  std::string tag_;
};

class GameCounterTest : public ::testing::Test {
protected:
  GameCounterTest() : a("A:"), b("B:") {
    a.log = &heard;
    b.log = &heard;
  }
  GameCounter counter;
  Receiver a, b;
  std::vector<std::string> heard;
};

// The score sums only the counters flagged for it: 5 - 2 = 3 while "time" is left out, then 3 +
// 100 = 103 once createCounter() turns its flag on.
TEST_F(GameCounterTest, CountsAndScore) {
  EXPECT_EQ(counter.getScore(), 0);
  EXPECT_EQ(counter.getCount(L"none"), 0);
  EXPECT_TRUE(counter.counters.empty());  // asking creates nothing
  counter.incrementCount(L"points", 5, true);
  counter.incrementCount(L"points", -2, false);  // the flag only counts for a new counter
  counter.incrementCount(L"time", 100, false);
  EXPECT_EQ(counter.getCount(L"points"), 3);
  EXPECT_EQ(counter.getScore(), 3);
  counter.createCounter(L"time", true);
  EXPECT_EQ(counter.getCount(L"time"), 100);  // an existing count stays
  EXPECT_EQ(counter.getScore(), 103);
  counter.resetCount(L"points");
  counter.resetCount(L"unknown");
  EXPECT_EQ(counter.getScore(), 100);
  // Resetting an unknown name must not create a counter, so there are still two.
  EXPECT_EQ(counter.counters.size(), 2u);
  counter.reset();
  EXPECT_EQ(counter.getScore(), 0);
  // reset() zeroes the counts but keeps the counters and their score flags.
  EXPECT_TRUE(counter.counters[L"time"]->includeInScore);
}

struct StepCase {
  const char* label;
  int start;
  std::vector<int> steps;
  std::vector<std::string> heard;
};

TEST_F(GameCounterTest, NotifiesAtMultiplesOfTheInterval) {
  // A notification needs the new count to be divisible by the interval. From 4, a step of 3 lands
  // on 7 and skips 5 silently; a zero step leaves 5 at 5 and is heard again; the negative steps
  // pass through -5, -6 and -10, of which two are heard.
  const StepCase cases[] = {
      {"every fifth step", 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {"A:n=5", "A:n=10"}},
      {"passing a multiple is not reaching it", 4, {3}, {}},
      {"a zero step re-notifies", 0, {0, 5, 0}, {"A:n=0", "A:n=5", "A:n=5"}},
      {"negative counts", 0, {-5, -1, -4}, {"A:n=-5", "A:n=-10"}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.label);
    GameCounter fresh;
    heard.clear();
    fresh.registerNotification(L"n", 5, &a);
    fresh.incrementCount(L"n", c.start, true);
    // The starting step is itself heard when it lands on a multiple, 0 included, so that entry is
    // dropped before the steps under test.
    heard.clear();
    for (int step : c.steps) fresh.incrementCount(L"n", step, true);
    EXPECT_EQ(heard, c.heard);
  }
}

// 10 is a multiple of both 5 and 10, so all three entries fire, in the order they were registered
// and not grouped by receiver or interval.
TEST_F(GameCounterTest, RegistrationsKeepTheirOrderAndUnregisterByPair) {
  counter.registerNotification(L"n", 5, &a);
  counter.registerNotification(L"n", 10, &b);
  counter.registerNotification(L"n", 10, &a);
  counter.incrementCount(L"n", 10, true);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:n=10", "B:n=10", "A:n=10"}));
  // Interval and receiver must both match: this removes the third entry and leaves the same
  // receiver at 5 and the other one at 10.
  counter.unregisterNotification(L"n", 10, &a);
  counter.unregisterNotification(L"n", 7, &b);  // never registered: no change
  counter.unregisterNotification(L"other", 5, &a);
  EXPECT_EQ(counter.counters.count(L"other"), 0u);
  // The two lists run in parallel, entry i of one belonging to entry i of the other, so both must
  // shrink together.
  EXPECT_EQ(counter.counters[L"n"]->intervals, (std::vector<int>{5, 10}));
  EXPECT_EQ(counter.counters[L"n"]->notifications, (std::vector<CounterNotification*>{&a, &b}));
  heard.clear();
  counter.incrementCount(L"n", 10, true);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:n=20", "B:n=20"}));
}

TEST_F(GameCounterTest, IntervalZeroIsRefusedAndMinusOneDividesEverything) {
  LogCapture log;
  counter.registerNotification(L"z", 0, &a);
  EXPECT_EQ(log.countStartingWith(L"GameCounter: "), 1);
  // The refusal comes before a counter is made. A stored zero would later be a division by zero.
  EXPECT_EQ(counter.counters.count(L"z"), 0u);
  counter.incrementCount(L"z", 3, true);
  EXPECT_TRUE(heard.empty());

  counter.registerNotification(L"m", -1, &a);
  counter.registerNotification(L"m", 1, &b);
  counter.registerNotification(L"m", 2, &b);
  counter.incrementCount(L"m", INT_MIN, true);  // INT_MIN % -1 would trap
  EXPECT_EQ(heard, (std::vector<std::string>{"A:m=" + std::to_string(INT_MIN), "B:m=" + std::to_string(INT_MIN),
                                             "B:m=" + std::to_string(INT_MIN)}));
}

TEST_F(GameCounterTest, CountsAndTheScoreWrapInsteadOfOverflowing) {
  // An interval of -1 divides every count, so the value after the wrap is heard too.
  counter.registerNotification(L"big", -1, &a);
  counter.incrementCount(L"big", INT_MAX, true);
  heard.clear();
  // Signed overflow is undefined in C++, so the sum has to be formed in a way that wraps: one past
  // INT_MAX gives INT_MIN, and the step back restores INT_MAX.
  counter.incrementCount(L"big", 1, true);
  EXPECT_EQ(counter.getCount(L"big"), INT_MIN);
  EXPECT_EQ(heard, std::vector<std::string>{"A:big=" + std::to_string(INT_MIN)});
  counter.incrementCount(L"big", -1, true);
  EXPECT_EQ(counter.getCount(L"big"), INT_MAX);
  counter.incrementCount(L"other", INT_MAX, true);
  EXPECT_EQ(counter.getScore(), -2);  // INT_MAX + INT_MAX in 32 bits
}

// A receiver that unregisters itself while being notified.
class Quitter : public CounterNotification {
public:
  void countReached(const std::wstring& name, int) override {
    ++calls;
    // Removing, adding and removing again shrinks and grows the lists while the counter is still
    // going through them, and leaves this receiver unregistered.
    owner->unregisterNotification(name, 1, this);
    owner->registerNotification(name, 1, this);
    owner->unregisterNotification(name, 1, this);
  }
  GameCounter* owner = nullptr;
  int calls = 0;
};

TEST_F(GameCounterTest, AReceiverMayChangeTheRegistrationsDuringANotification) {
  Quitter quitter;
  quitter.owner = &counter;
  counter.registerNotification(L"q", 1, &quitter);
  counter.registerNotification(L"q", 1, &a);
  counter.incrementCount(L"q", 1, true);
  counter.incrementCount(L"q", 1, true);
  // The first step calls the quitter once, without calling its short-lived new entry, and still
  // reaches the receiver behind it. The second step finds only that receiver.
  EXPECT_EQ(quitter.calls, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:q=1", "A:q=2"}));
}

}  // namespace
