#pragma once

#include <string_view>

namespace engine {

// Easing curves: pure functions of normalised time, 0 at t = 0 and 1 at t = 1 (the back and
// elastic families overshoot in between).
enum class Ease {
  LINEAR,
  IN_QUAD,
  OUT_QUAD,
  IN_OUT_QUAD,
  IN_CUBIC,
  OUT_CUBIC,
  IN_OUT_CUBIC,
  IN_QUART,
  OUT_QUART,
  IN_OUT_QUART,
  IN_SINE,
  OUT_SINE,
  IN_OUT_SINE,
  IN_EXPO,
  OUT_EXPO,
  IN_OUT_EXPO,
  IN_CIRC,
  OUT_CIRC,
  IN_OUT_CIRC,
  IN_BACK,
  OUT_BACK,
  IN_OUT_BACK,
  IN_ELASTIC,
  OUT_ELASTIC,
  IN_OUT_ELASTIC,
  IN_BOUNCE,
  OUT_BOUNCE,
  IN_OUT_BOUNCE,
};

constexpr Ease kDefaultEase = Ease::OUT_QUAD;

using EaseFunction = float (*)(float);

// t is clamped to 0..1; both ends are returned exactly.
float Evaluate(Ease ease, float t);
EaseFunction EaseFunctionOf(Ease ease);

// "OutQuad", "outQuad", "OUT_QUAD" and "out_quad" all name OUT_QUAD. An unknown name is logged
// and gives the default ease.
Ease EaseFromName(std::string_view name);
// The data spelling of an ease: "OutQuad".
std::string_view EaseName(Ease ease);

namespace ease {
float Linear(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float InCubic(float t);
float OutCubic(float t);
float InOutCubic(float t);
float InQuart(float t);
float OutQuart(float t);
float InOutQuart(float t);
float InSine(float t);
float OutSine(float t);
float InOutSine(float t);
float InExpo(float t);
float OutExpo(float t);
float InOutExpo(float t);
float InCirc(float t);
float OutCirc(float t);
float InOutCirc(float t);
float InBack(float t);
float OutBack(float t);
float InOutBack(float t);
float InElastic(float t);
float OutElastic(float t);
float InOutElastic(float t);
float InBounce(float t);
float OutBounce(float t);
float InOutBounce(float t);
}  // namespace ease

}  // namespace engine
