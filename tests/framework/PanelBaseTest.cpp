/*
 * Checks how a panel initialises, binds buttons, texts and images by child path, and gates its
 * clicks. An accepted click closes the panel's gate, isClick; an animated one also plays a sound
 * and pulses the button's scale, and the handler runs when the pulse lands. The gate then opens
 * again only if the binding asks for it or has no handler. Time moves only through the harness,
 * and six frames make one whole press. Each test starts with one registered panel and a button at
 * bg/btn.
 */
#include "framework/PanelBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/PanelSounds.h"
#include "framework/UICenter.h"
#include "support/FirstFrames.h"
#include "support/Harness.h"

namespace {

using Pebblekit::PanelBase;
using Pebblekit::UICenter;

// Records the sound names instead of playing them, so a test can count how many clicks were
// accepted.
struct Sounds : Pebblekit::PanelSounds {
  std::vector<std::string> played;
  void Play(const std::string& name) override { played.push_back(name); }
};

class CountingPanel : public PanelBase {
 public:
  int inits = 0;
  void InitPanel() override { ++inits; }
};

class PanelBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::RegisterBuiltins();
    root = h.world().CreateRoot("UIManager");
    // The navigator comes before the panel: on an active node the panel initialises and registers
    // as soon as it is added, without waiting for a frame.
    center = root->AddComponent<UICenter>();
    panel_node = root->CreateChild("Probe");
    panel = panel_node->AddComponent<CountingPanel>();
    button_node = panel_node->CreateChild("bg")->CreateChild("btn");
    button = button_node->AddComponent<engine::Button>();
    Pebblekit::PanelSounds::Wire(&sounds);
    // Drops lines logged during setup, since some tests check the exact number of captured lines.
    engine::Log::ClearCaptured();
  }
  // The wired pointer refers to a member of this fixture and would dangle once the fixture is
  // destroyed.
  void TearDown() override { Pebblekit::PanelSounds::Wire(nullptr); }

  support::Harness h;
  engine::Node* root = nullptr;
  UICenter* center = nullptr;
  engine::Node* panel_node = nullptr;
  CountingPanel* panel = nullptr;
  engine::Node* button_node = nullptr;
  engine::Button* button = nullptr;
  Sounds sounds;
  int calls = 0;
};

TEST_F(PanelBaseTest, InitialisesAndRegistersOnce) {
  EXPECT_TRUE(panel->isInit);
  EXPECT_EQ(panel->inits, 1);
  EXPECT_EQ(center->GetCurrentPanel(), "Probe");
  // The navigator's call finds it initialised but fetches the group opacity again.
  auto* cg = panel_node->AddComponent<engine::CanvasGroup>();
  panel->UICenterInitPanel();
  EXPECT_EQ(panel->inits, 1);
  EXPECT_EQ(panel->GetCanvasGroup(), cg);
  // The second call must not add another entry for the same panel.
  EXPECT_EQ(center->panel_dict.Count(), 1);
}

TEST_F(PanelBaseTest, NavigatorOpenBeforeFirstShowInitialisesOnce) {
  engine::Node* hidden = root->CreateChild("Hidden");
  // Hidden before the component is added; on an active node the panel would initialise right away
  // and the navigator would not be first.
  hidden->SetActive(false);
  auto* p = hidden->AddComponent<CountingPanel>();
  EXPECT_FALSE(p->isInit);
  p->UICenterInitPanel();
  EXPECT_EQ(p->inits, 1);
  hidden->SetActive(true);
  h.Step(2);
  EXPECT_EQ(p->inits, 1);
}

TEST_F(PanelBaseTest, AnimatedClickPlaysSoundPulsesThenRuns) {
  // A rest scale of 2 shows that the pulse is relative: pressed is 2 * 1.2 = 2.4, and the end must
  // be 2, not 1.
  button_node->SetLocalScale({2, 2, 1});
  ASSERT_EQ(panel->BindButton(panel_node, "bg/btn", [this] { ++calls; }), button);
  ASSERT_TRUE(button->SimulateClick());
  EXPECT_EQ(sounds.played, std::vector<std::string>{"Ui1"});
  // The gate closes within the click itself, while the handler still waits for the pulse.
  EXPECT_FALSE(panel->isClick);
  EXPECT_EQ(calls, 0);
  h.Step(3);  // 0.05 s: at the pressed scale
  EXPECT_NEAR(button_node->localScale().x, 2.4f, 0.01f);
  // A second click during the pulse is ignored.
  button->SimulateClick();
  // With the three frames before, seven have passed, one more than the press takes.
  h.Step(4);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(button_node->localScale().x, 2.f, 0.001f);
  EXPECT_EQ(sounds.played.size(), 1u);
  // The handler leaves the whole panel gated.
  EXPECT_FALSE(panel->isClick);
  // Bound without auto-open, the gate is still shut after the handler, so this click must do
  // nothing, even after the eight frames below.
  button->SimulateClick();
  h.Step(8);
  EXPECT_EQ(calls, 1);
}

TEST_F(PanelBaseTest, GateReopensWithAutoOpenOrWithoutHandler) {
  struct Case {
    bool anim;
    bool has_handler;
    bool auto_open;
    // Expected to be auto_open or no handler, with or without the animation. For example, {true,
    // true, false} stays shut, while {true, false, false} opens because no handler is there to do
    // it.
    bool gate_after;
  };
  const Case cases[] = {
      {true, true, true, true},   {true, false, false, true}, {true, true, false, false},
      {false, true, true, true}, {false, false, false, true}, {false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.anim << c.has_handler << c.auto_open);
    engine::Node* n = panel_node->CreateChild("b");
    auto* b = n->AddComponent<engine::Button>();
    // Opened by hand, because the case before may have left the shared panel's gate shut.
    panel->isClick = true;
    int ran = 0;
    Pebblekit::Callback cb;
    if (c.has_handler) cb = [&ran] { ++ran; };
    sounds.played.clear();
    // A null path binds the button on the given node itself.
    panel->BindButton(n, nullptr, cb, c.anim, c.auto_open);
    b->SimulateClick();
    if (!c.anim) EXPECT_EQ(ran, c.has_handler ? 1 : 0);  // at once, no sound
    h.Step(8);
    // Checked again after the frames, so that a handler running late or twice is caught.
    EXPECT_EQ(ran, c.has_handler ? 1 : 0);
    EXPECT_EQ(panel->isClick, c.gate_after);
    EXPECT_EQ(sounds.played.size(), c.anim ? 1u : 0u);
    engine::Node::Destroy(n);
    h.Step();
  }
}

// Another effect on the same button may kill its tweens mid-pulse (a pop, a highlight). The tap
// still lands once: the handler runs, the button is back at its rest scale, and the gate opens
// again when the rule says so, instead of staying shut for good.
TEST_F(PanelBaseTest, KilledPulseStillLandsTheTapOnce) {
  struct Case {
    int kill_after_frames;  // the press takes 3 frames down and 3 back
    bool has_handler;
  };
  // Frame 1 falls in the way down and frame 4 in the way back, so the kill hits each half, with
  // and without a handler.
  for (const Case c : {Case{1, true}, Case{4, true}, Case{1, false}, Case{4, false}}) {
    SCOPED_TRACE(::testing::Message() << "kill after " << c.kill_after_frames << " frames, handler " << c.has_handler);
    engine::Node* n = panel_node->CreateChild("b");
    n->SetLocalScale({2, 2, 1});
    auto* b = n->AddComponent<engine::Button>();
    panel->isClick = true;
    int ran = 0;
    Pebblekit::Callback cb;
    if (c.has_handler) cb = [&ran] { ++ran; };
    panel->BindButton(n, nullptr, cb);
    ASSERT_TRUE(b->SimulateClick());
    h.Step(c.kill_after_frames);
    ASSERT_NE(n->localScale().x, 2.f) << "the pulse is under way";
    engine::tw::Kill(n);
    // No frame passes between the kill and these checks: handler, scale and gate must all be
    // settled by the kill call itself.
    EXPECT_EQ(ran, c.has_handler ? 1 : 0);
    EXPECT_EQ(n->localScale(), (engine::Vec3{2, 2, 1}));
    EXPECT_EQ(panel->isClick, !c.has_handler);
    // Twice the length of a press, enough for a leftover tween to run the handler again.
    h.Step(12);
    EXPECT_EQ(ran, c.has_handler ? 1 : 0) << "once";
    engine::Node::Destroy(n);
    h.Step();
  }
}

// The press frame by frame, and what cuts into it: the panel hidden (the press plays on), the
// button's tweens killed in either half or completed at once (the tap lands in that call), the
// button destroyed (nothing lands, the gate stays shut).
TEST_F(PanelBaseTest, PressKeepsItsFrames) {
  enum class Cut { NONE, HIDE, KILL_DOWN, KILL_BACK, COMPLETE_DOWN, DESTROY };
  struct Case {
    Cut cut;
    int at;  // the frame after which it cuts in
    // Each mark shows the first frame in which its condition held, or "-" if none did. A kill
    // after frame 1 runs the handler before frame 2, so it reads landed@2. Completing after frame
    // 1 ends only the way down; the three frames back still follow, which gives landed@4.
    const char* want;
  } cases[] = {
      {Cut::NONE, 2, "down@3 landed@6 gate@6"},          {Cut::HIDE, 2, "down@3 landed@6 gate@6"},
      {Cut::KILL_DOWN, 1, "down@- landed@2 gate@2"},     {Cut::KILL_BACK, 5, "down@3 landed@6 gate@6"},
      {Cut::COMPLETE_DOWN, 1, "down@- landed@4 gate@4"}, {Cut::DESTROY, 2, "down@- landed@- gate@-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cut));
    engine::Node* n = panel_node->CreateChild("b");
    n->SetLocalScale({2, 2, 1});
    auto* b = n->AddComponent<engine::Button>();
    // The node may be destroyed during the run, so the raw pointer is used only while this
    // reference is still set.
    const engine::Ref<engine::Node> alive(n);
    panel->isClick = true;
    int ran = 0;
    // Auto-open is on, so the gate mark can be reached although there is a handler.
    panel->BindButton(n, nullptr, [&ran] { ++ran; }, true, true);
    support::FirstFrames f(h);
    f.Mark("down", [&] { return alive && std::abs(n->localScale().x - 2.4f) < 1e-4f; })
        .Mark("landed", [&] { return ran == 1; })
        .Mark("gate", [&] { return panel->isClick; });
    ASSERT_TRUE(b->SimulateClick());
    f.Run(c.at);
    if (c.cut == Cut::HIDE) panel_node->SetActive(false);
    if (c.cut == Cut::KILL_DOWN || c.cut == Cut::KILL_BACK) engine::tw::Kill(n);
    // The second argument completes the running tween instead of dropping it, so the handler does
    // not run in this call.
    if (c.cut == Cut::COMPLETE_DOWN) engine::tw::Kill(n, true);
    if (c.cut == Cut::DESTROY) engine::Node::Destroy(n);
    if (c.cut == Cut::KILL_DOWN || c.cut == Cut::KILL_BACK || c.cut == Cut::COMPLETE_DOWN)
      EXPECT_EQ(ran, c.cut == Cut::COMPLETE_DOWN ? 0 : 1) << "a kill lands the tap in that call";
    // Brings each case to 12 frames in total, wherever the cut fell.
    f.Run(12 - c.at);
    EXPECT_EQ(f.Text(), c.want);
    EXPECT_EQ(ran, c.cut == Cut::DESTROY ? 0 : 1) << "once";
    if (alive) EXPECT_EQ(n->localScale(), (engine::Vec3{2, 2, 1}));
    // Undoes the HIDE cut, since the next case uses the same panel.
    panel_node->SetActive(true);
    if (alive) engine::Node::Destroy(n);
    h.Step();
  }
}

TEST_F(PanelBaseTest, ClosedGateIgnoresClicks) {
  // Without the animation the handler runs inside SimulateClick, so no frames are stepped here.
  panel->BindButton(panel_node, "bg/btn", [this] { ++calls; }, false, true);
  panel->CloseClick();
  button->SimulateClick();
  EXPECT_EQ(calls, 0);
  panel->OpenClick();
  button->SimulateClick();
  EXPECT_EQ(calls, 1);
}

TEST_F(PanelBaseTest, UnbindableButtonIsLoggedAndNull) {
  // A node that exists but has no Button must fail in the same way as a path that leads nowhere.
  panel_node->CreateChild("plain");
  for (const char* path : {"bg/missing", "plain"}) {
    SCOPED_TRACE(path);
    engine::Log::ClearCaptured();
    EXPECT_EQ(panel->BindButton(panel_node, path, [] {}), nullptr);
    ASSERT_EQ(engine::Log::Captured().size(), 2u);
    EXPECT_EQ(engine::Log::Captured()[0].text, "绑定按键失败!");
    EXPECT_EQ(engine::Log::Captured()[1].level, engine::Log::Level::ERROR);
  }
}

TEST_F(PanelBaseTest, BindTextWritesContentAndLogsFailures) {
  auto* text = panel_node->CreateChild("label")->AddComponent<engine::Text>();
  EXPECT_EQ(panel->BindText(panel_node, "label", std::string("BEST 40m")), text);
  EXPECT_EQ(text->text, "BEST 40m");
  // Without content the call only looks the text up, so what was written before stays.
  EXPECT_EQ(panel->BindText(panel_node, "label"), text);
  EXPECT_EQ(text->text, "BEST 40m");
  EXPECT_EQ(panel->BindText(panel_node, "nothing", std::string("x")), nullptr);
  ASSERT_EQ(engine::Log::Captured().size(), 1u);
  // Finding the phrase at position 0 tests the beginning only; the rest of the line is left open.
  EXPECT_EQ(engine::Log::Captured()[0].text.rfind("Bind text err!!!\n", 0), 0u);
}

TEST_F(PanelBaseTest, BindImageFailsQuietly) {
  auto* image = panel_node->CreateChild("pic")->AddComponent<engine::Image>();
  EXPECT_EQ(panel->BindImage(panel_node, "pic"), image);
  // "bg" exists but carries no Image. A missing component, a missing child and a null parent all
  // give null, and unlike the button and text bindings they log nothing.
  EXPECT_EQ(panel->BindImage(panel_node, "bg"), nullptr);
  EXPECT_EQ(panel->BindImage(panel_node, "nowhere"), nullptr);
  EXPECT_EQ(panel->BindImage(nullptr, "pic"), nullptr);
  EXPECT_TRUE(engine::Log::Captured().empty());
}

}  // namespace
