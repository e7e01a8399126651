/*
 * Checks how word ids become text in the chosen language, how texts are translated between the two
 * languages and how placeholders are filled. The path is the same in each test: a fixture writes
 * word tables, LoadConfigData::Init reads them, SetLanguage fills the static words map from them,
 * and the lookups read that map. SetLanguage therefore has to follow Init, and has to be called
 * again whenever the language changes.
 */
#include "data/GameLanguage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "data/ConfigFixture.h"

using datatest::ConfigFixture;

TEST(GameLanguageTest, WordsInTheChosenLanguage) {
  ConfigFixture fx("lang");
  fx.WriteMinimalTables();
  fx.WriteRows("Config_Words", {R"(id="55" zh="深掘者" en="DELVORA")", R"(id="58" zh="领取" en="Claim")",
                                R"(id="60" zh="" en="")"});
  LoadConfigData::Init();
  EXPECT_EQ(GameLanguage::GetWords(55), "????");  // before any language is chosen

  GameLanguage::SetLanguage(GameLanguage::en);
  EXPECT_EQ(GameLanguage::GetWords(55), "DELVORA");
  EXPECT_EQ(GameLanguage::GetWords(58), "Claim");
  // An id whose text is empty gives the empty text, while id 56, which has no row, gives the
  // question marks. Callers can tell the two apart.
  EXPECT_EQ(GameLanguage::GetWords(60), "");
  EXPECT_EQ(GameLanguage::GetWords(56), "????");
  EXPECT_EQ(GameLanguage::words.Keys().ToVector(), (std::vector<int32_t>{55, 58, 60}));

  GameLanguage::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(GameLanguage::GetWords(55), "深掘者");
  EXPECT_EQ(GameLanguage::GetWords(58), "领取");
  EXPECT_EQ(GameLanguage::words.Count(), 3);

  // A value outside the enum leaves the map empty instead of keeping the Chinese words loaded just
  // before, so id 55 is unknown again.
  GameLanguage::SetLanguage(static_cast<GameLanguage::Language>(7));
  EXPECT_EQ(GameLanguage::words.Count(), 0);
  EXPECT_EQ(GameLanguage::GetWords(55), "????");
}

// Rows from Config_ExtraWords have to be found through the same GetWords call as those from
// Config_Words, and loading them must not displace the latter.
TEST(GameLanguageTest, OurOwnWordsJoinTheMapInBothLanguagesAndTranslate) {
  ConfigFixture fx("lang_extra");
  fx.WriteMinimalTables();
  fx.WriteRows("Config_ExtraWords", {R"(id="20001" zh="已暂停" en="Paused")",
                                     R"(id="20002" zh="{0} 秒后获得奖励" en="Reward in {0} s")"});
  LoadConfigData::Init();
  GameLanguage::SetLanguage(GameLanguage::en);
  EXPECT_EQ(GameLanguage::GetWords(20001), "Paused");
  EXPECT_EQ(GameLanguage::GetWords(55), "Title");  // the game's own words are untouched
  GameLanguage::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(GameLanguage::GetWords(20001), "已暂停");
  // Translate takes a text in the other language and returns its counterpart in the current one.
  // The same pair is tried in both directions, since SetLanguage swaps which side is the source.
  EXPECT_EQ(GameLanguage::Translate("Paused"), "已暂停");
  EXPECT_EQ(GameLanguage::Format(20002, {"5"}), "5 秒后获得奖励");
  GameLanguage::SetLanguage(GameLanguage::en);
  EXPECT_EQ(GameLanguage::Translate("已暂停"), "Paused");
}

TEST(GameLanguageTest, FormatFillsPlaceholdersInTheWordsOrder) {
  ConfigFixture fx("lang_format");
  fx.WriteMinimalTables();
  // The two languages name the arguments in opposite order, so filling by position in the text
  // instead of by number would give "a，b" in Chinese where "b，a" is wanted.
  fx.WriteRows("Config_ExtraWords", {R"(id="20001" zh="{1}，{0}" en="{0} and {1}")",
                                     R"(id="20002" zh="{0}{0}{2}" en="{x} {} {12345} {")"});
  LoadConfigData::Init();
  struct Case {
    GameLanguage::Language language;
    int32_t id;
    std::vector<std::string> args;
    const char* want;
  };
  // With the single argument 7, "{0}{0}{2}" becomes "77{2}": a number may be used twice, and index
  // 2 lies past the end. Id 99 has no words, so the question marks come back unformatted.
  for (const Case& c : {Case{GameLanguage::en, 20001, {"a", "b"}, "a and b"},
                        Case{GameLanguage::ch, 20001, {"a", "b"}, "b，a"},
                        // An argument holding a placeholder is not filled again.
                        Case{GameLanguage::en, 20001, {"{1}", "b"}, "{1} and b"},
                        // A placeholder without its argument, or not a number, stays.
                        Case{GameLanguage::ch, 20002, {"7"}, "77{2}"},
                        Case{GameLanguage::en, 20002, {"7"}, "{x} {} {12345} {"},
                        Case{GameLanguage::en, 99, {"7"}, "????"}}) {
    GameLanguage::SetLanguage(c.language);
    EXPECT_EQ(GameLanguage::Format(c.id, c.args), c.want) << c.id;
  }
}
