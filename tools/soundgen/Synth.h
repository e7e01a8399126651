#pragma once
// Tiny offline synthesiser: voices are mixed into a float buffer, then the buffer is
// faded at both ends, normalised and written as 16-bit mono PCM WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kRate = 44100;

enum class Wave { SINE, TRIANGLE, SQUARE, SAW };

// One tone: frequency glides exponentially from f0 to f1; amplitude rises over attack
// seconds and then decays exponentially with time constant decay seconds.
struct Tone {
  double start = 0;      // seconds
  double length = 0.2;   // seconds
  double f0 = 440, f1 = 440;
  double amp = 1;
  double attack = 0.004;
  double decay = 0.1;
  Wave wave = Wave::SINE;
  double vibrato_hz = 0, vibrato_depth = 0;  // depth as a frequency ratio
};

// Band of noise: a seeded white source through a one-pole low-pass and high-pass pair.
struct Noise {
  double start = 0, length = 0.1;
  double amp = 1, attack = 0.002, decay = 0.05;
  double lowpass_hz = 4000, highpass_hz = 100;
};

class Synth {
 public:
  // loop: voices that run past the end carry on from the start, so the buffer plays as a
  // seamless loop (finish it without fades).
  explicit Synth(double seconds, uint32_t seed, bool loop = false);
  void Add(const Tone& t);
  // A bell: the tone plus inharmonic partials that die faster.
  void Bell(double start, double freq, double amp, double decay);
  void Add(const Noise& n);
  // Fades the ends, removes DC and scales the peak to peak_dbfs.
  void Finish(double peak_dbfs = -1.0, double fade_in = 0.005, double fade_out = 0.02);
  bool WriteWav(const std::string& path) const;
  const std::vector<float>& samples() const { return buf_; }

 private:
  uint32_t NextRandom();
  // The buffer index of a voice's sample, or none past the end of a one-shot.
  bool At(size_t first, size_t i, size_t& out) const;
  std::vector<float> buf_;
  uint32_t state_;
  bool loop_;
};

}  // namespace soundgen
