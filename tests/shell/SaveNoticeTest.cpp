#include "shell/SaveNotice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/ExtraWords.h"
#include "data/ProfileKeys.h"
#include "engine/Node.h"
#include "engine/SqlitePrefStore.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "support/FullDiskVfs.h"
#include "support/OverlayBoot.h"

namespace {

engine::Node* Root(const std::string& name) {
  for (const auto& root : engine::World::Current()->roots())
    if (root->name() == name) return root.get();
  return nullptr;
}
engine::Node* Strip() { return Root("SaveNoticeStrip"); }

// The strip follows the store's writes frame by frame: up while they fail (and its words follow
// the reason), down with the first that works.
TEST(SaveNoticeTest, TheWriteStripFollowsTheWrites) {
  support::OverlayBoot s;
  ASSERT_TRUE(s.Home());
  s.Step(2);
  EXPECT_EQ(Strip(), nullptr);
  const char* steps[] = {"database or disk is full", "database or disk is full", "disk I/O error", "", ""};
  for (const char* error : steps) {
    SCOPED_TRACE(error);
    SaveNotice::FollowWrites(error);
    s.Step(1);
    engine::Node* strip = Strip();
    if (*error == 0) {
      EXPECT_EQ(strip, nullptr);
      EXPECT_EQ(SaveNotice::WriteStrip(), nullptr);
      EXPECT_EQ(engine::Canvas::TopBand(), 0) << "the screens get the top back";
      continue;
    }
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(engine::Canvas::TopBand(), 0) << "the screens make room for the strip";
    auto* text = strip->Find("back/Text")->GetComponent<engine::Text>();
    EXPECT_NE(text->text.find(SaveNotice::Reason(error)), std::string::npos) << text->text;
    EXPECT_NE(text->text.find("Free some space"), std::string::npos) << text->text;
    // One strip, however many frames the writes fail.
    int strips = 0;
    for (const auto& root : engine::World::Current()->roots()) strips += root->name() == "SaveNoticeStrip";
    EXPECT_EQ(strips, 1);
  }
}

// A store on a disk with no room left: its writes fail as they would in play.
class FollowedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("delvora-notice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(s_.Home());
  }
  void TearDown() override {
    FullDiskVfs::SetFree(-1);
    std::filesystem::remove_all(dir_);
  }
  std::shared_ptr<engine::SqlitePrefStore> Store(const std::string& file = "prefs.db") {
    return std::make_shared<engine::SqlitePrefStore>(dir_ / file, std::chrono::milliseconds(1000), FullDiskVfs::kName);
  }

  support::OverlayBoot s_;
  std::filesystem::path dir_;
};

TEST_F(FollowedStoreTest, AWritableStoresFailedWritePutsUpTheStripUntilOneWorks) {
  FullDiskVfs::SetFree(-1);
  auto store = Store();
  ASSERT_TRUE(store->ok());
  SaveNotice::FollowStore(s_.h().world(), store);
  s_.Step(1);
  EXPECT_EQ(Strip(), nullptr);
  FullDiskVfs::SetFree(0);
  ASSERT_FALSE(store->SetString(ProfileKeys::coin.key, std::string(1 << 20, 'x')));
  s_.Step(1);
  ASSERT_NE(Strip(), nullptr);
  EXPECT_NE(SaveNotice::WriteStrip(), nullptr);
  FullDiskVfs::SetFree(-1);
  ASSERT_TRUE(store->SetString(ProfileKeys::coin.key, "1200"));
  s_.Step(1);
  EXPECT_EQ(Strip(), nullptr);
}

// A store that never opened writable has the opening's strip already; its writes add none.
TEST_F(FollowedStoreTest, AStoreThatCannotBeWrittenAddsNoWriteStrip) {
  FullDiskVfs::SetFree(0);
  auto store = Store();
  ASSERT_FALSE(store->ok());
  SaveNotice::FollowStore(s_.h().world(), store);
  store->SetString(ProfileKeys::coin.key, "1200");
  s_.Step(2);
  EXPECT_EQ(SaveNotice::WriteStrip(), nullptr);
  EXPECT_EQ(Strip(), nullptr);
}

// The opening's notice: nothing when the save is as it was left, the card over a writable
// store, the strip over one that cannot be written.
TEST_F(FollowedStoreTest, TheOpeningsNoticeIsACardOrTheStripByTheStore) {
  struct Case {
    const char* name;
    int64_t free;
    std::string notice;
    const char* shown;
  };
  const Case cases[] = {
      {"as left", -1, "", nullptr},
      {"restored", -1, "the save was restored", "SaveNoticeCard"},
      {"unwritable", 0, "progress will not be saved", "SaveNoticeStrip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FullDiskVfs::SetFree(c.free);
    SaveFile::Opened opened;
    opened.store = Store(std::string(c.name) + ".db");
    ASSERT_EQ(opened.store->ok(), c.free != 0);
    opened.notice = c.notice;
    opened.says = {{SAVE_RESTORED, {"1", "1101", "prefs-s1.db"}}};
    SaveNotice::ShowOpened(opened);
    s_.Step(1);
    for (const char* name : {"SaveNoticeCard", "SaveNoticeStrip"}) {
      engine::Node* shown = Root(name);
      EXPECT_EQ(shown != nullptr, c.shown && std::string(c.shown) == name) << name;
      if (shown) engine::Node::Destroy(shown);
    }
    s_.Step(1);
  }
}

}  // namespace
