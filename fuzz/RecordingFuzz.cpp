// The dig recording reader over any text (a --replay-file can be anything): it refuses with a
// printable reason or reads a recording within a dig's bounds that writes back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "replay/DigRecording.h"

namespace {
// A real dig's length, as the reader bounds it (six hours at 60 frames a second).
constexpr int64_t kMaxFrames = 6ll * 3600 * 60;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto r = DigRecording::FromJson(text, &error);
  if (!r) {
    if (error.empty()) std::abort();
    for (const unsigned char c : error)
      if (c < 0x20 || c >= 0x7f) std::abort();
    return 0;
  }
  const int64_t frames = r->FrameCount();
  if (frames < 1 || frames > kMaxFrames) std::abort();
  if (!(r->StepAt(frames - 1) > 0) || r->StepAt(frames) != 0) std::abort();
  for (const auto& e : r->events)
    if (e.frame < 0 || e.frame >= frames) std::abort();
  const auto again = DigRecording::FromJson(r->ToJson(), &error);
  if (!again || again->ToJson() != r->ToJson()) std::abort();
  return 0;
}
