// Writes every sound effect of the game as <effects dir>/<name>.wav and the music loops as
// <music dir>/<name>.wav. Each recipe is a few layered voices; the same seed always gives the
// same bytes.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

using soundgen::Noise;
using soundgen::Synth;
using soundgen::Tone;
using soundgen::Wave;

namespace {

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Button press: a soft rising pop.
void Ui1(Synth& s) {
  s.Add(Tone{0, 0.09, 620, 1180, 1.0, 0.002, 0.03, Wave::SINE});
  s.Add(Tone{0, 0.05, 1240, 2360, 0.25, 0.001, 0.015, Wave::TRIANGLE});
  s.Add(Noise{0, 0.012, 0.15, 0.0005, 0.004, 6000, 1500});
}

// Coins credited: two bright chimes.
void Gold(Synth& s) {
  s.Bell(0.0, Note(88), 0.8, 0.08);
  s.Bell(0.07, Note(95), 0.9, 0.11);
  s.Add(Noise{0, 0.05, 0.08, 0.001, 0.02, 12000, 5000});
}

// Rare pickup: a quick sparkling run upwards.
void Gold1(Synth& s) {
  const int notes[] = {84, 88, 91, 96, 100};
  for (int i = 0; i < 5; ++i) s.Bell(0.05 * i, Note(notes[i]), 0.55 + 0.08 * i, 0.09);
}

// Tile breaks: a crunchy noise burst over a low thump.
void Crush02(Synth& s) {
  s.Add(Tone{0, 0.2, 140, 55, 0.9, 0.002, 0.06, Wave::SINE});
  s.Add(Noise{0, 0.22, 0.9, 0.002, 0.06, 2600, 200});
  s.Add(Noise{0.03, 0.14, 0.45, 0.001, 0.03, 5000, 1200});
  s.Add(Noise{0.08, 0.1, 0.3, 0.001, 0.02, 3500, 800});
}

// Item pickup and wheel ticks: a short wooden blip.
void MouseOver(Synth& s) {
  s.Add(Tone{0, 0.06, 1400, 1250, 1.0, 0.001, 0.018, Wave::TRIANGLE});
  s.Add(Tone{0, 0.04, 2800, 2500, 0.2, 0.001, 0.01, Wave::SINE});
}

// Garbage: a soft, comic two-step downwards.
void False(Synth& s) {
  s.Add(Tone{0, 0.14, Note(67), Note(65), 0.8, 0.005, 0.1, Wave::SQUARE});
  s.Add(Tone{0.13, 0.22, Note(62), Note(58), 0.8, 0.005, 0.14, Wave::SQUARE});
}

// Golden rush: a shimmering sweep into a bell chord.
void GoldFish(Synth& s) {
  s.Add(Tone{0, 0.35, 600, 2400, 0.35, 0.02, 0.3, Wave::SINE, 9, 0.01});
  s.Bell(0.18, Note(84), 0.6, 0.16);
  s.Bell(0.18, Note(88), 0.5, 0.16);
  s.Bell(0.18, Note(91), 0.5, 0.16);
  for (int i = 0; i < 6; ++i) s.Bell(0.26 + 0.055 * i, Note(96 + (i % 3) * 4), 0.25, 0.05);
}

// Drilling: a buzzy motor with grit.
void Zuan02(Synth& s) {
  s.Add(Tone{0, 0.34, 105, 125, 0.7, 0.02, 0.5, Wave::SAW, 28, 0.06});
  s.Add(Tone{0, 0.34, 210, 250, 0.3, 0.02, 0.5, Wave::SQUARE, 28, 0.06});
  s.Add(Noise{0, 0.34, 0.35, 0.01, 0.4, 3000, 600});
}

// Return to the surface: a rising warble with sparkles.
void Teleport(Synth& s) {
  s.Add(Tone{0, 0.7, 260, 1500, 0.7, 0.03, 0.6, Wave::TRIANGLE, 14, 0.03});
  s.Add(Tone{0.05, 0.65, 390, 2250, 0.3, 0.03, 0.5, Wave::SINE, 14, 0.03});
  for (int i = 0; i < 4; ++i) s.Bell(0.3 + 0.09 * i, Note(91 + 3 * i), 0.25, 0.05);
}

// Revive: a bright power-up arpeggio.
void Supply(Synth& s) {
  const int notes[] = {60, 64, 67, 72, 76};
  for (int i = 0; i < 5; ++i)
    s.Add(Tone{0.07 * i, 0.22, Note(notes[i]), Note(notes[i]), 0.6, 0.004, 0.09, Wave::SQUARE});
  s.Add(Tone{0.35, 0.3, Note(84), Note(84), 0.4, 0.004, 0.14, Wave::TRIANGLE});
}

// Upgrade bought: a short fanfare ending on a chord.
void Levelup(Synth& s) {
  const int notes[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i)
    s.Add(Tone{0.09 * i, 0.16, Note(notes[i]), Note(notes[i]), 0.55, 0.004, 0.08, Wave::SQUARE});
  for (int n : {84, 88, 91}) s.Add(Tone{0.3, 0.55, Note(n), Note(n), 0.4, 0.006, 0.25, Wave::SQUARE});
  s.Bell(0.3, Note(96), 0.35, 0.15);
}

// Prize or new item: a cheerful bell jingle.
void GetNewFish(Synth& s) {
  const int notes[] = {79, 84, 88, 91};
  for (int i = 0; i < 4; ++i) s.Bell(0.09 * i, Note(notes[i]), 0.6, 0.1);
  s.Bell(0.4, Note(96), 0.7, 0.2);
  s.Bell(0.4, Note(88), 0.4, 0.2);
  s.Add(Tone{0.4, 0.5, Note(72), Note(72), 0.3, 0.01, 0.2, Wave::TRIANGLE});
}

// Wheel stops: one clear ding.
void Over(Synth& s) {
  s.Bell(0, Note(86), 1.0, 0.18);
  s.Add(Noise{0, 0.02, 0.2, 0.0005, 0.006, 8000, 2000});
}

// Results count: a short coin clink.
void Zhang(Synth& s) {
  s.Bell(0, Note(93), 0.8, 0.04);
  s.Bell(0.03, Note(98), 0.6, 0.04);
}

// Crane grabs a robot: servo whirr upwards and a latch.
void Robot(Synth& s) {
  s.Add(Tone{0, 0.32, 180, 420, 0.6, 0.02, 0.4, Wave::SAW, 40, 0.02});
  s.Add(Noise{0, 0.32, 0.15, 0.02, 0.3, 2500, 500});
  s.Add(Tone{0.32, 0.08, 900, 700, 0.6, 0.001, 0.02, Wave::TRIANGLE});
  s.Add(Noise{0.32, 0.05, 0.4, 0.0005, 0.012, 6000, 1200});
}

// Crane sets a robot down: servo whirr downwards and a soft clunk.
void Robot2(Synth& s) {
  s.Add(Tone{0, 0.3, 420, 170, 0.6, 0.02, 0.4, Wave::SAW, 40, 0.02});
  s.Add(Noise{0, 0.3, 0.15, 0.02, 0.3, 2500, 500});
  s.Add(Tone{0.3, 0.14, 160, 70, 0.9, 0.002, 0.05, Wave::SINE});
  s.Add(Noise{0.3, 0.08, 0.4, 0.001, 0.025, 1800, 150});
}

// Oil running low: a soft two-note warning, falling, like a dashboard chime.
void OilLow(Synth& s) {
  for (int i = 0; i < 2; ++i) {
    const double at = 0.22 * i, f = Note(i == 0 ? 76 : 71);
    s.Add(Tone{at, 0.34, f, f, 0.55, 0.012, 0.16, Wave::TRIANGLE});
    s.Add(Tone{at, 0.3, f * 2, f * 2, 0.12, 0.01, 0.08, Wave::SINE});
  }
}

struct Recipe {
  const char* name;
  double seconds;
  std::function<void(Synth&)> make;
};

struct Beat {
  double seconds;  // one beat
  double operator()(double beats) const { return beats * seconds; }
};

// Home: a light, sunny tune over C, Am, F, G; 4 bars of 4 beats at 120 a minute.
constexpr double kHomeBeats = 16, kHomeBpm = 120;
void HomeMusic(Synth& s) {
  const Beat b{60.0 / kHomeBpm};
  const int roots[4] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    const double at = b(4.0 * bar);
    const double root = Note(roots[bar]);
    s.Add(Tone{at, b(1.8), root, root, 0.55, 0.01, 0.45, Wave::TRIANGLE});
    s.Add(Tone{at + b(2), b(1.8), root, root, 0.45, 0.01, 0.4, Wave::TRIANGLE});
    s.Add(Tone{at + b(3.5), b(0.5), root * 2, root * 2, 0.3, 0.01, 0.15, Wave::TRIANGLE});
    // Plucked chord tones on the eighths, up and back.
    const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      const double f = Note(chords[bar][order[e]] + 12);
      s.Bell(at + b(0.5 * e), f, e % 2 == 0 ? 0.16 : 0.11, 0.09);
    }
    // A soft shaker on the off-beats.
    for (int q = 0; q < 4; ++q) s.Add(Noise{at + b(q + 0.5), 0.05, 0.05, 0.002, 0.015, 9000, 4000});
  }
  // The tune: {beat, length in beats, note}; rests are gaps.
  const double tune[][3] = {{0, 1, 76},    {1, 1, 79},  {2, 1, 81},  {3, 1, 79},   {4, 1.5, 76}, {5.5, 0.5, 72},
                            {6, 2, 74},    {8, 1, 72},  {9, 1, 69},  {10, 1, 72},  {11, 1, 77},  {12, 1.5, 76},
                            {13.5, 0.5, 74}, {14, 1.5, 71}, {15.5, 0.5, 74}};
  for (const auto& n : tune) {
    const double f = Note(int(n[2]));
    s.Add(Tone{b(n[0]), b(n[1]) * 0.95, f, f, 0.3, 0.015, b(n[1]) * 0.7, Wave::SQUARE, 5, 0.004});
    s.Add(Tone{b(n[0]), b(n[1]) * 0.95, f, f, 0.18, 0.01, b(n[1]) * 0.6, Wave::SINE});
  }
}

// The dig: a driving loop in A minor over Am, Am, F, G; 4 bars of 4 beats at 128 a minute.
constexpr double kDigBeats = 16, kDigBpm = 128;
void DigMusic(Synth& s) {
  const Beat b{60.0 / kDigBpm};
  const int roots[4] = {45, 45, 41, 43};
  const int chords[4][3] = {{69, 72, 76}, {69, 72, 76}, {69, 72, 77}, {67, 71, 74}};
  for (int bar = 0; bar < 4; ++bar) {
    const double at = b(4.0 * bar);
    const double root = Note(roots[bar] - 12);
    for (int e = 0; e < 8; ++e) {
      const double f = e % 4 == 3 ? root * 2 : root;
      s.Add(Tone{at + b(0.5 * e), b(0.45), f, f, 0.5, 0.004, 0.12, Wave::SAW});
    }
    for (int q = 0; q < 4; ++q) {
      const double t = at + b(q);
      s.Add(Tone{t, 0.16, 130, 45, 0.8, 0.001, 0.07, Wave::SINE});  // kick
      s.Add(Noise{t + b(0.5), 0.06, 0.09, 0.001, 0.02, 11000, 6000});  // hat
      if (q % 2 == 1) s.Add(Noise{t, 0.14, 0.22, 0.001, 0.05, 4500, 900});  // snare
    }
    // Sixteenth arpeggio, quiet, for the shimmer of the dig.
    for (int x = 0; x < 16; ++x) {
      const double f = Note(chords[bar][x % 3]);
      s.Add(Tone{at + b(0.25 * x), b(0.22), f, f, 0.09, 0.002, 0.05, Wave::SQUARE});
    }
  }
  // A short call in the second and fourth bars.
  const double call[][3] = {{4, 0.5, 81}, {4.5, 0.5, 79}, {5, 1, 76}, {6, 0.5, 74}, {6.5, 1.5, 76},
                            {12, 0.5, 81}, {12.5, 0.5, 83}, {13, 1, 84}, {14, 0.5, 83}, {14.5, 1.5, 79}};
  for (const auto& n : call) {
    const double f = Note(int(n[2]));
    s.Add(Tone{b(n[0]), b(n[1]) * 0.9, f, f, 0.26, 0.006, b(n[1]) * 0.5, Wave::TRIANGLE, 6, 0.005});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundgen <effects dir> <music dir>\n");
    return 2;
  }
  const std::vector<Recipe> recipes = {
      {"Ui1", 0.12, Ui1},           {"gold", 0.6, Gold},         {"gold1", 0.75, Gold1},
      {"Crush02", 0.3, Crush02},    {"mouseOver", 0.08, MouseOver}, {"false", 0.42, False},
      {"gold_fish", 1.1, GoldFish}, {"zuan02", 0.36, Zuan02},    {"teleport", 0.9, Teleport},
      {"supply", 0.75, Supply},     {"levelup", 0.95, Levelup},  {"get_new_fish", 1.3, GetNewFish},
      {"over", 0.9, Over},          {"zhang", 0.22, Zhang},      {"robot", 0.42, Robot},
      {"robot2", 0.46, Robot2},     {"oil_low", 0.62, OilLow},
  };
  uint32_t seed = 0x5eed1234u;
  for (const Recipe& r : recipes) {
    Synth s(r.seconds, seed++);
    r.make(s);
    s.Finish();
    std::string path = std::string(argv[1]) + "/" + r.name + ".wav";
    if (!s.WriteWav(path)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const std::vector<Recipe> music = {
      {"home", kHomeBeats * 60 / kHomeBpm, HomeMusic},
      {"dig", kDigBeats * 60 / kDigBpm, DigMusic},
  };
  for (const Recipe& r : music) {
    Synth s(r.seconds, seed++, true);
    r.make(s);
    // Quieter than the effects, which it plays under; no fades, or the loop would dip.
    s.Finish(-4.0, 0, 0);
    std::string path = std::string(argv[2]) + "/" + r.name + ".wav";
    if (!s.WriteWav(path)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
