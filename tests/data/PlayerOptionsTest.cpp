/*
 * Checks how the player's language and three on/off switches travel between static fields and the
 * preference store, and how texts follow the language. Each test starts with a small word table
 * and an empty in-memory store, in which values are planted and read back encrypted. Because the
 * options are static, clearing them and calling Load plays the part of a restart. The last test
 * carries the language change on to live Text components and a template.
 */
#include "data/PlayerOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "data/ConfigFixture.h"
#include "engine/PrefStore.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "framework/DataEncryption.h"

using datatest::ConfigFixture;
using Pebblekit::DataEncryption;

namespace {

class PlayerOptionsTest : public ::testing::Test {
 protected:
  // The word rows are written before Init, so that the tables it loads hold the three words looked
  // up below.
  void SetUp() override {
    engine::Settings::Reset();
    fx = std::make_unique<ConfigFixture>("options");
    fx->WriteMinimalTables();
    fx->WriteRows("Config_Words", {R"(id="58" zh="领取" en="Claim")", R"(id="208" zh="设置" en="SETTINGS")",
                                   R"(id="209" zh="声音" en="SOUND")"});
    LoadConfigData::Init();
    GameLanguage::SetLanguage(GameLanguage::en);
    NewStore();
    Reset();
  }
  // The fixture keeps its own share of the store it installs, so a test can look into the same
  // object the options write to.
  void NewStore() {
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
  }
  // The localiser is removed after every test, even though one test sets it, because it would
  // otherwise outlive a test that stopped early at an ASSERT.
  void TearDown() override {
    Reset();
    engine::Text::SetLocaliser(nullptr);
    engine::PrefStore::Install(nullptr);
    fx.reset();
  }
  // Clears the options in memory and leaves the store alone, so that a following Load shows what
  // was really saved. GameLanguage::current is not touched.
  static void Reset() {
    PlayerOptions::language = GameLanguage::en;
    PlayerOptions::reduceMotion = PlayerOptions::colourSafe = PlayerOptions::largeText = false;
    PlayerOptions::launch_language.reset();
  }
  void Put(const std::string& key, const std::string& plain) { store->SetString(key, DataEncryption::Encrypt(plain)); }
  // An absent key gives nullopt, which keeps "never written" apart from a stored "0".
  std::optional<std::string> Stored(const std::string& key) const {
    if (!store->HasKey(key)) return std::nullopt;
    return DataEncryption::Decipher(store->GetString(key, ""));
  }

  std::unique_ptr<ConfigFixture> fx;
  std::shared_ptr<engine::MemoryPrefStore> store;
};

TEST_F(PlayerOptionsTest, NothingChosenLoadsTheDefaultsAndStoresNothing) {
  PlayerOptions::Load();
  EXPECT_EQ(PlayerOptions::language, GameLanguage::en);
  EXPECT_EQ(GameLanguage::GetWords(58), "Claim");
  EXPECT_FALSE(PlayerOptions::reduceMotion || PlayerOptions::colourSafe || PlayerOptions::largeText);
  // Loading must not write the defaults back, or an untouched profile would look like one with a
  // choice made.
  EXPECT_TRUE(store->Values().empty());
}

TEST_F(PlayerOptionsTest, SavedValuesLoad) {
  // One switch text serves all three switch keys. Only "1" turns them on here: "2" and "yes" both
  // read as off.
  struct Case {
    const char* lang;  // null: absent
    const char* sw;
    GameLanguage::Language language;
    bool on;
  } cases[] = {
      {"0", "1", GameLanguage::ch, true}, {"1", "0", GameLanguage::en, false},
      {"7", "2", GameLanguage::en, false},  // out of range: the defaults
      {"zh", "yes", GameLanguage::en, false}, {nullptr, "1", GameLanguage::en, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang ? c.lang : "absent") + " / " + c.sw);
    // A fresh store for each round, or the case without a language would find the "zh" of the
    // round before.
    NewStore();
    Reset();
    if (c.lang) Put("lang", c.lang);
    for (const char* k : {"rmotion", "cbsafe", "bigtext"}) Put(k, c.sw);
    PlayerOptions::Load();
    EXPECT_EQ(PlayerOptions::language, c.language);
    EXPECT_EQ(GameLanguage::current, c.language);
    EXPECT_EQ(PlayerOptions::reduceMotion, c.on);
    EXPECT_EQ(PlayerOptions::colourSafe, c.on);
    EXPECT_EQ(PlayerOptions::largeText, c.on);
  }
  // An undecipherable value is left as it is and reads as the default.
  NewStore();
  // Written past Put, so the store holds text that was never encrypted.
  store->SetString("lang", "not base64!");
  PlayerOptions::Load();
  EXPECT_EQ(PlayerOptions::language, GameLanguage::en);
  EXPECT_EQ(store->GetString("lang", ""), "not base64!");
}

TEST_F(PlayerOptionsTest, ChoicesAreStoredAtOnce) {
  PlayerOptions::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(Stored("lang"), "0");
  PlayerOptions::ChangeReduceMotion();
  PlayerOptions::ChangeColourSafe();
  // The second change brings the switch back to off, and that is stored as "0", not by dropping
  // the key.
  PlayerOptions::ChangeColourSafe();
  EXPECT_EQ(Stored("rmotion"), "1");
  EXPECT_EQ(Stored("cbsafe"), "0");
  EXPECT_EQ(Stored("bigtext"), std::nullopt);
  // Memory is back to English here, so Chinese after Load can only have come from the store.
  Reset();
  PlayerOptions::Load();
  EXPECT_EQ(PlayerOptions::language, GameLanguage::ch);
  EXPECT_TRUE(PlayerOptions::reduceMotion);
  EXPECT_FALSE(PlayerOptions::colourSafe);

  // The command line wins over the saved choice and is kept.
  PlayerOptions::launch_language = GameLanguage::en;
  PlayerOptions::Load();
  EXPECT_EQ(PlayerOptions::language, GameLanguage::en);
  // The stored language goes from "0" to "1": the override replaces the saved choice and does not
  // just hide it.
  EXPECT_EQ(Stored("lang"), "1");
  EXPECT_EQ(PlayerOptions::ParseLanguage("zh"), GameLanguage::ch);
  EXPECT_EQ(PlayerOptions::ParseLanguage("en"), GameLanguage::en);
  EXPECT_EQ(PlayerOptions::ParseLanguage("ch"), std::nullopt);
}

TEST_F(PlayerOptionsTest, TextsThatAreWordsFollowTheLanguage) {
  // Pairs of input and expected Chinese. A table word is replaced when it is the whole text or
  // stands at the very start before a space or line break, so "SOUND 12m" changes while "SOUNDS 1"
  // and " SOUND" do not. In "Claim SOUND x2" the leading word alone is replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"Claim", "领取"}, {"领取", "领取"}, {"SETTINGS", "设置"}, {"Claim!", "Claim!"}, {"12", "12"}, {"", ""},
      {"SOUND 12m", "声音 12m"}, {"SOUND\n0m", "声音\n0m"}, {"Claim SOUND x2", "领取 SOUND x2"}, {"SOUNDS 1", "SOUNDS 1"},
      {" SOUND", " SOUND"}};
  GameLanguage::SetLanguage(GameLanguage::ch);
  for (auto [in, out] : cases) EXPECT_EQ(GameLanguage::Translate(in), out) << in;
  GameLanguage::SetLanguage(GameLanguage::en);
  EXPECT_EQ(GameLanguage::Translate("领取"), "Claim");
  EXPECT_EQ(GameLanguage::Translate("SOUND"), "SOUND");

  // Every text of the world is re-read, shown or not, and later templates load translated.
  engine::World world;
  world.MakeCurrent();
  engine::Text::SetLocaliser(&GameLanguage::Translate);
  engine::Node* root = world.CreateRoot("root");
  auto* shown = root->AddComponent<engine::Text>();
  shown->text = "SOUND";
  engine::Node* hidden = root->CreateChild("hidden");
  // An inactive parent, so a search limited to active nodes would miss the two texts below it.
  hidden->SetActive(false);
  auto* off = hidden->AddComponent<engine::Text>();
  off->text = "Claim";
  auto* number = hidden->AddComponent<engine::Text>();
  number->text = "1,000";
  PlayerOptions::SetLanguage(GameLanguage::ch);
  EXPECT_EQ(shown->text, "声音");
  EXPECT_EQ(off->text, "领取");
  EXPECT_EQ(number->text, "1,000");
  std::string error;
  // Parsed after the switch to Chinese, so the English text in the template has to be translated
  // on the way into the new node.
  auto tpl = engine::Template::Parse(R"({"name": "t", "components": [{"type": "Text", "text": "SETTINGS"}]})",
                                     "mem/t", "mem/t", &error);
  ASSERT_TRUE(tpl) << error;
  engine::Node* made = tpl->Instantiate(root);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetComponent<engine::Text>()->text, "设置");
  // The way back must also reach the node made from the template, which did not exist at the first
  // switch.
  PlayerOptions::SetLanguage(GameLanguage::en);
  EXPECT_EQ(shown->text, "SOUND");
  EXPECT_EQ(made->GetComponent<engine::Text>()->text, "SETTINGS");
}

}  // namespace
