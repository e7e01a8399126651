// The shipped tables meet every rule the game relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/LocalConfigManager.h"

namespace {

// Loads the tables once for the whole suite, and the tests then read the same static data. The
// chosen language is shared state too, so a test that compares translated text sets it first.
class ConfigTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::Log::SetConsole(false);
    // The order matters: old lines are cleared before loading and errors are counted right after
    // it, so messages from later tests don't reach the count.
    engine::Log::ClearCaptured();
    LoadConfigData::ResetForTests();
    LoadConfigData::Init();
    errors_after_load = engine::Log::CountErrors();
  }
  static void TearDownTestSuite() { LoadConfigData::ResetForTests(); }

  // Turns "1001,1002" into {1001, 1002}. An empty text gives an empty list, and a comma at the
  // very end adds nothing. A piece that is no number fails the running test but still takes a
  // place in the result, so positions keep matching the text.
  static std::vector<int32_t> Split(const std::string& text) {
    std::vector<int32_t> out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
      int32_t v = 0;
      EXPECT_TRUE(Pebblekit::LocalConfigManager::ParseInt32(piece, v)) << "bad id \"" << piece << "\" in " << text;
      out.push_back(v);
    }
    return out;
  }

  static const auto& Items() { return LoadConfigData::_Config_ResourcesManager.GetList(); }
  static const auto& Levels() { return LoadConfigData::_Config_LevelManager.GetList(); }
  static const auto& Bands() { return LoadConfigData::_Config_ProbabilityManager.GetList(); }
  static const auto& Grounds() { return LoadConfigData::_Config_GroundManager.GetList(); }

  static inline int errors_after_load = 0;
};

}  // namespace

TEST_F(ConfigTablesTest, EveryTableLoadsWithoutAnErrorLine) {
  EXPECT_EQ(errors_after_load, 0);
  // Dropped rows are checked table by table, so a failure shows which table lost them.
  EXPECT_EQ(LoadConfigData::_Config_WordsManager.LastReport().dropped_rows, 0);
  EXPECT_EQ(LoadConfigData::_Config_ResourcesManager.LastReport().dropped_rows, 0);
  EXPECT_EQ(LoadConfigData::_Config_LevelManager.LastReport().dropped_rows, 0);
  EXPECT_EQ(LoadConfigData::_Config_GroundManager.LastReport().dropped_rows, 0);
  EXPECT_EQ(LoadConfigData::_Config_ProbabilityManager.LastReport().dropped_rows, 0);
}

TEST_F(ConfigTablesTest, ItemsRunFrom1001WithoutGapsAndMatchTheItemList) {
  ASSERT_GE(Items().size(), 36u);
  // Row n must hold id 1001 + n: row 0 is 1001 and row 35 is 1036. Later tests rely on this order
  // when they compare a row with the one before it.
  for (size_t n = 0; n < Items().size(); ++n) EXPECT_EQ(Items()[n]->id, 1001 + static_cast<int>(n));

  // The names the art is drawn for.
  std::ifstream list(std::filesystem::path(DELVORA_ASSETS_DIR) / ".." / "docs" / "items.md");
  ASSERT_TRUE(list) << "docs/items.md is missing";
  // Matches a line with three columns: an id from 1000 to 1099, the English name and the Chinese
  // name. Headings and other lines don't match and are skipped. The lazy groups leave out padding
  // beyond the single space beside each bar.
  const std::regex row(R"(^\| (10\d\d) \| ([^|]+?) \| ([^|]+?) \|$)");
  // GetWords answers in the current language, so English has to be set before the names are
  // compared. The Chinese name is read straight from the row and doesn't depend on it.
  GameLanguage::SetLanguage(GameLanguage::en);
  std::string line;
  int named = 0;
  while (std::getline(list, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    const int id = std::stoi(m[1]);
    const auto* item = LoadConfigData::_Config_ResourcesManager.GetData(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(GameLanguage::GetWords(item->name), m[2].str()) << id;
    const auto* word = LoadConfigData::_Config_WordsManager.GetData(item->name);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->zh, m[3].str()) << id;
    ++named;
  }
  // Without this count, a changed layout of items.md would match no line and the test would pass
  // unchecked. A new item in that list means raising the number.
  EXPECT_EQ(named, 36);
}

TEST_F(ConfigTablesTest, ItemValuesAreSoundAndRiseWithDepth) {
  for (size_t n = 0; n < Items().size(); ++n) {
    const auto& it = *Items()[n];
    SCOPED_TRACE(it.id);
    EXPECT_GT(it.normal_price, 0);
    EXPECT_GT(it.rare_price, it.normal_price);
    EXPECT_GT(it.normal_first_price, 0);
    EXPECT_GT(it.rare_first_price, it.normal_first_price);
    EXPECT_GT(it.rare_weight, 0);
    // A multiple of 1 would be no gain, so 2 is the least allowed.
    EXPECT_GE(it.award_multiple, 2);
    // The first item has nothing to compare with. From the second on, price and depth must rise
    // strictly, while the multiple may stay level.
    if (n > 0) {
      const auto& prev = *Items()[n - 1];
      EXPECT_GT(it.normal_price, prev.normal_price);
      EXPECT_GT(it.normal_depth, prev.normal_depth);
      EXPECT_GE(it.award_multiple, prev.award_multiple);
    }
  }
}

TEST_F(ConfigTablesTest, EveryWordTheScreensUseExistsInBothLanguages) {
  // A set, because items may share a word and one check per id is enough.
  std::set<int32_t> needed;
  // The fixed screen words are 55 to 84, both included; the items then add their name and content
  // ids.
  for (int id = 55; id <= 84; ++id) needed.insert(id);
  for (const auto& it : Items()) {
    needed.insert(it->name);
    needed.insert(it->content);
  }
  for (int32_t id : needed) {
    const auto* w = LoadConfigData::_Config_WordsManager.GetData(id);
    ASSERT_NE(w, nullptr) << "word " << id;
    EXPECT_FALSE(w->zh.empty()) << "word " << id;
    EXPECT_FALSE(w->en.empty()) << "word " << id;
  }
  // Word 56 is looked up in both languages to prove that switching changes the answer. English is
  // left set at the end.
  GameLanguage::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(GameLanguage::GetWords(56), "米");
  GameLanguage::SetLanguage(GameLanguage::en);
  EXPECT_EQ(GameLanguage::GetWords(56), "m");
}

// Our words beside the game's: a range of their own without gaps, covering every id the code
// asks for, each in both languages with the same figures to fill.
TEST_F(ConfigTablesTest, OurOwnWordsHaveBothLanguagesAndTheSamePlaceholders) {
  const auto& rows = LoadConfigData::_Config_ExtraWordsManager.GetList();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(LoadConfigData::_Config_ExtraWordsManager.LastReport().dropped_rows, 0);
  // A multiset ignores order but keeps repeats: "{0} of {1}" matches "{1}: {0}", as translations
  // may reorder figures, while "{0} {0}" does not match "{0}".
  auto placeholders = [](const std::string& text) {
    std::multiset<std::string> found;
    static const std::regex mark(R"(\{\d+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), mark), end; it != end; ++it) found.insert(it->str());
    return found;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& w = *rows[i];
    // Ids must follow the row number without gaps, so row 3 holds SPONSORED_VIDEO + 3.
    EXPECT_EQ(w.id, SPONSORED_VIDEO + static_cast<int32_t>(i));
    EXPECT_FALSE(w.zh.empty()) << w.id;
    EXPECT_FALSE(w.en.empty()) << w.id;
    EXPECT_EQ(placeholders(w.zh), placeholders(w.en)) << w.id << ": " << w.zh << " / " << w.en;
  }
  // As the ids run without gaps from SPONSORED_VIDEO, finding UNIT_SECONDS proves the ids between
  // the two are there as well.
  EXPECT_TRUE(LoadConfigData::_Config_ExtraWordsManager.JudgeHasData(UNIT_SECONDS));
}

TEST_F(ConfigTablesTest, LevelsCoverTheTopLevelWithSmoothCurves) {
  ASSERT_GE(Levels().size(), 100u);
  for (size_t i = 0; i < Levels().size(); ++i) {
    const auto& l = *Levels()[i];
    SCOPED_TRACE(l.id);
    // Level ids start at 1 while rows start at 0. This makes the row before the previous level,
    // which the curve checks below depend on.
    EXPECT_EQ(l.id, static_cast<int>(i) + 1);
    EXPECT_GT(l.oil_capacity, 0);
    EXPECT_GT(l.loading_capacity, 0);
    EXPECT_GT(l.offline_income, 0);
    EXPECT_GT(l.cost, 0);
    if (i == 0) continue;
    const auto& p = *Levels()[i - 1];
    // Cost must rise at every level; the capacities and the offline income may stay level but
    // never fall.
    EXPECT_GT(l.cost, p.cost);
    EXPECT_GE(l.oil_capacity, p.oil_capacity);
    EXPECT_GE(l.loading_capacity, p.loading_capacity);
    EXPECT_GE(l.offline_income, p.offline_income);
    // Smooth: no level costs more than 1.25 times the one before.
    EXPECT_LE(l.cost, p.cost * 5 / 4 + 1);
  }
  // The profile starts every upgrade at level 1.
  EXPECT_TRUE(LoadConfigData::_Config_LevelManager.JudgeHasData(1));
}

TEST_F(ConfigTablesTest, EveryProbabilityIndexHasABandAndAGroundList) {
  ASSERT_GE(Bands().size(), 2u);
  for (size_t i = 0; i < Bands().size(); ++i) {
    const auto& b = *Bands()[i];
    SCOPED_TRACE(b.id);
    EXPECT_EQ(b.id, static_cast<int>(i));  // the garbage threshold looks bands up by id
    EXPECT_GE(b.rare_probability, 0);
    EXPECT_LE(b.rare_probability, 100);
    EXPECT_GE(b.garbage_probability, 0);
    EXPECT_LE(b.garbage_probability, 55);
    // Band 0 stays out of the trend, so the first comparison is band 2 with band 1. From there
    // rare finds may not become less likely, nor garbage more likely.
    if (i > 1) {
      EXPECT_GE(b.rare_probability, Bands()[i - 1]->rare_probability);
      EXPECT_LE(b.garbage_probability, Bands()[i - 1]->garbage_probability);
    }
  }
  // The loop accepts equal neighbours, so a flat table would get through it. These two checks
  // demand a real change from band 1 to the last band.
  EXPECT_GT(Bands().back()->rare_probability, Bands()[1]->rare_probability);
  EXPECT_LT(Bands().back()->garbage_probability, Bands()[1]->garbage_probability);
  // Tiles use ground list p for every probability index p the ground can reach.
  EXPECT_GE(Grounds().size(), Bands().size());
}

TEST_F(ConfigTablesTest, GroundListsHoldKnownItemsAndGetRicherWithDepth) {
  // Gathers just the drawable entries. An item that stands nowhere but at the end of lists is
  // therefore reported as never buried.
  std::set<int32_t> buried;
  double previous_mean = 0;
  for (size_t p = 0; p < Grounds().size(); ++p) {
    SCOPED_TRACE(p);
    const std::vector<int32_t> ids = Split(Grounds()[p]->items);
    ASSERT_FALSE(ids.empty());
    // The ground never draws a list's last entry; every drawable entry is an item.
    const size_t drawable = ids.size() == 1 ? 1 : ids.size() - 1;
    double sum = 0;
    // The last entry must still be a known item, though it adds nothing to the mean. For
    // 1001,1002,1003 the mean is taken over the first two; a list of one id uses that id. An id
    // listed twice weighs twice.
    for (size_t k = 0; k < ids.size(); ++k) {
      const auto* item = LoadConfigData::_Config_ResourcesManager.GetData(ids[k]);
      ASSERT_NE(item, nullptr) << ids[k];
      if (k < drawable) {
        buried.insert(ids[k]);
        sum += item->normal_price;
      }
    }
    const double mean = sum / static_cast<double>(drawable);
    // List 0 is not compared with list 1. From list 2 on, the mean price may stay equal but not
    // drop.
    if (p > 1) {
      EXPECT_GE(mean, previous_mean);
    }
    previous_mean = mean;
  }
  // Every album entry can be found.
  for (const auto& it : Items()) EXPECT_TRUE(buried.count(it->id)) << it->id << " is never buried";
}

TEST_F(ConfigTablesTest, ValueTableCoversEveryItemInBothForms) {
  const auto& values = LoadConfigData::_Config_ValueTableManager;
  for (const auto& it : Items()) {
    ASSERT_TRUE(values.JudgeHasData(it->id)) << it->id;
    // Both ids are asserted before the weights are read through their rows. Item 1001 is paired
    // with 10001, which must weigh more.
    ASSERT_TRUE(values.JudgeHasData(it->id + 9000)) << it->id + 9000;
    EXPECT_GT(values.GetData(it->id + 9000)->weight, values.GetData(it->id)->weight);
  }
}

TEST_F(ConfigTablesTest, PreDigWheelEndsWithTheCashPrize) {
  const auto& rows = LoadConfigData::_Config_GameLotteryManager.GetList();
  ASSERT_EQ(rows.size(), 5u);
  std::set<int32_t> prizes;
  // The two sums treat the last row differently: ordinary leaves out the cash prize, event
  // includes it. Both must be positive, so the ordinary wheel has something to draw even without
  // cash.
  int ordinary = 0, event = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    prizes.insert(rows[i]->id);
    EXPECT_GE(rows[i]->orginal, 0);
    EXPECT_GE(rows[i]->non_orginal, 0);
    if (i + 1 < rows.size()) ordinary += rows[i]->orginal;
    event += rows[i]->non_orginal;
  }
  // Together with the row count of five, this means prizes 1 to 5 appear exactly once each.
  EXPECT_EQ(prizes, (std::set<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rows.back()->id, 5);
  EXPECT_GT(rows.back()->non_orginal, 0);
  EXPECT_GT(ordinary, 0);
  EXPECT_GT(event, 0);
  // During the tutorial the drawn value is 1; it must land on a real sector of both wheels.
  EXPECT_GE(rows.front()->orginal, 1);
  EXPECT_GE(rows.front()->non_orginal, 1);
}

TEST_F(ConfigTablesTest, TurntableFacesHaveFiveFourAndThreeSegments) {
  const auto& rows = LoadConfigData::_Config_LotteryManager.GetList();
  ASSERT_EQ(rows.size(), 5u);
  // Pointers to members let one loop check three pairs of columns, instead of repeating the checks
  // for each face.
  struct Stage {
    int32_t Config_Lottery::*weight;
    int32_t Config_Lottery::*prize;
    size_t segments;
  };
  for (const Stage& s : {Stage{&Config_Lottery::first, &Config_Lottery::item_id_1, 5},
                         Stage{&Config_Lottery::second, &Config_Lottery::item_id_2, 4},
                         Stage{&Config_Lottery::third, &Config_Lottery::item_id_3, 3}}) {
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "segments " << s.segments << " row " << i);
      const Config_Lottery& r = *rows[i];
      if (i < s.segments) {
        EXPECT_GT(r.*s.weight, 0);
        EXPECT_GE(r.*s.prize, 2001);
        EXPECT_LE(r.*s.prize, 2005);
      } else {
        // Rows beyond a face's segments must have no weight: row 4 for the second face, rows 3 and
        // 4 for the third.
        EXPECT_EQ(r.*s.weight, 0);
      }
    }
  }
  // Five rows and five different prizes mean the first face offers each prize once.
  std::set<int32_t> free_prizes;
  for (const auto& r : rows) free_prizes.insert(r->item_id_1);
  EXPECT_EQ(free_prizes, (std::set<int32_t>{2001, 2002, 2003, 2004, 2005}));
}

TEST_F(ConfigTablesTest, EveryBuriedItemHasItsTemplates) {
  const bool any = engine::Resources::FindFile("normal_item/1001") || engine::Resources::FindFile("rare_item/10001") ||
                   !engine::Resources::ListFolder("normal_item").empty() ||
                   !engine::Resources::ListFolder("rare_item").empty();
  // Skips just when nothing is found in either folder. As soon as one template exists, the full
  // set is required, so a partial set fails.
  if (!any) GTEST_SKIP() << "assets/normal_item and assets/rare_item are not there yet";
  std::set<int32_t> ids;
  for (const auto& g : Grounds()) {
    // Last entries are included here although the ground doesn't draw them, so their templates
    // must exist too.
    for (int32_t id : Split(g->items)) ids.insert(id);
  }
  for (int32_t id : ids) {
    EXPECT_TRUE(engine::Resources::FindFile("normal_item/" + std::to_string(id))) << "normal_item/" << id;
    EXPECT_TRUE(engine::Resources::FindFile("rare_item/" + std::to_string(id + 9000))) << "rare_item/" << id + 9000;
  }
  for (int id = 101; id <= 103; ++id) {
    EXPECT_TRUE(engine::Resources::FindFile("Garbage/" + std::to_string(id))) << "Garbage/" << id;
  }
  EXPECT_TRUE(engine::Resources::FindFile("Prefabs/1")) << "Prefabs/1 (cash item)";
  EXPECT_TRUE(engine::Resources::FindFile("Prefabs/2")) << "Prefabs/2 (treasure box)";
}
