/*
 * Keeps one replaceable clock for the whole process, created as a system clock on first use.
 */
#include "engine/Clock.h"

#include <chrono>

namespace engine {
namespace {
std::shared_ptr<Clock>& Installed() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

Clock& Clock::Current() { return *Installed(); }

void Clock::Install(std::shared_ptr<Clock> clock) {
  // The previous clock may be freed here, so don't keep a reference from Current across this call.
  Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

double SystemClock::NowSeconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
