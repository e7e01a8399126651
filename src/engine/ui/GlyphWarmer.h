#pragma once

#include <deque>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Template;

// Opens the fonts a screen's labels use and draws each of their characters through them once,
// ahead of the screen, so that a label shown later finds its font open and its glyphs in
// SDL_ttf's cache: a first label of a size costs tens of times a warm one (a phone's browser
// took 54 ms for the title's first). A loading screen fills it with templates and runs it a
// slice a frame.
class GlyphWarmer {
 public:
  // Drawn through every font besides the labels' own: what counters, amounts and the
  // capitals of words set from code ("NEW", "120 M", "2 / MIN") show.
  static constexpr const char* kCommon = "0123456789+-%$.,:/?xmABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Characters drawn per call into SDL_ttf, between two looks at the clock.
  static constexpr size_t kChunk = 6;

  // The labels of a template and of the templates it names, at the canvas's pixel scale now.
  void Add(const Template& t);
  // One label's fonts at k pixels a canvas unit; an empty text warms kCommon only.
  void Add(bool bold, float font_size, float outline_width, const std::string& text, float k);
  // Warms queued characters until ms have gone by (one chunk at least); true when none are left.
  bool Run(double ms);
  bool done() const { return queue_.empty(); }
  // Tests: the clock the slices are measured with, in ms (nullptr: the steady clock).
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

 private:
  struct Job {
    bool bold = true;
    int px = 0, opx = 0;
    std::string text;
  };
  void AddNode(const nlohmann::json& node, float k, int depth);
  std::deque<Job> queue_;
  std::function<double()> clock_;
};

}  // namespace engine
