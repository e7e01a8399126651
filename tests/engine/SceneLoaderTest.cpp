/*
 * Runs an asynchronous scene load frame by frame and checks what the world holds while the load is
 * held, once it activates, after it fails, and when the world is destroyed during it. The
 * fixture's world has one persistent root and one ordinary root, so their survival shows what a
 * scene change removed. Part of a load runs in the background, so tests alternate frame steps with
 * bounded waits on the loader. Resource roots and templates are static state: SetUp replaces and
 * clears them, and TearDown restores the roots.
 */
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "support/Harness.h"
#include "support/Probes.h"

using engine::Log;
using engine::Resources;
using engine::SceneLoader;
using support::ProbeLog;

namespace {

using namespace std::chrono_literals;

// Taking op by value keeps the loader alive inside the coroutine while it waits. seen and ready
// are raw pointers, so the caller's variables must outlive the routine.
engine::Routine AwaitReady(std::shared_ptr<SceneLoader> op, std::vector<float>* seen, bool* ready) {
  auto loaded = [op, seen] {
    seen->push_back(op->progress());
    return op->progress() >= 0.9f;
  };
  co_await engine::Until(loaded);
  *ready = true;
}

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_roots_ = Resources::Roots();
    Resources::SetRoots({std::string(DELVORA_TEST_FIXTURES) + "/templates"});
    Resources::ClearTemplates();
    support::RegisterProbes();
    ProbeLog().clear();
    Log::ClearCaptured();
    keeper_ = h_.world().CreateRoot("Keeper");
    keeper_->DontDestroyOnLoad();
    old_ = h_.world().CreateRoot("Old");
    old_->AddComponent<support::Probe>()->tag = "old";
  }
  void TearDown() override {
    Resources::ClearTemplates();
    Resources::SetRoots(saved_roots_);
  }

  // Steps frames until the background part is done; bounded, and blocking on the loader
  // rather than sleeping.
  void StepUntilLoaded(const SceneLoader& op, const bool* stop = nullptr) {
    for (int i = 0; i < 1000; ++i) {
      // A held load never becomes done by itself, so a test that holds one passes its own flag to
      // end the loop. Running out of rounds returns silently, and callers must assert the state
      // they need.
      if (stop ? *stop : op.isDone()) return;
      h_.Step();
      op.WaitForBackground(20ms);
    }
  }

  support::Harness h_;
  std::vector<std::filesystem::path> saved_roots_;
  engine::Node* keeper_ = nullptr;
  engine::Node* old_ = nullptr;
};

TEST_F(SceneLoaderTest, HeldSceneWaitsAtNinetyPercentThenReplacesTheSceneKeepingPersistentRoots) {
  auto op = SceneLoader::LoadSceneAsync("scenes/sample");
  // Set before the first step, as a frame that finds the load ready would otherwise activate the
  // scene.
  op->allowSceneActivation = false;
  std::vector<float> seen;
  bool ready = false;
  engine::StartRoutine(keeper_, AwaitReady(op, &seen, &ready));
  StepUntilLoaded(*op, &ready);
  ASSERT_TRUE(ready) << op->error();
  ASSERT_FALSE(seen.empty());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GE(seen[i], 0.f);
    EXPECT_LE(seen[i], 0.9f);
    if (i > 0) {
      EXPECT_GE(seen[i], seen[i - 1]);
    }
  }

  // Held: nothing changes however long we wait.
  h_.Step(30);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(h_.world().Find("SampleScene"), nullptr);
  EXPECT_EQ(h_.world().Find("Old"), old_);

  op->allowSceneActivation = true;
  // The background part is already finished, so a single frame is enough to swap the scenes.
  h_.Step();
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed()) << op->error();
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  ASSERT_NE(op->scene(), nullptr);
  EXPECT_EQ(h_.world().Find("SampleScene"), op->scene());
  EXPECT_NE(h_.world().Find("SampleScene/Chest/Left/item"), nullptr);
  EXPECT_EQ(h_.world().Find("Old"), nullptr);
  EXPECT_EQ(h_.world().Find("Keeper"), keeper_);
  const auto& log = ProbeLog();
  // Gives the index of the first matching entry, or the log's size when there is none; a result
  // below the size means the event happened.
  auto at = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
  EXPECT_LT(at("OnDestroy:old"), static_cast<long>(log.size()));
  EXPECT_LT(at("Awake:marker"), static_cast<long>(log.size()));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Awake:marker"), 1);
}

TEST_F(SceneLoaderTest, AllowedSceneActivatesInTheFrameItIsReady) {
  auto op = SceneLoader::LoadSceneAsync("scenes/sample");
  ASSERT_TRUE(op->WaitForBackground(10s));
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());  // activation belongs to the main thread's frame
  h_.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(h_.world().Find("SampleScene"), nullptr);
}

TEST_F(SceneLoaderTest, BrokenScenesFailWithTheFileAndLeaveTheOldSceneAlone) {
  Resources::AddTemplate("scenes/loop", R"({"children": [{"template": "Prefabs/Loop"}]})");
  Resources::AddTemplate("Prefabs/Loop", R"({"children": [{"template": "Prefabs/Loop"}]})");
  struct Case {
    const char* scene;
    const char* expected;
  };
  const Case cases[] = {
      {"scenes/none", "scenes/none.json"},
      {"scenes/broken", "Prefabs/Missing.json"},
      {"Broken/Syntax", "Broken/Syntax.json: malformed JSON"},
      {"scenes/loop", "template cycle: scenes/loop -> Prefabs/Loop -> Prefabs/Loop"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that an error logged by an earlier one cannot satisfy the check.
    Log::ClearCaptured();
    auto op = SceneLoader::LoadSceneAsync(c.scene);
    StepUntilLoaded(*op);
    ASSERT_TRUE(op->isDone()) << c.scene;
    EXPECT_TRUE(op->failed()) << c.scene;
    EXPECT_NE(op->error().find(c.expected), std::string::npos) << op->error();
    EXPECT_TRUE(Log::HasCaptured(c.expected, Log::Level::ERROR)) << c.scene;
    // A failed load is done without reaching 1, so progress alone does not tell that a load has
    // ended.
    EXPECT_LT(op->progress(), 1.f);
    EXPECT_EQ(op->scene(), nullptr);
    EXPECT_EQ(h_.world().Find("Old"), old_);
  }
}

TEST(SceneLoaderLifetimeTest, WorldGoingAwayMidLoadIsSafe) {
  const auto saved = Resources::Roots();
  Resources::SetRoots({std::string(DELVORA_TEST_FIXTURES) + "/templates"});
  support::RegisterProbes();
  std::weak_ptr<SceneLoader> weak;
  {
    support::Harness h;
    // The returned shared_ptr is dropped at once, leaving the test with a weak reference only. The
    // inner scope then destroys the harness, and its world with it, while the load may still be
    // running.
    weak = SceneLoader::LoadSceneAsync("scenes/sample");
    EXPECT_FALSE(weak.expired());  // the world's hook keeps an unheld load going
  }
  EXPECT_TRUE(weak.expired());
  Resources::ClearTemplates();
  Resources::SetRoots(saved);
}

}  // namespace
