/*
 * Collects timings, work counts and text marks for the frame in progress, then files them when
 * EndFrame is called. EndFrame adds the frame to the running sums, copies it into the bounded
 * lists it qualifies for (slowest, late, marked) and starts an empty one. Work and marks added
 * after that call therefore belong to the next frame. The JSON methods report the kept lists and
 * leave them unchanged.
 */
#include "engine/FrameProfile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

FrameProfile& FrameProfile::Main() {
  static FrameProfile profile;
  return profile;
}

const char* FrameProfile::PhaseName(Phase p) {
  // Indexed by the enumerator's value, so the strings must follow the enum's order; an entry left
  // out at the end would be a null pointer.
  static const char* const names[kPhases] = {"events", "step", "finish", "wait", "present"};
  return names[p];
}

const char* FrameProfile::WorkName(Work w) {
  static const char* const names[kWorks] = {"render", "raster_wait", "upload", "evict",
                                            "text",   "instantiate", "store_write", "audio_load",
                                            "disk_read", "font_open"};
  return names[w];
}

void FrameProfile::AddWork(Work w, double ms) {
  current_.work_ms[w] += ms;
  ++current_.work_count[w];
}

// Builds a label such as "upload icons 3.2 ms" from the work's name, the possibly shortened item
// name and the time.
std::string FrameProfile::Named(Work w, std::string_view name, double ms) {
  constexpr size_t kNameChars = 40;
  std::string out = WorkName(w);
  // The limit counts bytes. If a two-byte character occupies bytes 39 and 40, byte 40 is a
  // continuation byte, so n steps back to 39 and the whole character is dropped.
  out += ' ';
  // Cut at a character boundary: labels may be UTF-8.
  size_t n = std::min(name.size(), kNameChars);
  while (n < name.size() && n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  out.append(name.substr(0, n));
  if (n < name.size()) out += "...";
  char buf[32];
  std::snprintf(buf, sizeof buf, " %.1f ms", ms);
  return out + buf;
}

// A mark made when OnOwner is false is dropped silently.
void FrameProfile::Mark(std::string what) {
  FrameProfile& p = Main();
  if (p.OnOwner()) p.AddMark(std::move(what));
}

void FrameProfile::AddMark(std::string what) {
  // Marks past the limit are discarded, so the earliest ones of a frame survive.
  if (current_.marks.size() < kMarksPerFrame) current_.marks.push_back(std::move(what));
}

void FrameProfile::EndFrame(long long index, double ms, bool scene_first) {
  current_.index = index;
  current_.ms = ms;
  current_.scene_first = scene_first;
  ++frames_;
  for (int i = 0; i < kPhases; ++i) phase_sum_[i] += current_.phase_ms[i];
  for (int i = 0; i < kWorks; ++i) work_sum_[i] += current_.work_ms[i];
  // Late and marked frames are kept first come, first served: once a list is full, later frames
  // are left out, however slow.
  if (ms >= kLateMs && late_.size() < kLateKept) late_.push_back(current_);
  if (!current_.marks.empty() && marked_.size() < kMarkedFrames) {
    // Only the fields MarkedJson prints are copied; the phase and work figures stay at their
    // defaults.
    Frame f;
    f.index = index;
    f.ms = ms;
    f.marks = current_.marks;
    marked_.push_back(std::move(f));
  }
  // Kept sorted, slowest first; ties keep the earlier frame.
  if (slowest_.size() < kSlowest || ms > slowest_.back().ms) {
    // The list descends, so the comparison is reversed. With 30, 20, 10 kept and a limit of three,
    // a new 20 goes after the old one and the 10 falls off.
    const auto at = std::upper_bound(slowest_.begin(), slowest_.end(), ms,
                                     [](double v, const Frame& f) { return v > f.ms; });
    slowest_.insert(at, current_);
    if (slowest_.size() > kSlowest) slowest_.pop_back();
  }
  current_ = Frame{};
}

// Also discards what the unfinished frame has gathered so far.
void FrameProfile::Clear() {
  current_ = Frame{};
  slowest_.clear();
  marked_.clear();
  late_.clear();
  frames_ = 0;
  phase_sum_ = {};
  work_sum_ = {};
}

namespace {

std::string FramesJson(const std::vector<FrameProfile::Frame>& frames) {
  // Rounds to three decimals, so 16.66667 is written as 16.667.
  auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  nlohmann::json out = nlohmann::json::array();
  for (const FrameProfile::Frame& f : frames) {
    nlohmann::json phases = nlohmann::json::object(), work = nlohmann::json::object();
    using P = FrameProfile;
    // Every phase is listed even at zero, whereas work appears only if it was counted in that
    // frame.
    for (int p = 0; p < P::kPhases; ++p) phases[P::PhaseName(P::Phase(p))] = ms(f.phase_ms[p]);
    for (int w = 0; w < P::kWorks; ++w)
      if (f.work_count[w] > 0) work[P::WorkName(P::Work(w))] = {{"ms", ms(f.work_ms[w])}, {"count", f.work_count[w]}};
    nlohmann::json entry = {{"frame", f.index}, {"ms", ms(f.ms)}, {"scene_first", f.scene_first}, {"phases_ms", std::move(phases)}, {"work", std::move(work)}};
    if (!f.marks.empty()) entry["marks"] = f.marks;
    out.push_back(std::move(entry));
  }
  return out.dump();
}

}  // namespace

std::string FrameProfile::SlowestJson() const { return FramesJson(slowest_); }

std::string FrameProfile::LateJson() const { return FramesJson(late_); }

std::string FrameProfile::MarkedJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Frame& f : marked_)
    out.push_back({{"frame", f.index}, {"ms", std::round(f.ms * 1000.0) / 1000.0}, {"marks", f.marks}});
  return out.dump();
}

}  // namespace engine
