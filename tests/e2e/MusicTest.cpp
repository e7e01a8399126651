/*
 * Checks the choice of music track twice: first as a bare rule from panel name and sound switch to
 * track, then in the running game, where each change of screen or switch is given a frame or two
 * before the track is read.
 */
#include <gtest/gtest.h>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "framework/UICenter.h"
#include "services/MediaManager.h"
#include "support/DigScreens.h"

namespace {

using engine::AudioSystem;

TEST(MusicRulesTest, TheDigHasItsTrackEveryOtherScreenTheHomeOne) {
  struct Case {
    const char* panel;
    bool audio;
    const char* track;
  } cases[] = {{"GamePanel", true, "music/dig"},      {"StartPanel", true, "music/home"},
               {"LogoPanel", true, "music/home"},     {"CollectionPanel", true, "music/home"},
               {"", true, "music/home"},              {"GamePanel", false, ""},
               {"StartPanel", false, ""}};
  // Prints the panel and switch on a mismatch, because every row fails at this same line.
  for (const Case& c : cases) EXPECT_EQ(MediaManager::MusicFor(c.panel, c.audio), c.track) << c.panel << c.audio;
}

// The real scene through the audio layer's null backend: the track follows the screen on top and
// the sound switch, which silences the music with everything else.
TEST(MusicTest, TrackFollowsTheScreenAndTheSoundSwitch) {
  support::DigScreens s;
  ASSERT_TRUE(s.ToHome());
  PlayerDataManager::teach_process = 10;
  s.h().Step();
  AudioSystem& audio = AudioSystem::Get();
  EXPECT_EQ(audio.musicClip(), "music/home");
  ASSERT_NE(s.OpenGamePanel(), nullptr);
  s.h().Step();
  EXPECT_EQ(audio.musicClip(), "music/dig");
  PlayerDataManager::ChangeAudio();
  // ChangeAudio flips the switch, so this stops the test unless the sound was on before; otherwise
  // the second call below would turn it off.
  ASSERT_FALSE(PlayerDataManager::isAudio);
  s.h().Step();
  EXPECT_EQ(audio.musicClip(), "");
  PlayerDataManager::ChangeAudio();
  s.h().Step();
  // The in-game screen is still on top, so the dig track returns, not the home one.
  EXPECT_EQ(audio.musicClip(), "music/dig");
  Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::NONE);
  s.h().Step(2);
  EXPECT_EQ(audio.musicClip(), "music/home");
}

}  // namespace
