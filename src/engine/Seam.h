#pragma once

namespace engine {

// The one wiring of a seam: a small interface a lower layer declares (its defaults do nothing)
// and a layer above implements; the start-up wires the implementation once, test fixtures
// wire their own. Derive the interface from Seam<Interface>.
template <typename Interface>
class Seam {
 public:
  // The wired implementation, else the interface's own defaults.
  static Interface& Get() { return wired_ ? *wired_ : Idle(); }
  // Null when nothing is wired.
  static Interface* Wired() { return wired_; }
  // Null unwires. The implementation outlives its wiring.
  static void Wire(Interface* implementation) { wired_ = implementation; }

 private:
  static Interface& Idle() {
    static Interface idle;
    return idle;
  }
  static inline Interface* wired_ = nullptr;
};

}  // namespace engine
