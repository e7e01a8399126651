#include "shell/SaveNotice.h"

#include <gtest/gtest.h>

#include "data/ExtraWords.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "support/OverlayBoot.h"

namespace {

engine::Node* Strip() {
  for (const auto& root : engine::World::Current()->roots())
    if (root->name() == "SaveNoticeStrip") return root.get();
  return nullptr;
}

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
      continue;
    }
    ASSERT_NE(strip, nullptr);
    auto* text = strip->Find("back/Text")->GetComponent<engine::Text>();
    EXPECT_NE(text->text.find(SaveNotice::Reason(error)), std::string::npos) << text->text;
    EXPECT_NE(text->text.find("Free some space"), std::string::npos) << text->text;
    // One strip, however many frames the writes fail.
    int strips = 0;
    for (const auto& root : engine::World::Current()->roots()) strips += root->name() == "SaveNoticeStrip";
    EXPECT_EQ(strips, 1);
  }
}

}  // namespace
