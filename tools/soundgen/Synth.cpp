/*
 * Mixes tones and filtered noise into one float buffer, then levels it and writes it as a WAV
 * file. The Add calls sum into the buffer through At, which wraps or stops at the end; Finish
 * comes after the last voice, and WriteWav after that.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace soundgen {
namespace {

// Phase counts cycles, not radians, and only its fraction matters. The triangle starts at its
// peak: p = 0 gives 1, p = 0.5 gives -1.
double Osc(Wave w, double phase) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::SINE: return std::sin(2 * std::numbers::pi * p);
    case Wave::TRIANGLE: return 4 * std::abs(p - 0.5) - 1;
    // Soft square and saw: a few harmonics only, so nothing sounds harsh.
    case Wave::SQUARE: {
      double s = 0;
      for (int k = 1; k <= 7; k += 2) s += std::sin(2 * std::numbers::pi * k * p) / k;
      return s * 0.9;
    }
    case Wave::SAW: {
      double s = 0;
      for (int k = 1; k <= 6; ++k) s += std::sin(2 * std::numbers::pi * k * p) / k;
      return s * 0.6;
    }
  }
  return 0;
}

// Reaches 1 at the end of the attack and about 0.37 one decay later. A zero attack skips the
// division.
double Envelope(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

void PutLE(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f);
}

}  // namespace

// A zero state would stay zero through the xorshift steps, so seed 0 becomes 1.
Synth::Synth(double seconds, uint32_t seed, bool loop)
    : buf_(size_t(seconds * kRate), 0.0f), state_(seed ? seed : 1u), loop_(loop) {}

bool Synth::At(size_t first, size_t i, size_t& out) const {
  if (buf_.empty()) return false;
  if (loop_) {
    // With 100 samples, first = 90 and i = 15 land on index 5.
    out = (first + i) % buf_.size();
    return true;
  }
  out = first + i;
  return out < buf_.size();
}

// The state carries on from one noise voice to the next, so reordering them changes the output.
uint32_t Synth::NextRandom() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

void Synth::Add(const Tone& t) {
  size_t first = size_t(t.start * kRate);
  size_t count = size_t(t.length * kRate);
  double phase = 0;
  double ratio = t.f1 / t.f0;
  size_t at = 0;
  for (size_t i = 0; i < count && At(first, i, at); ++i) {
    double time = double(i) / kRate;
    double u = time / t.length;
    // Halfway through a glide from 440 to 880 Hz this gives about 622 Hz. f0 must not be zero.
    double freq = t.f0 * std::pow(ratio, u);
    if (t.vibrato_hz > 0) freq *= 1 + t.vibrato_depth * std::sin(2 * std::numbers::pi * t.vibrato_hz * time);
    // Summed step by step, so the wave stays continuous while the frequency moves.
    phase += freq / kRate;
    // The last 5 ms of every voice ramp to zero so voices never end on a step.
    double tail = std::min(1.0, (t.length - time) / 0.005);
    buf_[at] += float(t.amp * Envelope(time, t.attack, t.decay) * tail * Osc(t.wave, phase));
  }
}

void Synth::Bell(double start, double freq, double amp, double decay) {
  // After six decays the envelope is down to about 0.25 %, so the cut is hardly heard.
  Add(Tone{start, decay * 6, freq, freq, amp, 0.002, decay});
  Add(Tone{start, decay * 4, freq * 2.76, freq * 2.76, amp * 0.35, 0.001, decay * 0.45});
  Add(Tone{start, decay * 3, freq * 5.4, freq * 5.4, amp * 0.15, 0.001, decay * 0.25});
  Add(Tone{start, decay * 5, freq * 2.0, freq * 2.0, amp * 0.25, 0.002, decay * 0.7});
}

void Synth::Add(const Noise& n) {
  size_t first = size_t(n.start * kRate);
  size_t count = size_t(n.length * kRate);
  double lp = 0, hp_in = 0, hp = 0;
  double a_lp = 1 - std::exp(-2 * std::numbers::pi * n.lowpass_hz / kRate);
  double a_hp = std::exp(-2 * std::numbers::pi * n.highpass_hz / kRate);
  size_t at = 0;
  for (size_t i = 0; i < count && At(first, i, at); ++i) {
    // Maps the 32-bit range onto -1 to 1.
    double white = double(NextRandom()) / 4294967295.0 * 2 - 1;
    lp += a_lp * (white - lp);
    // The high-pass works on the change in the low-passed signal, so hp_in must still hold the
    // previous value here.
    hp = a_hp * (hp + lp - hp_in);
    hp_in = lp;
    double time = double(i) / kRate;
    double tail = std::min(1.0, (n.length - time) / 0.005);
    buf_[at] += float(n.amp * Envelope(time, n.attack, n.decay) * tail * hp);
  }
}

void Synth::Finish(double peak_dbfs, double fade_in, double fade_out) {
  if (buf_.empty()) return;
  double mean = 0;
  for (float s : buf_) mean += s;
  mean /= double(buf_.size());
  size_t in = size_t(fade_in * kRate), out = size_t(fade_out * kRate);
  for (size_t i = 0; i < buf_.size(); ++i) {
    double g = 1;
    if (i < in) g = double(i) / double(in);
    size_t from_end = buf_.size() - 1 - i;
    if (from_end < out) g = std::min(g, double(from_end) / double(out));
    // The mean goes before the gain, so faded ends reach exactly zero. Fade lengths of 0 leave the
    // gain at 1 without dividing.
    buf_[i] = float((buf_[i] - mean) * g);
  }
  float peak = 0;
  for (float s : buf_) peak = std::max(peak, std::abs(s));
  // Silence has no peak to scale to, and dividing by it would fail.
  if (peak <= 0) return;
  // Measured after the fades; -1 dBFS gives a peak of about 0.891.
  float scale = float(std::pow(10.0, peak_dbfs / 20.0) / peak);
  for (float& s : buf_) s *= scale;
}

bool Synth::WriteWav(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  uint32_t data_bytes = uint32_t(buf_.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36.
  PutLE(f, 36 + data_bytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  PutLE(f, 16, 4);
  PutLE(f, 1, 2);  // PCM
  PutLE(f, 1, 2);  // mono
  PutLE(f, kRate, 4);
  PutLE(f, kRate * 2, 4);
  PutLE(f, 2, 2);
  PutLE(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  PutLE(f, data_bytes, 4);
  for (float s : buf_) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    // Negative samples keep their two's complement bits: -1 is written as ff ff.
    PutLE(f, uint32_t(int16_t(v)) & 0xffffu, 2);
  }
  bool ok = std::ferror(f) == 0;
  // Closing flushes buffered bytes and can fail too, so its result counts.
  return std::fclose(f) == 0 && ok;
}

}  // namespace soundgen
