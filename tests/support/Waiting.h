// Waiting: the tests' waits for a condition, with generous ceilings that stretch in sanitizer builds.
#pragma once

#include <chrono>
#include <thread>

// Set by the build: how many times slower than a normal build this one runs (sanitizers).
#ifndef ORBWELL_TEST_TIME_SCALE
#define ORBWELL_TEST_TIME_SCALE 1
#endif

namespace testwait {

using Clock = std::chrono::steady_clock;

// A ceiling of `seconds` for a normal build, stretched for a slower one. Reached only on a failure.
inline Clock::duration ceiling(int seconds) { return std::chrono::seconds(seconds * ORBWELL_TEST_TIME_SCALE); }

// Polls `done` until it returns true or `limit` has passed, sleeping `interval` between tries. The last
// try comes after the limit, so a condition met while the caller slept still counts. True when done.
template <class Done>
bool until(Clock::duration limit, Done done, Clock::duration interval = std::chrono::milliseconds(50)) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace testwait
