// Every sound the game plays is generated at build time; each must decode as 16-bit mono
// 44.1 kHz, be short, leave headroom, be normalised and start and end without a click.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Decoded {
  std::vector<int16_t> samples;
  int rate = 0;
  bool ok = false;
};

// name: an effect ("gold") or a path below the generated folder ("music/home").
Decoded Decode(const std::string& name) {
  Decoded d;
  const std::string folder = name.find('/') == std::string::npos ? "/audio/" : "/";
  std::string path = std::string(DELVORA_GENERATED_DIR) + folder + name + ".wav";
  SDL_AudioSpec format{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) return d;
  d.ok = format.format == AUDIO_S16LSB && format.channels == 1;
  d.rate = format.freq;
  d.samples.resize(len / 2);
  SDL_memcpy(d.samples.data(), buf, d.samples.size() * 2);
  SDL_FreeWAV(buf);
  return d;
}

const char* const kSounds[] = {"Ui1",    "gold",     "gold1",   "Crush02", "mouseOver",    "false",
                               "gold_fish", "zuan02", "teleport", "supply", "levelup", "get_new_fish",
                               "over",   "zhang",    "robot",   "robot2",  "oil_low"};

class SoundTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundTest, DecodesShortNormalisedAndClickFree) {
  Decoded d = Decode(GetParam());
  ASSERT_TRUE(d.ok) << GetParam() << ": " << SDL_GetError();
  ASSERT_EQ(d.rate, 44100);
  double seconds = double(d.samples.size()) / d.rate;
  EXPECT_GE(seconds, 0.03);
  EXPECT_LE(seconds, 2.0);

  int peak = 0;
  for (int16_t s : d.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_LT(peak, 32767) << "clipped";
  double peak_db = 20 * std::log10(peak / 32768.0);
  EXPECT_GT(peak_db, -2.0) << "not normalised";
  EXPECT_LT(peak_db, -0.5) << "no headroom";

  // The first and last few samples sit near zero: no step at either end.
  const int edge = 4;
  ASSERT_GT(int(d.samples.size()), 2 * edge);
  for (int i = 0; i < edge; ++i) {
    EXPECT_LT(std::abs(int(d.samples[i])), 1000) << "start " << i;
    EXPECT_LT(std::abs(int(d.samples[d.samples.size() - 1 - i])), 1000) << "end " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, SoundTest, ::testing::ValuesIn(kSounds));

TEST(SoundSetTest, SoundsDifferFromEachOther) {
  // A generator that wrote one recipe under every name would pass the per-sound checks.
  std::vector<std::vector<int16_t>> seen;
  for (const char* n : kSounds) {
    Decoded d = Decode(n);
    ASSERT_TRUE(d.ok) << n;
    for (const auto& other : seen) EXPECT_NE(other, d.samples) << n;
    seen.push_back(d.samples);
  }
}

// The music loops: a few bars each, quieter than the effects, and with no step where the end
// runs into the start again.
TEST(MusicLoopTest, LoopsAreShortAndSeamless) {
  for (const char* name : {"home", "dig"}) {
    SCOPED_TRACE(name);
    Decoded d = Decode(std::string("music/") + name);
    ASSERT_TRUE(d.ok) << SDL_GetError();
    const double seconds = double(d.samples.size()) / d.rate;
    EXPECT_GE(seconds, 4.0);
    EXPECT_LE(seconds, 12.0);
    int peak = 0, widest_step = 0;
    for (size_t i = 0; i < d.samples.size(); ++i) {
      peak = std::max(peak, std::abs(int(d.samples[i])));
      if (i > 0) widest_step = std::max(widest_step, std::abs(int(d.samples[i]) - int(d.samples[i - 1])));
    }
    EXPECT_LT(20 * std::log10(peak / 32768.0), -2.0) << "under the effects";
    EXPECT_GT(peak, 8000) << "not silent";
    const int seam = std::abs(int(d.samples.front()) - int(d.samples.back()));
    EXPECT_LE(seam, widest_step) << "a click at the loop point";
    EXPECT_LT(seam, 3000);
  }
}

}  // namespace
