/*
 * Runs SDKManager inside a small game tree against a fake Android host that records what it is
 * told. Requests go out as method names on the fake activity, and answers come back as messages
 * posted to the SDKManager node, which take effect on the next step. The tests then compare the
 * recorded calls, the handler counters, the analytics events and the loading overlay. The
 * installed host, the profile data and the profile wiring are global, so the fixture sets them up
 * before each test and clears them after it.
 */
#include "services/SDKManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "data/ProfileAnalytics.h"
#include "data/ProfileEvents.h"
#include "engine/render/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "game/LoadingScene.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "services/AndroidHost.h"
#include "services/LoadingAd.h"
#include "support/Harness.h"

namespace {

// Setting fail_on to a method name makes that call throw before it is recorded, so a refused call
// leaves no trace in calls or args. An empty fail_on, the default, refuses no named method.
struct FakeActivity : Pebblekit::HostObject {
  std::vector<std::string> calls;
  std::vector<std::string> args;
  std::string fail_on;
  void Call(const std::string& method, const Pebblekit::HostArgs& a) override {
    if (method == fail_on) throw std::runtime_error("activity refused " + method);
    calls.push_back(method);
    // Only the first argument is kept, and it must hold a std::string or the cast throws. A call
    // without arguments records an empty string, so args[i] still belongs to calls[i].
    args.push_back(a.empty() ? "" : std::any_cast<std::string>(a[0]));
  }
};

struct FakeAnalytics : AnalyticsClient {
  std::vector<std::string> events;
  std::vector<int> levels;
  std::string key, channel;
  void Start(const std::string& k, const std::string& c) override { key = k, channel = c; }
  void Event(const std::string& name) override { events.push_back(name); }
  void SetLevel(int level) override { levels.push_back(level); }
};

struct FakeAttribution : AttributionClient {
  std::string dev_key, app_id, node;
  void Setup(const std::string& k, const std::string& a) override { dev_key = k, app_id = a; }
  // The key passed here is dropped; the node name is what the start-up test compares.
  void Init(const std::string& k, const std::string& n) override { node = n; }
};

struct FakeHost : AndroidHost {
  // Every CurrentActivity call hands out this same object, so calls pile up over a whole test and
  // a fail_on set midway applies to the next request.
  std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
  FakeAnalytics analytics;
  FakeAttribution attribution;
  std::shared_ptr<Pebblekit::HostObject> CurrentActivity() override { return activity; }
  std::shared_ptr<Pebblekit::HostObject> NewPluginObject(const std::string&) override { return nullptr; }
  void StartChooser(const std::string&, const std::string&) override {}
  void OpenURL(const std::string&) override {}
  AnalyticsClient& Analytics() override { return analytics; }
  AttributionClient& Attribution() override { return attribution; }
};

class SDKManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::RegisterBuiltins();
    PlayerDataManager::ResetForTests();
    // As the start-up wires them: the profile's news reach the controller and the bridge.
    ProfileEvents::Wire(&GameManager::ProfileListener());
    ProfileAnalytics::Wire(&SDKManager::EventSender());
    Pebblekit::LoadingScene::isInit = true;
    host = std::make_shared<FakeHost>();
    // Installed before the tree goes active, because the SDK start-up calls reach analytics and
    // attribution through the host.
    AndroidHost::Install(host);
    engine::Node* root = h.world().CreateRoot("GameManager");
    // The root stays inactive until the tree is complete, so nothing runs while nodes that other
    // components rely on are still missing.
    root->SetActive(false);
    root->CreateChild("Main Camera")->AddComponent<engine::Camera>();
    engine::Node* ui = root->CreateChild("UIManager");
    ui->AddComponent<Pebblekit::UICenter>();
    loading = ui->CreateChild("loading");
    // The overlay starts hidden; from here on its activeSelf tells whether a video request is
    // waiting.
    loading->SetActive(false);
    loading->CreateChild("panel")->CreateChild("count")->AddComponent<engine::Text>();
    loading->AddComponent<LoadingAd>();
    root->CreateChild("SDKManager")->AddComponent<SDKManager>();
    gm = root->AddComponent<GameManager>();
    root->SetActive(true);
    // This first frame already reaches the host with one LoadPage call, so later tests clear the
    // lists or compare against the last entry or a count taken before.
    h.Step();
    sdk = SDKManager::instance;
    // Start-up messages must not satisfy a later HasCaptured check.
    engine::Log::ClearCaptured();
  }
  // Runs while the world in h is still alive, since h is destroyed only with the fixture object.
  void TearDown() override {
    ProfileEvents::Wire(nullptr);
    ProfileAnalytics::Wire(nullptr);
    AndroidHost::Install(nullptr);
    PlayerDataManager::ResetForTests();
    Pebblekit::LoadingScene::ResetForTests();
  }
  void Ask(const std::string& scene, int dollar_scene = 0) {
    sdk->ShowVideoAd(scene, [this] { ++success; }, [this] { ++failed; }, dollar_scene);
  }
  // Host callbacks arrive as messages, delivered on the next frame.
  void Answer(std::initializer_list<const char*> methods) {
    // All messages are queued before the single step, so a finish and the close after it are
    // handled in the same frame.
    for (const char* m : methods) h.world().messages().Post(SDKManager::kNodeName, m);
    h.Step();
  }

  support::Harness h;
  std::shared_ptr<FakeHost> host;
  engine::Node* loading = nullptr;
  GameManager* gm = nullptr;
  SDKManager* sdk = nullptr;
  int success = 0, failed = 0;
};

TEST_F(SDKManagerTest, StartsAttributionThenAnalyticsAndSurvivesSceneLoads) {
  ASSERT_NE(sdk, nullptr);
  EXPECT_TRUE(sdk->node()->persistent());
  EXPECT_EQ(host->attribution.node, "SDKManager");
  EXPECT_EQ(host->attribution.app_id, "com.qx.delvora");
  EXPECT_EQ(host->analytics.channel, "google");
  EXPECT_FALSE(host->analytics.key.empty());
  // The game controller asked for an interstitial preload on its first frame.
  EXPECT_EQ(host->activity->calls, std::vector<std::string>{"LoadPage"});
}

TEST_F(SDKManagerTest, AnswersDecideWhichHandlerRunsOnce) {
  // The first answer settles the request and later ones change nothing: a finish followed by a
  // close gives success 1, failed 0 and one event. The lists stay valid because cases is
  // initialized in place; holding the cases in a std::vector could leave them dangling.
  struct Case {
    std::initializer_list<const char*> answers;
    int success, failed;
    size_t events;
  };
  const Case cases[] = {
      {{"RewardVideoFinish", "RewardVideoClose"}, 1, 0, 1},
      {{"RewardVideoClose"}, 0, 1, 0},
      {{"RewardVideoClose", "RewardVideoClose"}, 0, 1, 0},
      {{"RewardVideoFailed"}, 0, 1, 0},
      {{"RewardVideoFailed", "RewardVideoFinish"}, 0, 1, 0},
      {{"RewardVideoFinish", "RewardVideoFinish"}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.answers.begin());
    success = failed = 0;
    host->analytics.events.clear();
    Ask("spin");
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(host->activity->calls.back(), "CreateRewardVideo");
    EXPECT_EQ(host->activity->args.back(), "spin");
    EXPECT_EQ(success + failed, 0);  // nothing answers inside the request
    Answer(c.answers);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(host->analytics.events.size(), c.events);
    EXPECT_FALSE(loading->activeSelf());
  }
}

// The dollar scene number matters only for "dollar", where 0, 1 and 2 choose between three events.
// "elsewhere" with 2 sends nothing, as the scene itself has no event.
TEST_F(SDKManagerTest, FinishedVideoSendsTheEventOfItsScene) {
  struct Case {
    const char* scene;
    int dollar_scene;
    const char* event;
  };
  const Case cases[] = {{"gold*2", 0, "gold2"},    {"unlock", 0, "unlock"},         {"spin", 0, "spin"},
                        {"dollar", 0, "dollar"},   {"dollar", 1, "dollar_comment"}, {"dollar", 2, "dollar_share"},
                        {"gold*3", 0, "gold3"},    {"auto", 0, "auto"},             {"character", 0, "character"},
                        {"gold*4", 0, "gold4"},    {"ad_levelup", 0, "ad_levelup"}, {"elsewhere", 2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    host->analytics.events.clear();
    Ask(c.scene, c.dollar_scene);
    Answer({"RewardVideoFinish"});
    // A null event means none is expected; it must not reach the std::string constructor.
    if (c.event)
      EXPECT_EQ(host->analytics.events, std::vector<std::string>{c.event});
    else
      EXPECT_TRUE(host->analytics.events.empty());
    // A finished video clears the request, unlike a failed one, which keeps its scene.
    EXPECT_FALSE(sdk->current_scene.has_value());
    EXPECT_EQ(sdk->current_dollar_scene, 0);
  }
}

// The way a cash amount came travels with its request: a handler that asks for the next cash
// video at once does not change the event of the one that finished.
TEST_F(SDKManagerTest, ACashVideosEventIsTheOneItsRequestCarried) {
  // The first request carries 2 and its handler starts another with 1. Reading the number only
  // after running the handler would send dollar_comment instead of dollar_share.
  sdk->ShowVideoAd("dollar", [this] { sdk->ShowVideoAd("dollar", nullptr, nullptr, 1); }, nullptr, 2);
  Answer({"RewardVideoFinish"});
  EXPECT_EQ(host->analytics.events, std::vector<std::string>{"dollar_share"});
  EXPECT_EQ(sdk->current_dollar_scene, 1) << "the next request keeps its own";
}

// A handler may ask for the next video at once (a retry after a failure, a second offer after
// a reward). The answer that ran it does not wipe that request, nor hide its overlay, and the
// close that follows a finished video does not fail it.
TEST_F(SDKManagerTest, AHandlerMayAskForTheNextVideo) {
  struct Case {
    std::initializer_list<const char*> first_answers;
    const char* first_event;
  };
  const Case cases[] = {{{"RewardVideoFinish", "RewardVideoClose"}, "spin"},
                        {{"RewardVideoFailed"}, nullptr},
                        {{"RewardVideoClose"}, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.first_answers.begin());
    success = failed = 0;
    host->analytics.events.clear();
    // Passed as both handlers, so whichever way the first video ends, a "gold*2" request follows
    // from inside the answer.
    auto next = [this] { Ask("gold*2"); };
    sdk->ShowVideoAd("spin", next, next);
    Answer(c.first_answers);
    // In the first case the close arrives when "gold*2" is already pending, and counting it
    // against that request would make failed 1.
    EXPECT_EQ(success + failed, 0);
    EXPECT_EQ(sdk->current_scene, "gold*2");
    EXPECT_TRUE(loading->activeSelf()) << "the next request's overlay stays";
    EXPECT_EQ(host->analytics.events, c.first_event ? std::vector<std::string>{c.first_event} : std::vector<std::string>{});
    Answer({"RewardVideoFinish", "RewardVideoClose"});
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(loading->activeSelf());
  }
}

TEST_F(SDKManagerTest, FailureKeepsTheSceneAndANewRequestReplacesTheOld) {
  int first = 0;
  // Both handlers of the replaced request share one counter, so a call to either would show.
  sdk->ShowVideoAd("gold*2", [&first] { ++first; }, [&first] { ++first; });
  Ask("unlock");
  Answer({"RewardVideoFailed"});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(sdk->current_scene, "unlock");
}

TEST_F(SDKManagerTest, UnansweredRequestTimesOutAfterEightAndAHalfSecondsOfGameTime) {
  Ask("gold*4");
  h.StepSeconds(4.f);
  // A page over the game stops game time, and the countdown with it.
  Answer({"PageOpen"});
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
  // With the time scale at 0 these 30 seconds add nothing, so the counter still shows 8 - 4 = 4.
  h.StepSeconds(30.f);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(loading->GetComponent<LoadingAd>()->second, 4);
  Answer({"PageClose"});
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
  // 4 + 4.3 = 8.3 seconds of running time is just under the 8.5 limit; the next 0.3 brings it to
  // 8.6 and over.
  h.StepSeconds(4.3f);
  EXPECT_EQ(failed, 0);
  h.StepSeconds(0.3f);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(loading->activeSelf());
  // Too late: nothing is granted and no event goes out.
  Answer({"RewardVideoFinish", "RewardVideoClose"});
  EXPECT_EQ(success, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(host->analytics.events.empty());
}

TEST_F(SDKManagerTest, EachShowRestartsTheCountdown) {
  Ask("spin");
  h.StepSeconds(3.f);
  EXPECT_EQ(loading->GetComponent<LoadingAd>()->second, 5);
  Answer({"RewardVideoClose"});
  Ask("spin");
  EXPECT_EQ(loading->GetComponent<LoadingAd>()->second, 8);
}

TEST_F(SDKManagerTest, HostCallFailuresAreLoggedAndTheGameGoesOn) {
  struct Case {
    const char* method;
    const char* message;
  };
  for (Case c : {Case{"CreateRewardVideo", "video ad error"}, Case{"CreatePage", "show page ad error"},
                 Case{"LoadPage", "load page ad error"}, Case{"CreateBanner", "show banner error"},
                 Case{"DestroyAndDetachBanner", "close banner error"}}) {
    SCOPED_TRACE(c.method);
    host->activity->fail_on = c.method;
    engine::Log::ClearCaptured();
    // Both flags suppress repeated host calls, so each round sets them such that the method under
    // test is really called: a banner must count as shown before it can be closed.
    sdk->isLoadPage = false;
    sdk->isBanner = std::string(c.method) == "DestroyAndDetachBanner";
    if (std::string(c.method) == "CreateRewardVideo") {
      Ask("spin");
      // A refused call fails the request inside ShowVideoAd itself, without waiting for a message.
      EXPECT_EQ(failed, 1);
      EXPECT_FALSE(loading->activeSelf());
    } else if (std::string(c.method) == "CreatePage") {
      // ShowPage skips at random, so ask until it tries. It must return true even when the host
      // refuses the call, or this loop would never end.
      while (!sdk->ShowPage("store")) {
      }
    } else if (std::string(c.method) == "LoadPage") {
      sdk->LoadPage();
    } else if (std::string(c.method) == "CreateBanner") {
      sdk->ShowBanner();
    } else {
      sdk->CloseBanner();
      EXPECT_TRUE(sdk->isBanner);  // stays set when the removal failed
    }
    EXPECT_TRUE(engine::Log::HasCaptured(c.message, engine::Log::Level::ERROR));
  }
}

TEST_F(SDKManagerTest, ShowPageOffersAboutHalfTheTime) {
  int offered = 0;
  for (int i = 0; i < 1000; ++i) {
    const size_t before = host->activity->calls.size();
    // An offer clears the flag and a skip leaves it set, so it is set again each round to start
    // from the same state.
    sdk->isLoadPage = true;
    const bool shown = sdk->ShowPage("next");
    offered += shown;
    EXPECT_EQ(host->activity->calls.size(), before + (shown ? 1 : 0));
    EXPECT_EQ(sdk->isLoadPage, !shown);
  }
  // With even odds, 1000 rounds average 500 offers with a standard deviation of about 16, so 70
  // either way is over four deviations and a chance failure is rare.
  EXPECT_GT(offered, 430);
  EXPECT_LT(offered, 570);
  EXPECT_EQ(host->activity->args.back(), "next");
}

TEST_F(SDKManagerTest, PreloadAndBannerAskOnlyOnce) {
  host->activity->calls.clear();
  host->activity->args.clear();
  // Neither call reaches the host, because the preload at start-up has already set isLoadPage.
  sdk->LoadPage();
  sdk->LoadPage();
  sdk->ShowBanner();
  sdk->ShowBanner();
  sdk->CloseBanner();
  sdk->CloseBanner();
  EXPECT_EQ(host->activity->calls, (std::vector<std::string>{"CreateBanner", "DestroyAndDetachBanner"}));
  EXPECT_EQ(host->activity->args[0], "Fire_ba");
  EXPECT_FALSE(sdk->isBanner);
}

TEST_F(SDKManagerTest, LevelGoesToAnalytics) {
  PlayerDataManager::fish_line_length_level = 12;
  sdk->SetLevel();
  EXPECT_EQ(host->analytics.levels, std::vector<int>{12});
}

TEST_F(SDKManagerTest, PaidInstallOpensTheCashEvent) {
  struct Case {
    const char* json;
    bool opens;
  };
  // The opening case comes last because nothing resets isDollar between rounds. Text that does not
  // parse and JSON that is not an object count as not paid.
  for (Case c : {Case{R"({"af_status":"Organic"})", false}, Case{"not json", false}, Case{"[1,2]", false},
                 Case{R"({"af_status":"Non-organic","media_source":"x"})", true}}) {
    SCOPED_TRACE(c.json);
    h.world().messages().Post(SDKManager::kNodeName, "onConversionDataSuccess", c.json);
    h.Step();
    EXPECT_EQ(PlayerDataManager::isDollar, c.opens);
  }
  EXPECT_TRUE(gm->isDollarCor);
  EXPECT_EQ(host->analytics.events, std::vector<std::string>{"open_dallor_1"});
}

}  // namespace
