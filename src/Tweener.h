// Tweener and STweener: move a variable from its current value to an end value over a number of ticks
// (linear, and eased in and out).
#pragma once

#include <cmath>

#include "Orbwell/helper/MathConstants.h"

// T needs T + T and T * float.
template <class T>
class Tweener {
public:
  // `value` is not owned and must outlive the tween; progress starts at 0.
  Tweener(T& value, T end, float increment)
      : value(&value), start(value), end(end), progress(0.0f), increment(increment), delay(0.0f) {}
  virtual ~Tweener() {}

  // Starts again from the variable's current content towards `end` (after the delay, if any).
  void reset(T newEnd) {
    start = *value;
    end = newEnd;
    progress = -delay;
  }
  // Advances progress by time * increment (at most to 1) and writes the interpolated value once
  // progress is 0 or more.
  virtual void tick(float time) {
    if (advance(time)) *value = start * (1.0f - progress) + end * progress;
  }

  float getProgress() const { return progress; }
  // The owner may park the tween (progress 1: idle).
  void setProgress(float p) { progress = p; }
  // Ticks of time * increment to wait after a reset before moving.
  void setDelay(float d) { delay = d; }
  const T& getEnd() const { return end; }

protected:
  // True when the variable is to be written (progress not negative).
  bool advance(float time) {
    progress += time * increment;
    if (progress > 1.0f) progress = 1.0f;
    return progress >= 0.0f;
  }

  T* value;
  T start;
  T end;
  float progress;
  float increment;
  float delay;
};

// The same movement, eased by half a cosine: slow at both ends.
template <class T>
class STweener : public Tweener<T> {
public:
  STweener(T& value, T end, float increment) : Tweener<T>(value, end, increment) {}
  ~STweener() override {}

  void tick(float time) override {
    if (!this->advance(time)) return;
    const float p = 1.0f - (std::cos(this->progress * Pi) * 0.5f + 0.5f);
    *this->value = this->start * (1.0f - p) + this->end * p;
  }
};
