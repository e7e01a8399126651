/*
 * Shapes progress from 0 to 1 into eased progress and finds the curves by enum value or name.
 * Evaluate is the guarded way in: it pins both ends and then calls the curve from the table.
 * EaseFunctionOf hands out the bare curve, whose caller must keep the input within 0 to 1. Results
 * may leave that range, as the back and elastic curves overshoot.
 */
#include "engine/Ease.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace ease {
namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;           // the classic 10% overshoot
// The in-out curve halves its output, so it needs a larger constant to keep a dip of about 10%.
constexpr float kBackInOut = kBack * 1.525f;
}  // namespace

float Linear(float t) { return t; }
float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2 - t); }
// Each half is a scaled copy of the plain curve, and the two meet at 0.5: 0.25 gives 0.125 and
// 0.75 gives 0.875. The cubic and quartic versions use factors 4 and 8 for the same reason.
float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }
float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}
float InOutCubic(float t) {
  const float u = 1 - t;
  return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
}
float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
  const float u = 1 - t;
  return 1 - u * u * u * u;
}
float InOutQuart(float t) {
  const float u = 1 - t;
  return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
}
float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float OutSine(float t) { return std::sin(t * kPi / 2); }
float InOutSine(float t) { return (1 - std::cos(t * kPi)) / 2; }
// The power alone would give about 0.001 at 0, so the start is pinned; OutExpo pins its end
// likewise.
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }
float OutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.f, -10 * t); }
float InOutExpo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
}
// Past 1 the root is of a negative number and the result is NaN; OutCirc has the same limit below
// 0.
float InCirc(float t) { return 1 - std::sqrt(1 - t * t); }
float OutCirc(float t) { return std::sqrt((2 - t) * t); }
float InOutCirc(float t) {
  return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
}
// Goes below zero before it rises: 0.5 gives about -0.088.
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
// The mirror of InBack, passing 1 before it settles: 0.5 gives about 1.088.
float OutBack(float t) {
  const float u = t - 1;
  return 1 + u * u * ((kBack + 1) * u + kBack);
}
float InOutBack(float t) {
  if (t < 0.5f) {
    const float s = 2 * t;
    return s * s * ((kBackInOut + 1) * s - kBackInOut) / 2;
  }
  // Runs from -1 to 0 over the second half; at -1 the formula gives 0.5, where the first half
  // ends.
  const float s = 2 * t - 2;
  return (s * s * ((kBackInOut + 1) * s + kBackInOut) + 2) / 2;
}
float InElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return -std::pow(2.f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
}
float OutElastic(float t) {
  // The decaying wave has not quite died out at 1, where the formula would give about 1.0005, so
  // the ends are returned exactly.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return std::pow(2.f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
}
float InOutElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  const float k = 2 * kPi / 4.5f;
  return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * k)) / 2
                  : std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * k) / 2 + 1;
}
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float InBounce(float t) { return 1 - OutBounce(1 - t); }
// Each half squeezes a whole bounce into half the time and height: 0.25 gives (1 - 0.7656) / 2,
// about 0.117.
float InOutBounce(float t) { return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }
}  // namespace ease

namespace {
struct Entry {
  Ease ease;
  std::string_view name;
  EaseFunction fn;
};

// In enum order.
constexpr Entry kEases[] = {
    {Ease::LINEAR, "Linear", ease::Linear},
    {Ease::IN_QUAD, "InQuad", ease::InQuad},
    {Ease::OUT_QUAD, "OutQuad", ease::OutQuad},
    {Ease::IN_OUT_QUAD, "InOutQuad", ease::InOutQuad},
    {Ease::IN_CUBIC, "InCubic", ease::InCubic},
    {Ease::OUT_CUBIC, "OutCubic", ease::OutCubic},
    {Ease::IN_OUT_CUBIC, "InOutCubic", ease::InOutCubic},
    {Ease::IN_QUART, "InQuart", ease::InQuart},
    {Ease::OUT_QUART, "OutQuart", ease::OutQuart},
    {Ease::IN_OUT_QUART, "InOutQuart", ease::InOutQuart},
    {Ease::IN_SINE, "InSine", ease::InSine},
    {Ease::OUT_SINE, "OutSine", ease::OutSine},
    {Ease::IN_OUT_SINE, "InOutSine", ease::InOutSine},
    {Ease::IN_EXPO, "InExpo", ease::InExpo},
    {Ease::OUT_EXPO, "OutExpo", ease::OutExpo},
    {Ease::IN_OUT_EXPO, "InOutExpo", ease::InOutExpo},
    {Ease::IN_CIRC, "InCirc", ease::InCirc},
    {Ease::OUT_CIRC, "OutCirc", ease::OutCirc},
    {Ease::IN_OUT_CIRC, "InOutCirc", ease::InOutCirc},
    {Ease::IN_BACK, "InBack", ease::InBack},
    {Ease::OUT_BACK, "OutBack", ease::OutBack},
    {Ease::IN_OUT_BACK, "InOutBack", ease::InOutBack},
    {Ease::IN_ELASTIC, "InElastic", ease::InElastic},
    {Ease::OUT_ELASTIC, "OutElastic", ease::OutElastic},
    {Ease::IN_OUT_ELASTIC, "InOutElastic", ease::InOutElastic},
    {Ease::IN_BOUNCE, "InBounce", ease::InBounce},
    {Ease::OUT_BOUNCE, "OutBounce", ease::OutBounce},
    {Ease::IN_OUT_BOUNCE, "InOutBounce", ease::InOutBounce},
};

// Looks up by position, so the table must keep the enum's order and gain a row with each new
// value. A value beyond the table gets the default ease.
const Entry& EntryOf(Ease e) {
  const auto i = static_cast<size_t>(e);
  return i < std::size(kEases) ? kEases[i] : kEases[static_cast<size_t>(kDefaultEase)];
}

// Lower case without separators, so every spelling of a name compares equal.
std::string Folded(std::string_view s) {
  // IN_OUT_QUAD, in-out-quad and InOutQuad all become inoutquad.
  std::string out;
  for (char c : s)
    if (c != '_' && c != '-' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

EaseFunction EaseFunctionOf(Ease e) { return EntryOf(e).fn; }

// The negated test on the first line also catches NaN, which compares false with everything, and
// returns 0 for it.
float Evaluate(Ease e, float t) {
  // Exact ends whatever rounding the formula does there.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  return EntryOf(e).fn(t);
}

Ease EaseFromName(std::string_view name) {
  const std::string key = Folded(name);
  for (const Entry& e : kEases)
    if (Folded(e.name) == key) return e.ease;
  // An unknown name costs an error line, not a failure: the caller still gets a usable ease.
  Log::Error("unknown ease \"{}\"; using {}", name, EntryOf(kDefaultEase).name);
  return kDefaultEase;
}

std::string_view EaseName(Ease e) { return EntryOf(e).name; }

}  // namespace engine
