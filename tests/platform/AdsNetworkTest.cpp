#include "platform/AdsNetwork.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Text.h"
#include "engine/Time.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopHost.h"
#include "services/LoadingAd.h"
#include "services/SDKManager.h"
#include "game/GameManager.h"
#include "support/GameBoot.h"

namespace {

using Mode = AdsNetwork::Mode;

// Counters are used instead of flags so that a callback fired twice shows up as 2.
struct Outcome {
  int success = 0, failed = 0;
};

// A rewarded video asked for on the booted game, as a screen would.
Outcome& Ask(Outcome& o, const std::string& scene = "spin") {
  // Both callbacks keep a reference to o and run on a later frame, so the caller's Outcome has to
  // live until the answer has arrived.
  SDKManager::instance->ShowVideoAd(scene, [&o] { ++o.success; }, [&o] { ++o.failed; });
  return o;
}

// A file that does not exist gives an empty list, which suits the modes that are expected to log
// nothing.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(AdsNetworkTest, ModesParseAndNameThemselves) {
  for (const char* name : {"interactive", "fill", "no-fill", "silent"}) {
    auto m = AdsNetwork::ParseMode(name);
    ASSERT_TRUE(m.has_value()) << name;
    EXPECT_STREQ(AdsNetwork::ModeName(*m), name);
  }
  EXPECT_FALSE(AdsNetwork::ParseMode("nofill").has_value());
  AdsNetwork net(Mode::FILL);
  // A known call without its arguments is refused with the same exception as an unknown one.
  EXPECT_THROW(net.Call("CreateRewardVideo", {}), std::invalid_argument);
  EXPECT_THROW(net.Call("Explode", {}), std::invalid_argument);
}

TEST(AdsNetworkTest, AutomaticModesAnswerThroughTheQueue) {
  struct Case {
    Mode mode;
    int success, failed;
  };
  for (Case c : {Case{Mode::FILL, 1, 0}, Case{Mode::NO_FILL, 0, 1}, Case{Mode::SILENT, 0, 0}}) {
    SCOPED_TRACE(AdsNetwork::ModeName(c.mode));
    support::GameBoot boot(c.mode);
    ASSERT_TRUE(boot.Boot());
    Outcome o;
    Ask(o, "gold*2");
    EXPECT_EQ(o.success + o.failed, 0);  // never inside the request
    boot.h().Step();
    EXPECT_EQ(o.success, c.success);
    EXPECT_EQ(o.failed, c.failed);
    const auto lines = Lines(boot.dataDir() / "analytics.jsonl");
    EXPECT_EQ(lines.size(), static_cast<size_t>(c.success));
    // The scene was asked for as "gold*2"; the event name is written without the asterisk.
    if (c.success) EXPECT_NE(lines[0].find(R"("event":"gold2")"), std::string::npos) << lines[0];
  }
}

TEST(AdsNetworkTest, SilentNetworkIsFailedByTheOverlayAndPausedTimeHoldsTheCountdown) {
  support::GameBoot boot(Mode::SILENT);
  ASSERT_TRUE(boot.Boot());
  Outcome o;
  Ask(o);
  boot.h().StepSeconds(2.f);
  engine::Time::SetTimeScale(0);  // the game paused (an interstitial, focus loss)
  boot.h().StepSeconds(60.f);
  EXPECT_EQ(o.failed, 0);
  engine::Time::SetTimeScale(1);
  // Together with the 2 s before the pause this makes 8.3 s of running time, still short of the
  // limit, and the next 0.3 s passes it. Had the 60 paused seconds counted, the request would have
  // failed long before.
  boot.h().StepSeconds(6.3f);
  EXPECT_EQ(o.failed, 0);
  boot.h().StepSeconds(0.3f);
  EXPECT_EQ(o.failed, 1);
  EXPECT_FALSE(GameManager::instance->lad->node()->activeSelf());
}

TEST(AdsNetworkTest, InteractiveVideoPausesTheGameAndRewardsOnlyAWatchedVideo) {
  for (bool watch : {true, false}) {
    SCOPED_TRACE(watch);
    support::GameBoot boot(Mode::INTERACTIVE);
    ASSERT_TRUE(boot.Boot());
    Outcome o;
    Ask(o, "unlock");
    AdsOverlay* overlay = AdsOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
    // The video counts as watched only after its full length, so one run goes just past
    // kVideoSeconds and the other leaves after 2 s.
    boot.h().StepSeconds(watch ? AdsNetwork::kVideoSeconds + 0.1f : 2.f);
    EXPECT_EQ(overlay->watched, watch);
    // The waiting overlay stood still in paused game time.
    EXPECT_EQ(GameManager::instance->lad->second, LoadingAd::kSeconds);
    overlay->Close();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    // Closing restores the time scale at once but does not call back. The result comes with the
    // next frame.
    EXPECT_EQ(o.success + o.failed, 0);
    boot.h().Step();
    EXPECT_EQ(o.success, watch ? 1 : 0);
    EXPECT_EQ(o.failed, watch ? 0 : 1);
    EXPECT_EQ(AdsOverlay::Current(), nullptr);
    EXPECT_FALSE(GameManager::instance->lad->node()->activeSelf());
  }
}

// The placement names the ad for whoever reads the log; the player sees no debug line.
TEST(AdsNetworkTest, PlacementGoesToTheLogNotTheScreen) {
  support::GameBoot boot(Mode::INTERACTIVE);
  ASSERT_TRUE(boot.Boot());
  engine::Log::ClearCaptured();
  Outcome o;
  Ask(o, "character");
  ASSERT_NE(AdsOverlay::Current(), nullptr);
  boot.h().Step();
  std::vector<engine::Text*> texts;
  // The walk calls itself, which a plain lambda cannot do by name, hence std::function. It visits
  // inactive nodes too but collects only texts that are showing.
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* t = n->GetComponent<engine::Text>(); t && n->activeInHierarchy()) texts.push_back(t);
    for (int i = 0; i < n->ChildCount(); ++i) walk(n->GetChild(i));
  };
  walk(AdsOverlay::Current()->node());
  // Without this the loop below could pass simply because no text was found.
  EXPECT_GE(texts.size(), 2u) << "the title and the countdown";
  for (engine::Text* t : texts) EXPECT_EQ(t->text.find("character"), std::string::npos) << t->text;
  EXPECT_TRUE(engine::Log::HasCaptured("placement \"character\"", engine::Log::Level::INFO));
  AdsOverlay::Current()->Close();
}

TEST(AdsNetworkTest, PagesPauseGameTimeWhileOpen) {
  struct Case {
    Mode mode;
    bool opens;
  };
  for (Case c : {Case{Mode::INTERACTIVE, true}, Case{Mode::FILL, true}, Case{Mode::NO_FILL, false}}) {
    SCOPED_TRACE(AdsNetwork::ModeName(c.mode));
    support::GameBoot boot(c.mode);
    ASSERT_TRUE(boot.Boot());
    // ShowPage can decline a call, so it is repeated until it returns true. The test relies on
    // that happening after some number of tries.
    while (!SDKManager::instance->ShowPage("store")) {
    }
    boot.h().Step();
    if (c.mode == Mode::INTERACTIVE) {
      EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
      ASSERT_NE(AdsOverlay::Current(), nullptr);
      AdsOverlay::Current()->Close();
      boot.h().Step();
    }
    // Reached in every mode: after the overlay is closed in the interactive one, and straight
    // after the request in the others, where no pause may be left behind.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(boot.host().ads().calls().back(), "CreatePage");
  }
}

TEST(AdsNetworkTest, BannerStripOnlyWhenTheNetworkFills) {
  for (Mode m : {Mode::INTERACTIVE, Mode::FILL, Mode::NO_FILL, Mode::SILENT}) {
    SCOPED_TRACE(AdsNetwork::ModeName(m));
    support::GameBoot boot(m);
    ASSERT_TRUE(boot.Boot());
    SDKManager::instance->ShowBanner();
    // The network's own flag and the strip in the scene must agree, so both are compared with the
    // same expectation.
    const bool fills = m == Mode::INTERACTIVE || m == Mode::FILL;
    EXPECT_EQ(boot.host().ads().bannerShown(), fills);
    EXPECT_EQ(boot.h().world().FindNodeByName("HostBanner") != nullptr, fills);
    SDKManager::instance->CloseBanner();
    boot.h().Step();
    EXPECT_FALSE(boot.host().ads().bannerShown());
    EXPECT_EQ(boot.h().world().FindNodeByName("HostBanner"), nullptr);
  }
}

TEST(AdsNetworkTest, ShareGoesToTheClipboardWithAToastAndAddressesAreNotOpenedHeadless) {
  support::GameBoot boot(Mode::FILL);
  ASSERT_TRUE(boot.Boot());
  CallAndroidBase::ShareText("Dig with me: https://example.test/delvora");
  EXPECT_EQ(boot.host().lastShared(), "Dig with me: https://example.test/delvora");
  EXPECT_NE(boot.h().world().FindNodeByName("HostToast"), nullptr);
  // The toast is there right after sharing and must have removed itself once 2.2 s have passed.
  boot.h().StepSeconds(2.2f);
  EXPECT_EQ(boot.h().world().FindNodeByName("HostToast"), nullptr);
  CallAndroidBase::OpenURL("https://example.test/privacy");
  EXPECT_EQ(boot.host().lastUrl(), "https://example.test/privacy");
}

}  // namespace
