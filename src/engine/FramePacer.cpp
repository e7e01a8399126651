/*
 * Waits in a loop for a stored deadline, then moves that deadline on by one period. Time, sleeping
 * and yielding go through the three functions of Clock, so a caller can supply its own.
 */
#include "engine/FramePacer.h"

#include <chrono>
#include <thread>
#include <utility>

namespace engine {

FramePacer::Clock FramePacer::SystemClock() {
  using namespace std::chrono;
  return {[] { return duration<double>(steady_clock::now().time_since_epoch()).count(); },
          [](double s) { std::this_thread::sleep_for(duration<double>(s)); }, [] { std::this_thread::yield(); }};
}

FramePacer::FramePacer(double period, Clock clock) : period_(period), clock_(std::move(clock)) {}

double FramePacer::Wait(bool precise) {
  const double start = clock_.now();
  // With a 10 ms period, a call up to 40 ms past the deadline returns at once and keeps the old
  // schedule; a later one starts a new schedule.
  if (!started_ || start - next_ > kResyncPeriods * period_) {
    started_ = true;
    next_ = start + period_;
    return 0;
  }
  double now = start;
  while (now < next_) {
    const double left = next_ - now;
    if (!precise) clock_.sleep(left);
    else if (left > kSpinMargin) clock_.sleep(left - kSpinMargin);
    else clock_.yield();
    now = clock_.now();
  }
  next_ += period_;
  return now - start;
}

}  // namespace engine
