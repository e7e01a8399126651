/*
 * Runs the sound and vibration component in a small test world against a host that records plugin
 * calls. The fixture resets the player data, installs the host and creates the five child nodes
 * before it adds the component, so all of them are there when it starts. The tests then read the
 * audio system's log to see which player took which clip. Player data, host and log are global, so
 * each test starts by clearing them.
 */
#include "services/MediaManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "framework/PanelBase.h"
#include "services/AndroidHost.h"
#include "support/Harness.h"

namespace {

struct ShakeRecorder : Pebblekit::HostObject {
  std::vector<std::string> calls;
  std::vector<int> shakes;
  void Call(const std::string& method, const Pebblekit::HostArgs& args) override {
    calls.push_back(method);
    // The argument must be exactly an int32_t; any_cast throws on another type and at throws on an
    // empty list, so a malformed call fails the test.
    if (method == "Shake") shakes.push_back(std::any_cast<int32_t>(args.at(0)));
  }
};

struct ToolsHost : AndroidHost {
  std::shared_ptr<ShakeRecorder> tools = std::make_shared<ShakeRecorder>();
  std::shared_ptr<Pebblekit::HostObject> CurrentActivity() override { return nullptr; }
  // Hands out the same recorder for whatever class is asked for, so the tests see each plugin call
  // in one list.
  std::shared_ptr<Pebblekit::HostObject> NewPluginObject(const std::string&) override { return tools; }
  void StartChooser(const std::string&, const std::string&) override {}
  void OpenURL(const std::string&) override {}
  // Throws because sound and vibration have no business with analytics; reaching for it fails the
  // test.
  AnalyticsClient& Analytics() override { throw std::logic_error("no analytics"); }
  AttributionClient& Attribution() override { throw std::logic_error("no attribution"); }
};

class MediaManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerDataManager::ResetForTests();
    PlayerDataManager::isAudio = true;
    PlayerDataManager::isVibrate = true;
    AndroidHost::Install(host);
    engine::Node* n = h.world().CreateRoot("MediaManager");
    for (int i = 1; i <= 5; ++i) n->CreateChild("audio" + std::to_string(i));
    media = n->AddComponent<MediaManager>();
    // One frame lets the component start; the log is cleared afterwards so it begins empty.
    h.Step();
    engine::AudioSystem::Get().ClearPlayed();
  }
  void TearDown() override {
    AndroidHost::Install(nullptr);
    PlayerDataManager::ResetForTests();
  }
  std::vector<int> Players() const {
    std::vector<int> out;
    for (const auto& r : engine::AudioSystem::Get().Played()) out.push_back(r.player);
    return out;
  }

  // Declared before h and so destroyed after it, which keeps the host alive while the world is
  // torn down.
  std::shared_ptr<ToolsHost> host = std::make_shared<ToolsHost>();
  support::Harness h;
  MediaManager* media = nullptr;
};

TEST_F(MediaManagerTest, LoadsEveryClipAndItsOwnToolsPlugin) {
  EXPECT_EQ(MediaManager::intance, media);
  EXPECT_EQ(media->audio_list.size(), 5u);
  for (const char* name : {"Ui1", "gold", "zuan02", "mouseOver", "over"}) EXPECT_TRUE(media->audio_dict.ContainsKey(name)) << name;
  EXPECT_EQ(*media->audio_dict.TryGet("gold"), "audio/gold");
  EXPECT_EQ(host->tools->calls, std::vector<std::string>{"OnInit"});
}

TEST_F(MediaManagerTest, SixSoundsRotateThroughTheFivePlayers) {
  for (int i = 0; i < 6; ++i) media->PlayAudio(i % 2 ? "gold" : "Ui1");
  // The sixth sound wraps round to player 0, leaving index at 1 for the next one.
  EXPECT_EQ(Players(), (std::vector<int>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(media->index, 1);
  EXPECT_EQ(engine::AudioSystem::Get().Played().back().clip, "audio/gold");
}

TEST_F(MediaManagerTest, SoundOffOrUnknownNameLeavesThePlayersAlone) {
  media->PlayAudio("no_such_sound");
  EXPECT_EQ(media->index, 0);
  PlayerDataManager::isAudio = false;
  media->PlayAudio("gold");
  // A muted sound must not use up a turn, so the next audible one still goes to player 0.
  EXPECT_EQ(media->index, 0);
  EXPECT_TRUE(engine::AudioSystem::Get().Played().empty());
  PlayerDataManager::isAudio = true;
  media->PlayAudio("gold");
  EXPECT_EQ(Players(), std::vector<int>{0});
}

TEST_F(MediaManagerTest, VibrationOnlyWhenSwitchedOn) {
  media->OnVibrate(50);
  PlayerDataManager::isVibrate = false;
  media->OnVibrate(50);
  EXPECT_EQ(host->tools->shakes, std::vector<int>{50});
}

}  // namespace
