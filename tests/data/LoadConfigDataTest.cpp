/*
 * Checks how the config tables are loaded into their managers and which faults in a table end
 * start-up. Init reads the files under the fixture's Config directory and fills static managers
 * that give rows both by position and by id. Two levels of failure are kept apart: a bad row is
 * logged and dropped, while an unreadable table, a repeated id or a clash between the word tables
 * throws a runtime_error that names the table. Tests overwrite one table after WriteMinimalTables
 * and before Init, then compare the exceptions and the captured error lines.
 */
#include "data/LoadConfigData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "data/ConfigFixture.h"

using datatest::ConfigFixture;
using datatest::ErrorLines;

// The fixture's constructor resets the managers and Init is not called, so lookups must cope with
// no data: GetData returns null and does not throw.
TEST(LoadConfigDataTest, ManagersStartEmpty) {
  ConfigFixture fx("lcd_empty");
  EXPECT_TRUE(LoadConfigData::_Config_LevelManager.GetList().empty());
  EXPECT_EQ(LoadConfigData::_Config_LevelManager.GetDict().Count(), 0);
  EXPECT_EQ(LoadConfigData::_Config_LevelManager.GetData(1), nullptr);
}

TEST(LoadConfigDataTest, InitLoadsEveryTable) {
  ConfigFixture fx("lcd_init");
  fx.WriteMinimalTables();
  LoadConfigData::Init();
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(LoadConfigData::_Config_WordsManager.GetList().size(), 2u);
  EXPECT_EQ(LoadConfigData::_Config_ValueTableManager.GetList().size(), 1u);
  EXPECT_EQ(LoadConfigData::_Config_ResourcesManager.GetList().size(), 4u);
  EXPECT_EQ(LoadConfigData::_Config_GameLotteryManager.GetList().size(), 2u);
  EXPECT_EQ(LoadConfigData::_Config_LotteryManager.GetList().size(), 1u);
  EXPECT_EQ(LoadConfigData::_Config_LevelManager.GetList().size(), 5u);
  EXPECT_EQ(LoadConfigData::_Config_ProbabilityManager.GetList().size(), 3u);
  EXPECT_EQ(LoadConfigData::_Config_GroundManager.GetList().size(), 3u);
  // GetData takes an id and GetList a position. They agree at 2 here because the ids of these two
  // tables start at 0.
  EXPECT_FLOAT_EQ(LoadConfigData::_Config_ProbabilityManager.GetData(2)->bottle_probability, 0.5f);
  EXPECT_EQ(LoadConfigData::_Config_GroundManager.GetList()[2]->items, "1002,1003,1004,1004");
}

// Three items are asked for instead of the default four, so the list size must follow the file.
TEST(LoadConfigDataTest, ResourcesRowsByPositionAndById) {
  ConfigFixture fx("lcd_res");
  fx.WriteMinimalTables(3);
  LoadConfigData::Init();
  const auto& m = LoadConfigData::_Config_ResourcesManager;
  ASSERT_EQ(m.GetList().size(), 3u);
  EXPECT_EQ(m.GetList()[0]->id, 1001);
  EXPECT_EQ(m.GetList()[1]->id, 1002);
  EXPECT_EQ(m.GetList()[2]->id, 1003);
  ASSERT_NE(m.GetData(1002), nullptr);
  // Compares addresses, not contents: a row changed through one container is seen through the
  // other.
  EXPECT_EQ(m.GetData(1002), m.GetList()[1].get());  // one row shared by both containers
  EXPECT_EQ(m.GetData(1002)->normal_price, 20);
  EXPECT_EQ(m.GetData(999), nullptr);
  EXPECT_FALSE(m.JudgeHasData(999));
  EXPECT_TRUE(m.JudgeHasData(1003));
  EXPECT_EQ(m.GetDict().Keys().ToVector(), (std::vector<int32_t>{1001, 1002, 1003}));
}

TEST(LoadConfigDataTest, BadRowIsDroppedWithTwoErrorLinesAndStartUpGoesOn) {
  ConfigFixture fx("lcd_badrow");
  fx.WriteMinimalTables();
  // The second row has an empty number and is dropped. The third has blanks around its id, which
  // are accepted, so " 3 " loads as 3.
  fx.WriteRows("Config_Level", {R"(id="1" oil_capacity="10" loading_capacity="5" offline_income="1" cost="100")",
                                R"(id="2" oil_capacity="" loading_capacity="5" offline_income="1" cost="100")",
                                R"(id=" 3 " oil_capacity="12" loading_capacity="5" offline_income="1" cost="100")"});
  LoadConfigData::Init();
  // The first line names the table and the second the attribute with its raw text. The comparison
  // is exact, so a further message from the good rows would fail the test.
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"--------------->读取Config_Level文件错误<---------------",
                                                    R"(attribute "oil_capacity" = "" is not a 32-bit integer)"}));
  const auto& m = LoadConfigData::_Config_LevelManager;
  ASSERT_EQ(m.GetList().size(), 2u);
  // The dropped row leaves no gap: id 3 moves up to position 1, so a position is not an id minus
  // one.
  EXPECT_EQ(m.GetList()[1]->id, 3);
  EXPECT_EQ(m.LastReport().dropped_rows, 1);
}

TEST(LoadConfigDataTest, MissingOrMalformedTableStopsStartUpNamingTheFile) {
  struct Case {
    const char* table;
    const char* text;  // nullptr: no file
  };
  // The cases cover a table that is absent, one cut off inside an element and one that exists but
  // is empty. A null text means no file, which is different from the empty text.
  for (const Case& c : {Case{"Config_Ground", nullptr}, Case{"Config_Words", "<Table><Config_Words id=\"1\""},
                        Case{"Config_Lottery", ""}}) {
    // A new fixture for each case starts again from good tables, so a single table is faulty at a
    // time.
    ConfigFixture fx("lcd_missing");
    fx.WriteMinimalTables();
    if (c.text) {
      fx.Write(c.table, c.text);
    } else {
      std::filesystem::remove(fx.dir() / "Config" / (std::string(c.table) + ".xml"));
    }
    try {
      LoadConfigData::Init();
      // Records the failure without leaving the test, so the remaining tables are still tried.
      ADD_FAILURE() << c.table << " did not stop start-up";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Config/") + c.table), std::string::npos) << e.what();
    }
    const auto errors = ErrorLines();
    // Two lines are expected: a fixed heading with the table's name, then the cause with its path.
    ASSERT_EQ(errors.size(), 2u) << c.table;
    EXPECT_EQ(errors[0], std::string("--------------->获取") + c.table + "配置文件错误<---------------");
    EXPECT_NE(errors[1].find(std::string("Config/") + c.table), std::string::npos);
  }
}

TEST(LoadConfigDataTest, DuplicateIdStopsStartUpNamingFileAndId) {
  ConfigFixture fx("lcd_dup");
  fx.WriteMinimalTables();
  // The values in the two rows with id 1 are the same, so it is the repeated id alone that stops
  // the load, even when nothing conflicts.
  fx.WriteRows("Config_Probability", {R"(id="0" rare_probability="1" garbage_probability="30" bottle_probability="0")",
                                      R"(id="1" rare_probability="1" garbage_probability="30" bottle_probability="0")",
                                      R"(id="1" rare_probability="1" garbage_probability="30" bottle_probability="0")"});
  try {
    LoadConfigData::Init();
    FAIL() << "a duplicate id did not stop start-up";
  } catch (const std::runtime_error& e) {
    // The whole text is compared, so rewording the message or the map's own exception text breaks
    // this test.
    EXPECT_EQ(std::string(e.what()),
              "Config/Config_Probability: duplicate id 1: An element with the same key already exists in the "
              "mapContainer.");
  }
  EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST(LoadConfigDataTest, EmptyTableOfOtherElementsLoadsWithoutMessage) {
  ConfigFixture fx("lcd_other");
  fx.WriteMinimalTables();
  // Elements not named after the table are passed over, as is the XML comment. A table without
  // usable rows is valid, unlike an empty file, which has no root element.
  fx.Write("Config_ValueTable", "<Table><Row id=\"1\" weight=\"2\"/><!-- none --></Table>");
  LoadConfigData::Init();
  EXPECT_TRUE(LoadConfigData::_Config_ValueTableManager.GetList().empty());
  EXPECT_TRUE(ErrorLines().empty());
}

TEST(LoadConfigDataTest, OurWordsBesideTheGamesLoadAndMayNotReuseItsIds) {
  {
    ConfigFixture fx("lcd_extra");
    fx.WriteMinimalTables();
    fx.WriteRows("Config_ExtraWords", {R"(id="20001" zh="已暂停" en="Paused")"});
    LoadConfigData::Init();
    EXPECT_TRUE(ErrorLines().empty());
    EXPECT_EQ(LoadConfigData::_Config_ExtraWordsManager.GetList().size(), 1u);
    // The extra words keep to their own manager: the other one still has its two rows.
    EXPECT_EQ(LoadConfigData::_Config_WordsManager.GetList().size(), 2u);
  }
  // The first fixture ends with its block, so its roots and tables are put back before this one
  // saves and replaces them.
  ConfigFixture fx("lcd_extra_clash");
  fx.WriteMinimalTables();
  // Id 58 is also in the minimal Config_Words, while 20001 is free. The clash must be reported for
  // 58, after a good row.
  fx.WriteRows("Config_ExtraWords", {R"(id="20001" zh="已暂停" en="Paused")", R"(id="58" zh="拿" en="Take")"});
  try {
    LoadConfigData::Init();
    FAIL() << "a word id in both tables did not stop start-up";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Config/Config_ExtraWords: word id 58 is already in Config/Config_Words");
  }
  EXPECT_EQ(ErrorLines().size(), 1u);
}
