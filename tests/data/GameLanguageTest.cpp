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
  EXPECT_EQ(GameLanguage::GetWords(60), "");
  EXPECT_EQ(GameLanguage::GetWords(56), "????");
  EXPECT_EQ(GameLanguage::words.Keys().ToVector(), (std::vector<int32_t>{55, 58, 60}));

  GameLanguage::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(GameLanguage::GetWords(55), "深掘者");
  EXPECT_EQ(GameLanguage::GetWords(58), "领取");
  EXPECT_EQ(GameLanguage::words.Count(), 3);

  GameLanguage::SetLanguage(static_cast<GameLanguage::Language>(7));
  EXPECT_EQ(GameLanguage::words.Count(), 0);
  EXPECT_EQ(GameLanguage::GetWords(55), "????");
}
