/*
 * Works the options panel through its buttons: sound and vibration switches, the two web pages,
 * the language and the way back home. The fixture boots to the home screen and opens the panel
 * from there, and Press waits until a button's handler has run before a test looks at the result.
 * Switches, language and settings live in statics outside the panel, so the tests check them there
 * as well as on the screen. The address rule behind the page buttons has a table of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/PrefStore.h"
#include "engine/ui/Text.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "platform/DesktopHost.h"
#include "screens/OptionPanel.h"
#include "screens/OverlayTools.h"
#include "screens/StartPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

// The scheme may be in capitals, but a host has to follow it: three slashes in a row leave the
// host empty and are refused. So is an address with a space or a line break in it, even when its
// scheme and host are fine.
TEST(WebAddressTest, OnlyHttpAndHttpsWithAHost) {
  const std::pair<const char*, bool> cases[] = {
      {"https://pebblekit.example/delvora/privacy.html", true}, {"http://example.com", true},
      {"HTTPS://Example.com/a", true}, {"", false}, {"https://", false}, {"http:///etc/passwd", false},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"ftp://example.com", false},
      {"https://example.com/a b", false}, {"https://example.com/\n", false}, {"market://details?id=x", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(OverlayTools::IsWebAddress(url), ok) << url;
}

class OptionPanelTest : public support::HomePanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Home());
    Open();
  }
  // Takes back the addresses a test has overridden; they are held outside the session and would
  // otherwise reach the next test.
  void TearDown() override { engine::Settings::Reset(); }
  // Can be called again after the panel was closed. The base class's Open is named in full because
  // this one hides it.
  void Open() {
    panel = HomePanelTest::Open<OptionPanel>("StartPanel", "btn_option", "OptionPanel");
    ASSERT_NE(panel, nullptr);
  }
  // The press animation runs 0.1 s before the handler.
  void Press(const std::string& path) {
    ASSERT_TRUE(s->Tap("OptionPanel", path)) << path;
    s->Seconds(0.15f);
  }

  OptionPanel* panel = nullptr;
};

TEST_F(OptionPanelTest, SwitchesFlipAreStoredAndShowTheirState) {
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  EXPECT_FALSE(s->Shot("option_panel.png").empty());
  struct Case {
    const char* button;
    bool* value;
    engine::Node* open;
    engine::Node* close;
  } cases[] = {{"bg/btn_audio", &PD::isAudio, panel->audio_open, panel->audio_close},
               {"bg/btn_vibrate", &PD::isVibrate, panel->vibrate_open, panel->vibrate_close}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(*c.value);  // a first start has both on
    EXPECT_TRUE(c.open->activeSelf());
    EXPECT_FALSE(c.close->activeSelf());
    // Both switches start on, so an odd number of presses leaves them off, which the read of the
    // stored values below relies on.
    for (bool expected : {false, true, false}) {
      Press(c.button);
      EXPECT_EQ(*c.value, expected);
      EXPECT_EQ(c.open->activeSelf(), expected);
      EXPECT_EQ(c.close->activeSelf(), !expected);
      EXPECT_TRUE(panel->isClick);  // the panel stays usable at once
    }
  }
  // Stored: a fresh read of the profile finds both off.
  PD::isAudio = PD::isVibrate = true;
  // The flags were just turned on in memory only, so finding them off again proves that the values
  // came from the store.
  PD::GetOption();
  EXPECT_FALSE(PD::isAudio);
  EXPECT_FALSE(PD::isVibrate);
}

TEST_F(OptionPanelTest, SoundOffSilencesTheNextPresses) {
  auto& audio = engine::AudioSystem::Get();
  Press("bg/btn_audio");  // off
  // Emptied after the press, because a button's sound is decided before its handler flips the
  // switch: the press that turns sound off can still be heard.
  audio.ClearPlayed();
  Press("bg/btn_vibrate");
  EXPECT_TRUE(audio.Played().empty());
  Press("bg/btn_audio");  // on again: its own press was still silent, the next one plays
  EXPECT_TRUE(audio.Played().empty());
  Press("bg/btn_vibrate");
  ASSERT_EQ(audio.Played().size(), 1u);
  // Compares what follows the last slash. Without a slash rfind gives npos, and adding 1 wraps it
  // to 0, so the whole name is compared.
  EXPECT_EQ(audio.Played()[0].clip.substr(audio.Played()[0].clip.rfind('/') + 1), "Ui1");
}

TEST_F(OptionPanelTest, PagesOpenInTheBrowserAndOtherAddressesAreRefused) {
  Press("bg/btn_agreement");
  EXPECT_EQ(s->boot().host().lastUrl(), engine::Settings::Get("agreement_url"));
  EXPECT_TRUE(panel->isClick);
  Press("bg/btn_privacy");
  EXPECT_EQ(s->boot().host().lastUrl(), engine::Settings::Get("privacy_url"));

  // The privacy page opened last. A refused address must leave it in place, which shows that
  // nothing was handed to the browser.
  const std::string before = s->boot().host().lastUrl();
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(bad);
    engine::Settings::Override("agreement_url", bad);
    // Cleared in each round, so the count of one error belongs to this press alone.
    engine::Log::ClearCaptured();
    Press("bg/btn_agreement");
    EXPECT_EQ(s->boot().host().lastUrl(), before);
    EXPECT_EQ(engine::Log::CountErrors(), 1);
    EXPECT_TRUE(engine::Log::HasCaptured("not an http(s) address", engine::Log::Level::ERROR));
    EXPECT_TRUE(panel->isClick);
  }
}

TEST_F(OptionPanelTest, CloseGoesHomeAndTheNextShowGrowsAgain) {
  Press("bg/btn_close");
  ASSERT_TRUE(Left(panel->node(), "StartPanel"));
  // The content is shrunk to nothing on closing, so the next show has something to grow from; Open
  // below finds it at full size again.
  EXPECT_EQ(panel->bg->localScale(), (engine::Vec3{0, 0, 0}));
  EXPECT_TRUE(s->boot().home()->isClick);
  Open();
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
}

// The close button's handler runs after its press animation; in that frame the home screen is
// back and takes taps, and the options are gone with their content put back to nothing.
TEST_F(OptionPanelTest, CloseBringsTheHomeScreenBackAtOnce) {
  engine::Node* close = s->Find("OptionPanel", "bg/btn_close");
  const engine::Vec3 rest = close->localScale();
  ASSERT_TRUE(s->Tap("OptionPanel", "bg/btn_close"));
  // The pulse: away from its rest scale, then back in the frame the handler runs.
  bool pressed = false;
  // The button is at its rest scale before the pulse as well as after it, so that alone would end
  // the wait at once. The flag remembers that the scale has been seen to change. No step follows,
  // so the checks below see the very frame in which the handler ran.
  ASSERT_TRUE(s->StepUntil(
      [&] {
        pressed = pressed || !(close->localScale() == rest);
        return pressed && close->localScale() == rest;
      },
      30));
  EXPECT_EQ(s->Current(), "StartPanel");
  EXPECT_FALSE(OverlayBoot::Shown(panel->node()));
  EXPECT_EQ(panel->bg->localScale(), (engine::Vec3{0, 0, 0}));
  EXPECT_TRUE(s->boot().home()->isClick);
}

TEST_F(OptionPanelTest, LanguageButtonSwitchesEveryTextAndIsKept) {
  // A missing node or one without a Text gives "(none)", so a wrong path fails as a readable
  // mismatch instead of a crash.
  auto text = [this](const std::string& panel, const std::string& path) {
    engine::Node* n = s->Find(panel, path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  };
  EXPECT_FALSE(engine::PrefStore::Current().HasKey("lang"));  // nothing chosen yet: no key
  EXPECT_EQ(text("OptionPanel", "bg/btn_language/Text"), "English");
  Press("bg/btn_language");
  EXPECT_EQ(PlayerOptions::language, GameLanguage::ch);
  EXPECT_TRUE(panel->isClick);
  const std::pair<std::pair<const char*, const char*>, const char*> zh[] = {
      {{"OptionPanel", "bg/btn_language/Text"}, "中文"},
      {{"OptionPanel", "bg/ribbon/Text"}, "设置"},
      {{"OptionPanel", "bg/sound/Text"}, "声音"},
      {{"OptionPanel", "bg/btn_privacy/Text"}, "隐私政策"},
      {{"StartPanel", "title"}, "深掘者"},  // set by code from a word, on a hidden screen
      {{"StartPanel", "best"}, "最佳 0米"},  // a word, a number and its mark
  };
  // The home screen's texts are checked while it is hidden: a switch has to reach them too,
  // including those put together in code.
  for (const auto& [where, expected] : zh) EXPECT_EQ(text(where.first, where.second), expected) << where.second;
  EXPECT_FALSE(s->Shot("option_panel_zh.png").empty());
  // Read from the store rather than from PlayerOptions; -1 is the fallback for a key that was not
  // written.
  EXPECT_EQ(Pebblekit::ArchivingBase::GetIntData("lang", -1), GameLanguage::ch);

  // There are two languages in turn, so a second press leads back, and texts on both screens have
  // to follow.
  Press("bg/btn_language");
  EXPECT_EQ(PlayerOptions::language, GameLanguage::en);
  EXPECT_EQ(text("OptionPanel", "bg/ribbon/Text"), "SETTINGS");
  EXPECT_EQ(text("StartPanel", "title"), "DELVORA");
  EXPECT_EQ(text("StartPanel", "best"), "BEST 0m");
  EXPECT_EQ(text("OptionPanel", "bg/btn_language/Text"), "English");
}

}  // namespace
