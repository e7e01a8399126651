/*
 * Exercises the shared AudioSystem on its two backends. The null one records plays and ends clips
 * by stepped frames, which makes the timing tests exact; the mixer one is compared with
 * SDL_mixer's own channel state. The fixture writes short silent WAV files into a folder of its
 * own and makes that the only resource root, so names such as audio/gold resolve there. Tests
 * begin with Open for five players, and teardown closes the system and puts volumes and roots
 * back, since that state would otherwise reach the next test.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "support/Harness.h"

namespace fs = std::filesystem;
using engine::AudioSystem;
using engine::Log;

namespace {

// A silent 16-bit mono PCM WAV of the given length.
void WriteWav(const fs::path& file, float seconds, int rate = 22050) {
  // The length is cut to whole samples: 0.5 s at 22050 Hz gives 11025 samples, or 22050 bytes of
  // data.
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  const uint32_t data = samples * 2;
  std::ofstream out(file, std::ios::binary);
  // The integers go out in the machine's own byte order, which matches WAV's little-endian fields
  // on a little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of
  // the data header, then the samples.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  std::string zeros(data, '\0');
  out.write(zeros.data(), data);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("delvora-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "audio");
    WriteWav(dir_ / "audio/gold.wav", 0.5f);
    WriteWav(dir_ / "audio/long.wav", 3.0f);
    fs::create_directories(dir_ / "music");
    WriteWav(dir_ / "music/home.wav", 1.0f);
    WriteWav(dir_ / "music/dig.wav", 1.0f);
    // Read before SetRoots replaces them, so that teardown can put them back.
    saved_roots_ = engine::Resources::Roots();
    engine::Resources::SetRoots({dir_});
    Log::ClearCaptured();
  }
  // The volumes are reset by hand because Close keeps them. The error_code overload stops a failed
  // delete from throwing out of teardown.
  void TearDown() override {
    AudioSystem::Get().Close();
    AudioSystem::Get().SetMusicVolume(AudioSystem::kDefaultMusicVolume);
    AudioSystem::Get().SetEffectsVolume(1.f);
    engine::Resources::SetRoots(saved_roots_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  support::Harness h_;
  fs::path dir_;
  std::vector<fs::path> saved_roots_;
};

TEST_F(AudioTest, NullBackendRecordsPlaysAndTimesClipsInFrames) {
  AudioSystem& a = AudioSystem::Get();
  // False means that no real device was opened, not that the system is unusable: the calls below
  // work on the null backend.
  EXPECT_FALSE(a.Open(5, /*headless=*/true));
  EXPECT_STREQ(a.backendName(), "null");
  EXPECT_FLOAT_EQ(a.ClipLength("audio/gold"), 0.5f);

  ASSERT_TRUE(a.Play(0, "audio/gold"));
  EXPECT_TRUE(a.IsPlaying(0));
  EXPECT_FALSE(a.IsPlaying(1));
  // The clip lasts 30 frames; 29 and 31 lie on either side, so the test does not depend on what
  // happens at the exact end.
  h_.Step(29);  // 0.483 s
  EXPECT_TRUE(a.IsPlaying(0));
  h_.Step(2);  // 0.517 s
  EXPECT_FALSE(a.IsPlaying(0));

  ASSERT_TRUE(a.Play(1, "audio/long", /*loop=*/true));
  // 600 frames are 10 s, well past the clip's 3 s, so only the loop can keep it playing.
  h_.Step(600);
  EXPECT_TRUE(a.IsPlaying(1));
  a.Stop(1);
  EXPECT_FALSE(a.IsPlaying(1));

  ASSERT_EQ(a.Played().size(), 2u);
  EXPECT_EQ(a.Played()[0].clip, "audio/gold");
  EXPECT_EQ(a.Played()[1].player, 1);
  EXPECT_TRUE(a.Played()[1].loop);
}

TEST_F(AudioTest, ALongRunKeepsOnlyTheLatestPlays) {
  AudioSystem& a = AudioSystem::Get();
  a.Open(5, /*headless=*/true);
  const size_t plays = AudioSystem::kPlayedKept * 20 + 3;
  for (size_t i = 0; i < plays; ++i) ASSERT_TRUE(a.Play(static_cast<int>(i % 5), i % 2 ? "audio/gold" : "audio/long"));
  EXPECT_EQ(a.Played().size(), AudioSystem::kPlayedKept);
  // Oldest first, ending with the last play.
  EXPECT_EQ(a.Played().back().player, static_cast<int>((plays - 1) % 5));
  // Play i went to player i % 5, and the oldest one kept has the index plays - kPlayedKept.
  EXPECT_EQ(a.Played().front().player, static_cast<int>((plays - AudioSystem::kPlayedKept) % 5));
}

TEST_F(AudioTest, EachPlayerKeepsItsChannelAndABusyOneIsReplaced) {
  AudioSystem& a = AudioSystem::Get();
  a.Open(5, true);
  for (int p = 0; p < 5; ++p) ASSERT_TRUE(a.Play(p, p % 2 ? "audio/long" : "audio/gold"));
  ASSERT_TRUE(a.Play(2, "audio/long"));  // was gold: halted and replaced
  EXPECT_EQ(a.ClipOf(2), "audio/long");
  std::vector<int> channels;
  for (const auto& r : a.Played()) channels.push_back(r.channel);
  // A player's channel has the player's own number, and the second play on player 2 takes channel
  // 2 again instead of a free one.
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 4, 2}));
  h_.Step(60);  // past gold's end, inside long's
  EXPECT_FALSE(a.IsPlaying(0));
  EXPECT_TRUE(a.IsPlaying(2));
  ASSERT_TRUE(a.Play(3, "audio/gold"));  // long replaced by the shorter clip
  // 31 frames are 0.517 s, past gold's end but far inside long's 3 s: the new clip's length must
  // have replaced the old one.
  h_.Step(31);
  EXPECT_FALSE(a.IsPlaying(3));
}

TEST_F(AudioTest, BadPlayersAndMissingClipsAreRefused) {
  AudioSystem& a = AudioSystem::Get();
  a.Open(5, true);
  // Valid players are 0 to 4, so -1 and 5 are the nearest numbers outside the range.
  for (int bad : {-1, 5, 99}) {
    EXPECT_FALSE(a.Play(bad, "audio/gold")) << bad;
    EXPECT_FALSE(a.IsPlaying(bad));
    a.Stop(bad);
  }
  EXPECT_FALSE(a.Play(0, "audio/nothing"));
  EXPECT_FALSE(a.Play(1, "audio/nothing"));
  EXPECT_EQ(Log::CountErrors(), 6 + 1);  // three bad players twice (play, stop), the clip once
  EXPECT_TRUE(a.Played().empty());
}

TEST_F(AudioTest, PauseHoldsEveryoneAndMuteIsRecorded) {
  AudioSystem& a = AudioSystem::Get();
  a.Open(5, true);
  a.Play(0, "audio/gold");
  h_.Step(15);
  a.PauseAll();
  h_.Step(120);
  EXPECT_TRUE(a.IsPlaying(0));
  a.ResumeAll();
  // 15 + 14 = 29 frames heard, the 120 paused ones not counted; two more pass the clip's 30.
  h_.Step(14);
  EXPECT_TRUE(a.IsPlaying(0));
  h_.Step(2);
  EXPECT_FALSE(a.IsPlaying(0));

  // The mute state is stored with a play when it starts, so unmuting later leaves the earlier
  // entry as it was.
  a.SetMuted(true);
  a.Play(4, "audio/gold");
  a.SetMuted(false);
  a.Play(4, "audio/gold");
  ASSERT_EQ(a.Played().size(), 3u);
  EXPECT_TRUE(a.Played()[1].muted);
  EXPECT_FALSE(a.Played()[2].muted);
}

// The music loops on a channel of its own: no player is touched, a track asked for again keeps
// playing, and its volume and the effects' are set apart and outlive the device.
TEST_F(AudioTest, MusicHasItsOwnChannelAndVolumesOutliveTheDevice) {
  AudioSystem& a = AudioSystem::Get();
  a.Open(5, /*headless=*/true);
  EXPECT_EQ(a.musicChannel(), 5);
  ASSERT_TRUE(a.PlayMusic("music/home"));
  EXPECT_EQ(a.musicClip(), "music/home");
  EXPECT_TRUE(a.PlayMusic("music/home"));
  EXPECT_TRUE(a.Played().empty()) << "the players' record is the effects'";
  for (int i = 0; i < a.playerCount(); ++i) EXPECT_FALSE(a.IsPlaying(i));
  ASSERT_TRUE(a.PlayMusic("music/dig"));
  EXPECT_EQ(a.musicClip(), "music/dig");
  EXPECT_FALSE(a.PlayMusic("music/none"));
  EXPECT_EQ(a.musicClip(), "music/dig") << "a missing track leaves the music as it was";
  a.StopMusic();
  EXPECT_EQ(a.musicClip(), "");

  EXPECT_FLOAT_EQ(a.musicVolume(), AudioSystem::kDefaultMusicVolume);
  EXPECT_FLOAT_EQ(a.effectsVolume(), 1.f);
  // Effects get 1 - given, that is 0.7, 2 and -6, so both volumes are pushed past both ends of 0
  // to 1, and in opposite directions, which would show one overwriting the other.
  const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1.f, 0.f}, {7.f, 1.f}};
  for (auto [given, kept] : cases) {
    a.SetMusicVolume(given);
    a.SetEffectsVolume(1 - given);
    EXPECT_FLOAT_EQ(a.musicVolume(), kept);
    EXPECT_FLOAT_EQ(a.effectsVolume(), std::clamp(1 - given, 0.f, 1.f));
  }
  a.SetMusicVolume(0.3f);
  a.PlayMusic("music/home");
  a.Close();
  EXPECT_EQ(a.musicClip(), "");
  a.Open(5, /*headless=*/true);
  EXPECT_FLOAT_EQ(a.musicVolume(), 0.3f);
}

TEST_F(AudioTest, MixerBackendReservesThePlayersChannels) {
  AudioSystem& a = AudioSystem::Get();
  if (!a.Open(5, /*headless=*/false)) GTEST_SKIP() << "no audio device, not even the dummy driver";
  EXPECT_STREQ(a.backendName(), "sdl2_mixer");
  EXPECT_GE(Mix_AllocateChannels(-1), 5);
  ASSERT_TRUE(a.Play(3, "audio/long"));
  EXPECT_TRUE(a.IsPlaying(3));
  EXPECT_NE(Mix_Playing(3), 0);
  // Anything asking for "a free channel" never lands on a player's channel.
  Mix_Chunk* extra = Mix_LoadWAV((dir_ / "audio/long.wav").c_str());
  ASSERT_NE(extra, nullptr);
  // Channel -1 asks for the first free unreserved one. Players hold 0 to 4 and the music 5, so 6
  // is the lowest it may get.
  const int free_channel = Mix_PlayChannel(-1, extra, 0);
  EXPECT_GE(free_channel, 6) << "nor on the music's";
  Mix_HaltChannel(free_channel);
  Mix_FreeChunk(extra);

  ASSERT_TRUE(a.Play(3, "audio/gold"));
  EXPECT_EQ(a.ClipOf(3), "audio/gold");
  EXPECT_TRUE(a.IsPlaying(3));
  a.PauseAll();
  EXPECT_EQ(Mix_Paused(3), 1);
  a.ResumeAll();
  EXPECT_EQ(Mix_Paused(3), 0);
  a.Stop(3);
  EXPECT_FALSE(a.IsPlaying(3));
  EXPECT_EQ(Mix_Playing(3), 0);

  // The music channel is reserved too, and each side has its own volume.
  a.SetMusicVolume(0.5f);
  a.SetEffectsVolume(0.25f);
  ASSERT_TRUE(a.PlayMusic("music/home"));
  EXPECT_NE(Mix_Playing(a.musicChannel()), 0);
  // A volume of -1 reads the setting without changing it. With MIX_MAX_VOLUME at 128 the music
  // stands at 64 and the player's channel at 32.
  EXPECT_EQ(Mix_Volume(a.musicChannel(), -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(3, -1), MIX_MAX_VOLUME / 4);
  a.SetMuted(true);
  EXPECT_EQ(Mix_Volume(a.musicChannel(), -1), 0);
  a.SetMuted(false);
  a.Close();
  EXPECT_STREQ(a.backendName(), "null");
}

}  // namespace
