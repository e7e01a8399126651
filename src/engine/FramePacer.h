#pragma once

#include <functional>

namespace engine {

// Holds a loop to a fixed frame period. Deadlines advance by the period, so a frame that
// starts late is followed by a shorter wait and the average rate stays exact; after a stall
// longer than kResyncPeriods the deadlines restart from now instead of running frames back to
// back. A precise wait sleeps until kSpinMargin before the deadline (sleeps overshoot by up to
// a millisecond or two under load) and yields the rest; a coarse one only sleeps, for a hidden
// or paused window where exact timing is worth no CPU.
class FramePacer {
 public:
  static constexpr double kSpinMargin = 0.002;
  static constexpr double kResyncPeriods = 4;

  struct Clock {
    std::function<double()> now;        // seconds, monotonic
    std::function<void(double)> sleep;  // at least this many seconds, roughly
    std::function<void()> yield;
  };
  static Clock SystemClock();

  explicit FramePacer(double period, Clock clock = SystemClock());

  // Returns when the next frame is due (the first call at once); the seconds waited.
  double Wait(bool precise = true);
  // The next call to Wait returns at once and the deadlines restart from it (a new run).
  void Reset() { started_ = false; }
  double period() const { return period_; }
  // When the frame after the one Wait last let through is due.
  double deadline() const { return next_; }

 private:
  double period_;
  Clock clock_;
  bool started_ = false;
  double next_ = 0;
};

}  // namespace engine
