#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "data/ExtraWords.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "shell/SaveNotice.h"
#include "support/OverlayBoot.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTour.h"

namespace {

// Latin letters a Chinese screen may show: names, which are the same in every language.
struct AllowedLatin {
  std::regex path;  // the texts it holds for (node path below the canvas)
  std::regex words;
  const char* why;
};

const std::vector<AllowedLatin>& Allowed() {
  static const std::vector<AllowedLatin> allowed = {
      {std::regex("HostHelp/.*|HostPause/.*"), std::regex(R"(\b(WASD|Enter|Esc|F1|F3|F11|P|M|A|B|Start)\b)"),
       "key and gamepad button names, as printed on them"},
      {std::regex("HostVideoAd/.*/scene|HostPageAd/.*/scene"), std::regex(R"([a-z_]+$)"),
       "the placement's id the game hands the ad network"},
      {std::regex("SaveNotice(Card|Strip)/.*"), std::regex(R"((/[^ ]*|prefs[-.\w]*))"),
       "the save's folder and file names"},
      {std::regex("SaveNoticeCard/.*"), std::regex(R"(（[^）]*）)"), "the names of the values restored"},
  };
  return allowed;
}

// The Latin words of a text once the allowed names are taken out, blank-separated.
std::string LatinLeft(const std::string& path, std::string text) {
  for (const AllowedLatin& a : Allowed())
    if (std::regex_match(path, a.path)) text = std::regex_replace(text, a.words, " ");
  static const std::regex latin("[A-Za-z]+");
  std::string left;
  for (std::sregex_iterator it(text.begin(), text.end(), latin), end; it != end; ++it)
    left += (left.empty() ? "" : " ") + it->str();
  return left;
}

TEST(ChineseScreensTest, LatinLeftFindsEnglishAndUnitMarksButNotNames) {
  struct Case {
    const char* path;
    const char* text;
    const char* left;
  };
  for (const Case& c : {Case{"HostToast/back/Text", "Sound on", "Sound on"},
                        Case{"UIManager/StartPanel/best", "最佳 12m", "m"},
                        Case{"UIManager/StartPanel/lv", "Lv.3", "Lv"},
                        Case{"UIManager/GamePanel/multiple", "×3", ""},
                        Case{"HostHelp/card/line2", "Esc：返回、关闭", ""},
                        Case{"HostHelp/card/line1", "Enter / Space：主按钮", "Space"},
                        // Key names are names only on the key cards.
                        Case{"HostToast/back/Text", "按 P 暂停", "P"},
                        Case{"HostVideoAd/panel/scene", "广告位：auto_dig", ""},
                        Case{"HostVideoAd/panel/title", "Sponsored video", "Sponsored video"},
                        Case{"SaveNoticeStrip/back/Text", "存档 /home/a/prefs.db 无法写入", ""},
                        Case{"SaveNoticeCard/panel/Text", "2 个（bdpth, bcoin）已从备份 prefs-1.db 恢复", ""},
                        Case{"SaveNoticeStrip/back/Text", "(bdpth) saved", "bdpth saved"}}) {
    EXPECT_EQ(LatinLeft(c.path, c.text), c.left) << c.path << ": " << c.text;
  }
}

// Every screen of the tour in Chinese, as a player who chose it sees it: no text still in
// English, and no English mark glued to a figure.
class ChineseScreensTest : public ::testing::TestWithParam<size_t> {};

TEST_P(ChineseScreensTest, NoTextIsLeftInLatinLetters) {
  const support::ScreenVisit& visit = support::ScreenTour()[GetParam()];
  const support::Aspect& aspect = support::kLayoutAspects[0];
  auto s = support::VisitScreen(visit, aspect, [] { PlayerOptions::SetLanguage(GameLanguage::ch); });
  ASSERT_NE(s, nullptr) << visit.name << " did not come up";
  const auto png = std::filesystem::temp_directory_path() / "delvora-screens" / "chinese" / (visit.name + ".png");
  int texts = 0;
  for (const support::LayoutItem& item : support::CollectLayout(s->h(), aspect.width, aspect.height, png)) {
    if (item.kind != support::LayoutItem::Kind::TEXT) continue;
    ++texts;
    const std::string left = LatinLeft(item.path, item.text);
    EXPECT_TRUE(left.empty()) << visit.name << ": " << item.path << " shows \"" << item.text << "\" (" << left << ")";
  }
  EXPECT_GT(texts, 0) << visit.name << " showed no text at all";
}

// The Latin words left on the screen as drawn now, one line per text.
std::string LatinOnScreen(support::OverlayBoot& s) {
  std::string faults;
  for (const support::LayoutItem& item : support::CollectLayout(s.h(), 540, 960))
    if (item.kind == support::LayoutItem::Kind::TEXT && !LatinLeft(item.path, item.text).empty())
      faults += item.path + " \"" + item.text + "\"\n";
  return faults;
}

// The language row pressed as a player does, on an options screen over a home screen that was
// laid out in English: both follow at once, figures and their marks included.
TEST(ChineseScreensChangeTest, ThePressedLanguageRowTurnsTheOptionsAndTheHomeScreenChinese) {
  support::OverlayBoot s;
  ASSERT_TRUE(s.Home([] {
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::best_depth = 1230;
  }));
  auto open = [&s](const std::string& panel) {
    const bool up = s.StepUntil([&panel] { return Pebblekit::UICenter::instance->IsCurrent(panel); }, 120);
    s.Seconds(1.f);
    return up;
  };
  ASSERT_TRUE(s.Tap("StartPanel", "btn_option") && open("OptionPanel"));
  ASSERT_EQ(GameLanguage::current, GameLanguage::en);
  ASSERT_TRUE(s.Tap("OptionPanel", "bg/btn_language"));
  s.Seconds(0.15f);
  EXPECT_EQ(GameLanguage::current, GameLanguage::ch);
  EXPECT_EQ(LatinOnScreen(s), "");
  ASSERT_TRUE(s.Tap("OptionPanel", "bg/btn_close") && open("StartPanel"));
  EXPECT_EQ(LatinOnScreen(s), "");
}

// The strip about a save that cannot be written stays for the whole run: it follows a change of
// language made meanwhile, the file's name kept as it is.
TEST(ChineseScreensChangeTest, TheSaveStripFollowsTheLanguage) {
  support::OverlayBoot s;
  ASSERT_TRUE(s.Home());
  ASSERT_NE(SaveNotice::Show({{SAVE_READ_ONLY, {"/tmp/x/prefs.db"}}}, SaveNotice::Kind::STRIP), nullptr);
  s.Step(1);
  engine::Node* label = s.h().world().Find("SaveNoticeStrip/back/Text");
  ASSERT_NE(label, nullptr);
  auto* text = label->GetComponent<engine::Text>();
  EXPECT_EQ(text->text,
            "Progress will not be saved: the save /tmp/x/prefs.db cannot be written. Everything saved before is kept.");
  PlayerOptions::SetLanguage(GameLanguage::ch);
  s.Step(1);
  EXPECT_EQ(text->text, "进度将不会保存：存档 /tmp/x/prefs.db 无法写入。之前保存的内容都会保留。");
  PlayerOptions::SetLanguage(GameLanguage::en);
  s.Step(1);
  EXPECT_EQ(text->text.rfind("Progress will not be saved", 0), 0u) << text->text;
}

INSTANTIATE_TEST_SUITE_P(Tour, ChineseScreensTest, ::testing::Range<size_t>(0, support::ScreenTour().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return support::ScreenTour()[info.param].name;
                         });

}  // namespace
