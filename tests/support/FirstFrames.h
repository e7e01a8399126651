#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/Harness.h"

namespace support {

// Pins a timed chain to its frames: steps the world one frame at a time and notes, for each
// named condition, the first frame it held. Frames count on across runs, from 1 at the first.
// Conditions are checked in the order they were marked, so one may ask whether an earlier
// one was seen (`Seen`), e.g. a shrink that must follow a grow.
class FirstFrames {
 public:
  explicit FirstFrames(Harness& h) : h_(h) {}

  FirstFrames& Mark(std::string name, std::function<bool()> holds) {
    marks_.push_back({std::move(name), std::move(holds), -1});
    return *this;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      h_.Step();
      ++frame_;
      for (auto& m : marks_)
        if (m.at < 0 && m.holds()) m.at = frame_;
    }
  }
  bool Seen(const std::string& name) const { return At(name) >= 0; }
  // The first frame the condition held; -1 if it never did.
  int At(const std::string& name) const {
    for (const auto& m : marks_)
      if (m.name == name) return m.at;
    return -1;
  }
  int frame() const { return frame_; }
  // "name@frame ..." in marking order ("name@-" for one never seen): one line to pin.
  std::string Text() const {
    std::string out;
    for (const auto& m : marks_) {
      if (!out.empty()) out += ' ';
      out += m.name + '@' + (m.at < 0 ? std::string("-") : std::to_string(m.at));
    }
    return out;
  }

 private:
  struct Entry {
    std::string name;
    std::function<bool()> holds;
    int at;
  };
  Harness& h_;
  std::vector<Entry> marks_;
  int frame_ = 0;
};

}  // namespace support
