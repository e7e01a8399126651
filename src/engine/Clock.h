#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// The wall clock behind timestamps. Game code never reads the system time directly:
// it asks Clock::Now(), which tests replace with a FakeClock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00 UTC, with a fraction.
  virtual double NowSeconds() const = 0;

  static Clock& Current();
  // Installs a clock for the process (nullptr restores the system clock).
  static void Install(std::shared_ptr<Clock> clock);
  static double Now() { return Current().NowSeconds(); }
};

class SystemClock final : public Clock {
 public:
  double NowSeconds() const override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 1'767'225'600.0) : now_(start) {}  // 2026-01-01
  double NowSeconds() const override { return now_; }
  void Set(double t) { now_ = t; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace engine
