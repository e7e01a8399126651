#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace support {

// The first frame at which each of a set of conditions holds: a timed chain pinned frame by
// frame reads as one map to compare, and a failure shows every mark that moved.
class FrameMarks {
 public:
  void Add(std::string name, std::function<bool()> holds) { marks_.push_back({std::move(name), std::move(holds)}); }
  // Call after each frame (frame 0: before the first one).
  void Check(int frame) {
    for (const Mark& m : marks_)
      if (!seen_.contains(m.name) && m.holds()) seen_[m.name] = frame;
  }
  // Runs frames one at a time through step, checking after each.
  void Run(int frames, const std::function<void()>& step) {
    Check(0);
    for (int f = 1; f <= frames; ++f) {
      step();
      Check(f);
    }
  }
  // Each mark's first frame; -1 for one that never held.
  std::map<std::string, int> Seen() const {
    std::map<std::string, int> out;
    for (const Mark& m : marks_) out[m.name] = seen_.contains(m.name) ? seen_.at(m.name) : -1;
    return out;
  }

 private:
  struct Mark {
    std::string name;
    std::function<bool()> holds;
  };
  std::vector<Mark> marks_;
  std::map<std::string, int> seen_;
};

}  // namespace support
