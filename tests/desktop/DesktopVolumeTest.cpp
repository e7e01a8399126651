/*
 * Drives the volume keys in a booted game, then the keeping of both volumes in a window placement
 * file. The levels live in the AudioSystem singleton, which outlives a test, so both fixtures
 * reset it before and after. Key tests send SDL events, step frames and read the levels and the
 * toast; file tests load a placement and hand it to DesktopVolume::Restore.
 */
#include "desktop/DesktopVolume.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/DesktopShell.h"
#include "desktop/WindowPlacement.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "support/HomeBoot.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioSystem;
using engine::WindowPlacement;

void ResetVolumes() {
  AudioSystem::Get().SetMusicVolume(AudioSystem::kDefaultMusicVolume);
  AudioSystem::Get().SetEffectsVolume(1.f);
}

// The real game with the volume keys on it; keys arrive as SDL events, as from a window.
class DesktopVolumeTest : public ::testing::Test {
 protected:
  DesktopVolumeTest() : volume(boot.h().world()) {}
  void SetUp() override {
    ResetVolumes();
    ASSERT_TRUE(boot.BootToHome());
  }
  void TearDown() override { ResetVolumes(); }
  void Press(int sym) {
    // Down and up get a frame each, so repeated calls arrive as separate presses, not one held
    // key.
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = sym;
      engine::Input::HandleSdlEvent(e);
      boot.h().Step();
    }
  }
  // The one toast on screen.
  std::string ToastText() {
    std::string text = "<none>";
    int toasts = 0;
    for (const auto& root : boot.h().world().roots()) {
      if (root->name() != "HostToast") continue;
      ++toasts;
      if (engine::Node* label = root->Find("back/Text")) text = label->GetComponent<engine::Text>()->text;
    }
    // None or several come back as a count, such as "2 toasts", which matches no expected text: a
    // new toast must replace the old one.
    return toasts == 1 ? text : std::to_string(toasts) + " toasts";
  }

  // Declared before volume, which is built on its world: boot is constructed first and destroyed
  // last.
  support::HomeBoot boot;
  DesktopVolume volume;
};

TEST_F(DesktopVolumeTest, KeysStepEachVolumeApartAndSayWhereItIs) {
  AudioSystem& a = AudioSystem::Get();
  Press(SDLK_LEFTBRACKET);
  EXPECT_FLOAT_EQ(a.musicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(a.effectsVolume(), 1.f);
  EXPECT_EQ(ToastText(), "Music 50%");
  Press(SDLK_MINUS);
  EXPECT_FLOAT_EQ(a.effectsVolume(), 0.9f);
  EXPECT_FLOAT_EQ(a.musicVolume(), 0.5f);
  Press(SDLK_KP_MINUS);
  EXPECT_FLOAT_EQ(a.effectsVolume(), 0.8f);
  // More presses than the way down from 0.5 needs, so the level must stop at 0 and leave no
  // rounding residue.
  for (int i = 0; i < 12; ++i) Press(SDLK_LEFTBRACKET);
  EXPECT_FLOAT_EQ(a.musicVolume(), 0.f) << "silence, exactly";
  EXPECT_EQ(ToastText(), "Music 0%");
  for (int i = 0; i < 14; ++i) Press(SDLK_RIGHTBRACKET);
  EXPECT_FLOAT_EQ(a.musicVolume(), 1.f);
  // Effects stand at 0.8: these presses give 0.9, then 1.0, and the third must be held at 1.0.
  Press(SDLK_EQUALS);
  Press(SDLK_KP_PLUS);
  Press(SDLK_KP_PLUS);
  EXPECT_FLOAT_EQ(a.effectsVolume(), 1.f);
  EXPECT_EQ(ToastText(), "Effects 100%");
}

class VolumeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVolumes();
    dir_ = fs::temp_directory_path() / ("delvora-volume-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // The inner folder does not exist yet, so saving has to create it.
    file_ = dir_ / "delvora" / "window.json";
  }
  void TearDown() override {
    ResetVolumes();
    fs::remove_all(dir_);
  }
  fs::path dir_, file_;
};

// Closing the window keeps the volumes beside its placement; the next start puts them back.
TEST_F(VolumeFileTest, VolumesAreKeptWithTheWindowAndRestored) {
  engine::App::Config c;
  DesktopShell::Options shell;
  shell.placement_file = file_;
  {
    // The inner scope destroys the App before the file is read.
    engine::App app(c, std::make_shared<DesktopShell>(shell));
    ASSERT_TRUE(app.Init());
    AudioSystem::Get().SetMusicVolume(0.3f);
    AudioSystem::Get().SetEffectsVolume(0.7f);
    app.RunFrames(1);
  }
  // Without this the levels set above would still be in place, and the checks after Restore would
  // pass even if it did nothing.
  ResetVolumes();
  const auto saved = WindowPlacement::Load(file_);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved->music_volume && saved->effects_volume);
  DesktopVolume::Restore(*saved);
  EXPECT_FLOAT_EQ(AudioSystem::Get().musicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(AudioSystem::Get().effectsVolume(), 0.7f);
  std::ifstream in(file_);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"music_volume\": 0.3"), std::string::npos) << text;
}

TEST_F(VolumeFileTest, AbsentOrImplausibleVolumesKeepTheDefaults) {
  engine::Log::SetConsole(false);
  fs::create_directories(file_.parent_path());
  // Absent, out of range on either side, and of the wrong type.
  for (const char* extra : {"", R"(, "music_volume": 1.5, "effects_volume": -0.1)", R"(, "music_volume": "loud")"}) {
    SCOPED_TRACE(extra);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before Load.
    std::ofstream(file_) << R"({"width": 540, "height": 960)" << extra << "}";
    const auto p = WindowPlacement::Load(file_);
    ASSERT_TRUE(p) << "the placement itself still holds";
    EXPECT_FALSE(p->music_volume);
    EXPECT_FALSE(p->effects_volume);
    DesktopVolume::Restore(*p);
    EXPECT_FLOAT_EQ(AudioSystem::Get().musicVolume(), AudioSystem::kDefaultMusicVolume);
    EXPECT_FLOAT_EQ(AudioSystem::Get().effectsVolume(), 1.f);
  }
  engine::Log::SetConsole(true);
}

}  // namespace
