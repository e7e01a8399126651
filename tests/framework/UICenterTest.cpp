/*
 * Drives the panel navigator: opening by name, the kinds of switch, going back, loading from a
 * template, and messages to panels. Panels are children of the navigator's node; they register
 * when first shown or opened, and the first becomes current. Opening updates the current and last
 * names and shows the new panel at once. An animated switch then keeps the mask up and both gates
 * shut until the entrance ends, when the old panel is hidden and put back at rest. The fixture
 * builds its nodes under an inactive root, so nothing starts until a test activates it.
 */
#include "framework/UICenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/PanelObserver.h"
#include "support/FirstFrames.h"
#include "support/Harness.h"

namespace {

using Pebblekit::PanelArgs;
using Pebblekit::PanelBase;
using Pebblekit::UIAnimType;
using Pebblekit::UICenter;

// Counts initialisations and keeps the numbers of the messages it receives. The fixture also
// registers it by name, so a template can create it.
class ProbePanel : public PanelBase {
 public:
  int inits = 0;
  std::vector<int> methods;
  void InitPanel() override { ++inits; }
  void CallPanelMethod(int method, const PanelArgs& data) override { methods.push_back(method); }
};

// A panel the navigator knows by its type.
class HomePanel : public ProbePanel {
 public:
  static constexpr const char* kPanelName = "Home";
};
// Another type under the same name.
class OtherHomePanel : public ProbePanel {
 public:
  // Shares the name of the panel above, so a lookup by type must check the type of the entry it
  // finds as well as the name.
  static constexpr const char* kPanelName = "Home";
};

// Collects panel names in the order in which the navigator reports them as shown.
struct ShownNames : Pebblekit::PanelObserver {
  std::vector<std::string> names;
  void Shown(PanelBase& panel) override { names.push_back(panel.node()->name()); }
};

class UICenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pebblekit::PanelObserver::Wire(&shown);
    engine::ComponentRegistry::RegisterBuiltins();
    engine::ComponentRegistry::Register<ProbePanel>("ProbePanel");
    root = h.world().CreateRoot("UIManager");
    // Inactive while the tree is built: the navigator and the panels a test adds wake together
    // when the root is activated, in child order.
    root->SetActive(false);
    mask = root->CreateChild("mask");
    mask->SetActive(false);
    center = root->AddComponent<UICenter>();
  }
  void TearDown() override {
    // Observer, component registry and templates are process-wide, so all three are undone here.
    // The observer pointer refers to a fixture member and would otherwise dangle.
    Pebblekit::PanelObserver::Wire(nullptr);
    engine::ComponentRegistry::Unregister("ProbePanel");
    engine::Resources::ClearTemplates();
  }

  // A panel child; with_cg gives it the group opacity the cross-fade needs.
  ProbePanel* AddPanel(const std::string& name, bool active, bool with_cg = true) {
    engine::Node* n = root->CreateChild(name);
    // Set before the components are added, so that a hidden panel is neither initialised nor
    // registered by being added.
    n->SetActive(active);
    if (with_cg) n->AddComponent<engine::CanvasGroup>();
    return n->AddComponent<ProbePanel>();
  }
  // Two panels: "A" shown and current, "B" hidden.
  void TwoPanels() {
    a = AddPanel("A", true);
    b = AddPanel("B", false);
    root->SetActive(true);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(center->GetCurrentPanel(), "A");
  }

  // Declared before the harness and so destroyed after it.
  ShownNames shown;
  support::Harness h;
  engine::Node* root = nullptr;
  engine::Node* mask = nullptr;
  UICenter* center = nullptr;
  ProbePanel* a = nullptr;
  ProbePanel* b = nullptr;
};

TEST_F(UICenterTest, FirstPanelToRegisterBecomesCurrent) {
  a = AddPanel("A", true);
  b = AddPanel("B", true);
  // Both panels are active, and A wakes first as the earlier child. B registers as well but does
  // not take over.
  root->SetActive(true);
  EXPECT_EQ(UICenter::instance, center);
  EXPECT_EQ(center->mask, mask);
  EXPECT_FLOAT_EQ(center->screen_width, 1084.f);
  EXPECT_EQ(center->GetCurrentPanel(), "A");
  EXPECT_FALSE(center->last_panel.has_value());
  EXPECT_EQ(center->panel_dict.Count(), 2);
}

TEST_F(UICenterTest, OpeningTheCurrentPanelChangesNothing) {
  TwoPanels();
  // Asking for the current panel must end before any switch work: no last panel, no mask, and the
  // gate stays open.
  center->OpenPanel("A", UIAnimType::LEFTTORIGHT);
  EXPECT_FALSE(center->last_panel.has_value());
  EXPECT_FALSE(mask->activeSelf());
  EXPECT_TRUE(a->isClick);
}

struct SwitchCase {
  UIAnimType anim;
  // True for the kinds that take time and therefore raise the mask and keep the new panel's gate
  // shut meanwhile.
  bool animated;
  bool old_stays_shown;
};

class UICenterSwitchTest : public UICenterTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(UICenterSwitchTest, BookkeepingGatesMaskAndRestore) {
  const SwitchCase c = GetParam();
  TwoPanels();
  center->OpenPanel("B", c.anim);
  // Bookkeeping is done when the switch starts.
  EXPECT_EQ(shown.names, std::vector<std::string>{"B"});
  EXPECT_EQ(center->GetCurrentPanel(), "B");
  EXPECT_EQ(center->last_panel, "A");
  EXPECT_TRUE(b->node()->activeSelf());
  // The old panel stops taking taps in the same call, for the instant kinds too.
  EXPECT_FALSE(a->isClick);
  // B was hidden until now, so this one initialisation comes from OpenPanel.
  EXPECT_EQ(b->inits, 1);
  if (c.animated) {
    EXPECT_TRUE(mask->activeSelf());
    EXPECT_FALSE(b->isClick);
    h.Step(9);  // 0.15 s: half way
    EXPECT_TRUE(mask->activeSelf());
    EXPECT_FALSE(b->isClick);
  }
  // A little more than a whole switch, so for animated kinds the time already stepped only adds
  // slack.
  h.StepSeconds(UICenter::kSwitchSeconds + 0.05f);
  EXPECT_FALSE(mask->activeSelf());
  EXPECT_TRUE(b->isClick);
  // The old panel stays gated after the switch, even when it remains visible; opening it again is
  // what reopens it.
  EXPECT_FALSE(a->isClick);
  EXPECT_EQ(a->node()->activeSelf(), c.old_stays_shown);
  // Whichever property the switch animated, both panels must end at rest, or the next opening
  // would start displaced, scaled or faded.
  EXPECT_EQ(a->node()->localPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(a->node()->localScale(), engine::Vec3::One());
  EXPECT_FLOAT_EQ(a->GetCanvasGroup()->alpha, 1.f);
  EXPECT_EQ(b->node()->localPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(b->node()->localScale(), engine::Vec3::One());
  EXPECT_FLOAT_EQ(b->GetCanvasGroup()->alpha, 1.f);
}

INSTANTIATE_TEST_SUITE_P(AllSwitches, UICenterSwitchTest,
                         ::testing::Values(SwitchCase{UIAnimType::NONE, false, false},
                                           SwitchCase{UIAnimType::SUPERIMPOSED, false, true},
                                           SwitchCase{UIAnimType::LEFTTORIGHT, true, false},
                                           SwitchCase{UIAnimType::RIGHTTOLEFT, true, false},
                                           SwitchCase{UIAnimType::MINTOMAX, true, false},
                                           SwitchCase{UIAnimType::ALPHA, true, false}));

// The animated switches frame by frame: the old panel is put away and the new one takes the
// taps in the frame the entrance ends. The old panel destroyed mid-switch leaves the slides
// and the zoom to finish (a cross-fade, which waits on the old panel's fade, stays masked);
// the new one destroyed mid-switch leaves the mask up (and the old one out, but for a fade).
TEST_P(UICenterSwitchTest, AnimatedSwitchKeepsItsFrames) {
  const SwitchCase c = GetParam();
  // The instant kinds have no frames to follow, so the test passes for them without checking
  // anything.
  if (!c.animated) return;
  const bool fade = c.anim == UIAnimType::ALPHA;
  enum class Cut { NONE, OLD, NEW };
  for (const Cut cut : {Cut::NONE, Cut::OLD, Cut::NEW}) {
    SCOPED_TRACE(static_cast<int>(cut));
    // From the second round on the root is already active, so A registers as soon as it is added,
    // not when the root wakes.
    TwoPanels();
    const engine::Ref<engine::Node> old_alive(a->node()), new_alive(b->node());
    support::FirstFrames f(h);
    f.Mark("old_hidden", [&] { return old_alive && !a->node()->activeSelf(); })
        .Mark("old_restored", [&] {
          // Being at rest counts only once the panel is hidden, because it is also at rest before
          // the switch has moved it.
          return old_alive && !a->node()->activeSelf() && a->node()->localPosition() == engine::Vec3(0, 0, 0) &&
                 a->node()->localScale() == engine::Vec3::One() && a->GetCanvasGroup()->alpha == 1.f;
        })
        .Mark("new_gate", [&] { return new_alive && b->isClick; })
        .Mark("mask_off", [&] { return !mask->activeSelf(); });
    center->OpenPanel("B", c.anim);
    // Ten of the 18 frames, so the destruction below falls inside the switch.
    f.Run(10);
    if (cut == Cut::OLD) engine::Node::Destroy(a->node());
    if (cut == Cut::NEW) engine::Node::Destroy(b->node());
    // Forty frames in total, more than twice the switch, so a "-" means the event did not come,
    // not that it was late.
    f.Run(30);
    // At 60 frames a second, 18 frames are the 0.3 s of a switch, and all four events must share
    // that frame.
    std::string want = "old_hidden@18 old_restored@18 new_gate@18 mask_off@18";
    if (cut == Cut::OLD)
      want = fade ? "old_hidden@- old_restored@- new_gate@- mask_off@-" : "old_hidden@- old_restored@- new_gate@18 mask_off@18";
    if (cut == Cut::NEW)
      want = fade ? "old_hidden@18 old_restored@18 new_gate@- mask_off@-" : "old_hidden@- old_restored@- new_gate@- mask_off@-";
    EXPECT_EQ(f.Text(), want);
    // A fresh pair of panels for the next case.
    for (const engine::Ref<engine::Node>& n : {old_alive, new_alive})
      if (n) engine::Node::Destroy(n.get());
    h.Step();
    // The next round uses the same names on the same navigator. Entries and current name must go,
    // or the new A would not become current as TwoPanels expects; the mask may still be up after a
    // cut.
    center->panel_dict.Remove("A");
    center->panel_dict.Remove("B");
    center->current_panel.reset();
    center->last_panel.reset();
    mask->SetActive(false);
  }
}

TEST_F(UICenterTest, SlidesStartOffScreenOnTheirSide) {
  TwoPanels();
  struct Case {
    UIAnimType anim;
    ProbePanel* in;
    ProbePanel* out;
    float new_start;
  };
  // The second case goes back from B to A, so it relies on the first having ended with B current.
  for (Case c : {Case{UIAnimType::LEFTTORIGHT, b, a, -1084.f}, Case{UIAnimType::RIGHTTOLEFT, a, b, 1084.f}}) {
    SCOPED_TRACE(static_cast<int>(c.anim));
    center->OpenPanel(c.in->node()->name(), c.anim);
    // Read before any frame is stepped: the panel must be placed off screen by the opening call
    // itself, or it would flash at its rest position.
    EXPECT_FLOAT_EQ(c.in->node()->localPosition().x, c.new_start);
    h.Step(9);
    const float x_in = c.in->node()->localPosition().x;
    const float x_out = c.out->node()->localPosition().x;
    // A positive product means the same sign as the start. On its way from -1084 the new panel's x
    // is still negative, while the old one's is positive.
    EXPECT_GT(x_in * c.new_start, 0.f);  // still on its own side, on its way in
    EXPECT_LT(std::abs(x_in), 1084.f);
    EXPECT_LT(x_out * c.new_start, 0.f);  // the old one leaves the other way
    h.StepSeconds(0.3f);
    EXPECT_FALSE(c.out->node()->activeSelf());
    EXPECT_EQ(c.out->node()->localPosition(), engine::Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(c.in->node()->localPosition().x, 0.f);
  }
}

// A 3:4 window lays the panels out 1440 wide (then shrinks them to the canvas): a slide that
// started 1084 away would begin with a third of the new panel already on screen.
TEST_F(UICenterTest, SlidesOnAWideWindowStartClearOfIt) {
  TwoPanels();
  h.nullRenderer()->SetOutputSize(720, 960);
  // Lets a frame pass so the canvas takes up the new output size before the slide reads the width.
  h.Step();
  center->OpenPanel("B", UIAnimType::LEFTTORIGHT);
  // The layout width of 1440 plus a margin of 4. The screen_width field keeps its 1084, so the
  // slide has to use the actual layout and not that field.
  EXPECT_FLOAT_EQ(b->node()->localPosition().x, -1444.f);
  EXPECT_FLOAT_EQ(center->screen_width, 1084.f);
  h.nullRenderer()->SetOutputSize(540, 960);
}

TEST_F(UICenterTest, CrossFadeWithoutGroupOpacityIsAnInstantReplace) {
  // Only the outgoing panel lacks the group; one side without it is enough to give up the fade.
  a = AddPanel("A", true, false);
  b = AddPanel("B", false);
  root->SetActive(true);
  center->OpenPanel("B", UIAnimType::ALPHA);
  // Checked without stepping a frame: the replacement is finished when OpenPanel returns.
  EXPECT_FALSE(mask->activeSelf());
  EXPECT_FALSE(a->node()->activeSelf());
  EXPECT_TRUE(b->isClick);
}

TEST_F(UICenterTest, UnknownSwitchKindSwitchesNothing) {
  TwoPanels();
  // A value outside the switch kinds used in these tests, made by a cast to reach the fallback.
  center->OpenPanel("B", static_cast<UIAnimType>(9));
  EXPECT_EQ(center->GetCurrentPanel(), "A");
  EXPECT_FALSE(b->node()->activeSelf());
  // The panel was still initialised and registered on the way.
  EXPECT_EQ(b->inits, 1);
}

TEST_F(UICenterTest, ReturnGoesBackOneStepOnly) {
  TwoPanels();
  // Nothing has been opened yet, so there is no panel to go back to.
  EXPECT_FALSE(center->ReturnPrevPanel());
  center->OpenPanel("B", UIAnimType::NONE);
  EXPECT_TRUE(center->ReturnPrevPanel(UIAnimType::NONE));
  EXPECT_EQ(shown.names, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(center->GetCurrentPanel(), "A");
  // Going back uses up the last panel instead of storing B in its place. Otherwise repeated
  // returns would swap the two panels for ever.
  EXPECT_FALSE(center->last_panel.has_value());
  EXPECT_TRUE(a->node()->activeSelf());
  EXPECT_FALSE(b->node()->activeSelf());
  EXPECT_FALSE(center->ReturnPrevPanel(UIAnimType::NONE));
}

TEST_F(UICenterTest, ReturnWithAlphaCrossFades) {
  TwoPanels();
  // Switched without animation, so that only the return is left to fade.
  center->OpenPanel("B", UIAnimType::NONE);
  ASSERT_TRUE(center->ReturnPrevPanel(UIAnimType::ALPHA));
  EXPECT_TRUE(mask->activeSelf());
  h.Step(9);
  // Half way through, both panels must be partly transparent: A coming in, B going out.
  EXPECT_GT(a->GetCanvasGroup()->alpha, 0.f);
  EXPECT_LT(a->GetCanvasGroup()->alpha, 1.f);
  EXPECT_LT(b->GetCanvasGroup()->alpha, 1.f);
  h.StepSeconds(0.3f);
  EXPECT_FALSE(b->node()->activeSelf());
  // B is hidden by now, yet its opacity must be back at full for its next opening.
  EXPECT_FLOAT_EQ(b->GetCanvasGroup()->alpha, 1.f);
  EXPECT_TRUE(a->isClick);
  EXPECT_FALSE(mask->activeSelf());
}

TEST_F(UICenterTest, SuperimposedPanelBeneathStaysShownButGated) {
  TwoPanels();
  center->OpenPanel("B", UIAnimType::SUPERIMPOSED);
  EXPECT_TRUE(a->node()->activeSelf());
  EXPECT_FALSE(a->isClick);
  // Moved away while it lies beneath, to show that opening resets the position even of a panel
  // that was not hidden.
  a->node()->SetLocalPosition({5, 0, 0});
  center->OpenPanel("A", UIAnimType::NONE);
  EXPECT_TRUE(a->isClick);
  EXPECT_FALSE(b->node()->activeSelf());
  EXPECT_EQ(a->node()->localPosition(), engine::Vec3(0, 0, 0));
}

TEST_F(UICenterTest, UnknownPanelNameLogsAndChangesNothing) {
  TwoPanels();
  engine::Log::ClearCaptured();
  // There is neither a child nor a template of this name, so the opening fails before any state
  // changes.
  center->OpenPanel("NoSuchPanel", UIAnimType::NONE);
  EXPECT_TRUE(engine::Log::HasCaptured("NoSuchPanel", engine::Log::Level::ERROR));
  EXPECT_EQ(center->GetCurrentPanel(), "A");
  EXPECT_FALSE(center->last_panel.has_value());
  EXPECT_FALSE(mask->activeSelf());
}

TEST_F(UICenterTest, PanelIsLoadedFromItsTemplateOnce) {
  TwoPanels();
  std::string error;
  // The template is looked up as "UIPanel/" plus the panel name, and the new node takes that panel
  // name, not the "whatever" written in the template.
  ASSERT_TRUE(engine::Resources::AddTemplate(
      "UIPanel/Loaded", R"({"name": "whatever", "components": [{"type": "CanvasGroup"}, {"type": "ProbePanel"}]})",
      &error))
      << error;
  center->OpenPanel("Loaded", UIAnimType::NONE);
  engine::Node* n = root->Find("Loaded");
  ASSERT_NE(n, nullptr);
  auto* p = n->GetComponent<ProbePanel>();
  EXPECT_EQ(p->inits, 1);
  EXPECT_EQ(center->GetCurrentPanel(), "Loaded");
  // Below the mask, so the mask still covers it.
  EXPECT_LT(n->SiblingIndex(), mask->SiblingIndex());
  // Leaves the loaded panel and comes back: the second opening must find the hidden child instead
  // of loading another copy.
  center->OpenPanel("A", UIAnimType::NONE);
  center->OpenPanel("Loaded", UIAnimType::NONE);
  int copies = 0;
  for (int i = 0; i < root->ChildCount(); ++i) copies += root->GetChild(i)->name() == "Loaded";
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(p->inits, 1);
}

TEST_F(UICenterTest, NodeWithoutPanelIsNeitherOpenedNorReturnedTo) {
  TwoPanels();
  root->CreateChild("Plain")->SetActive(false);
  // The child is found by name but has no panel component, so the current panel must stay.
  center->OpenPanel("Plain", UIAnimType::NONE);
  EXPECT_EQ(center->GetCurrentPanel(), "A");
  // A last panel that cannot be found as a panel: the return fails.
  center->last_panel = "Plain";
  // The name was set by hand above, because opening "Plain" cannot make it the last panel.
  EXPECT_FALSE(center->ReturnPrevPanel(UIAnimType::NONE));
  EXPECT_EQ(center->GetCurrentPanel(), "A");
}

TEST_F(UICenterTest, MessagesReachOnlyRegisteredPanels) {
  TwoPanels();
  engine::Log::ClearCaptured();
  center->CallPanelMethod("A", 4, {std::any(7)});
  center->CallPanelMethod("B", 4);  // hidden and never opened: not registered
  center->CallPanelMethod("Nobody", 1);
  EXPECT_EQ(a->methods, std::vector<int>{4});
  EXPECT_TRUE(b->methods.empty());
  // Messages to unregistered names are dropped without an error, so callers need not check first.
  EXPECT_EQ(engine::Log::CountErrors(), 0);
  center->LogoutPanel("A");
  // Removing a name that is already gone must do no harm.
  center->LogoutPanel("A");
  center->CallPanelMethod("A", 5);
  EXPECT_EQ(a->methods, std::vector<int>{4});
}

TEST_F(UICenterTest, RegisteringANameAgainReplacesTheEntry) {
  TwoPanels();
  // Hidden, so it does not register under its own name; the call below gives it the name "A"
  // instead.
  auto* other = AddPanel("Other", false);
  center->RegisterPanel("A", other);
  center->CallPanelMethod("A", 3);
  EXPECT_EQ(other->methods, std::vector<int>{3});
  EXPECT_TRUE(a->methods.empty());
  // The current panel is kept as a name, so exchanging the entry behind that name does not change
  // it.
  EXPECT_EQ(center->GetCurrentPanel(), "A");
}

TEST_F(UICenterTest, PanelOfATypeIsFoundOnlyWhileRegistered) {
  engine::Node* n = root->CreateChild("Home");
  n->SetActive(false);
  auto* home = n->AddComponent<HomePanel>();
  root->SetActive(true);
  // Not shown nor opened yet: not registered.
  EXPECT_EQ(UICenter::GetPanel<HomePanel>(), nullptr);
  center->OpenPanel("Home", UIAnimType::NONE);
  EXPECT_EQ(UICenter::GetPanel<HomePanel>(), home);
  // An entry "Home" exists but holds another type, so the lookup gives null rather than a pointer
  // of the wrong type.
  EXPECT_EQ(UICenter::GetPanel<OtherHomePanel>(), nullptr);
  engine::Node::Destroy(n);
  h.Step();
  // Destroying the panel must also remove its entry, or this lookup would return a dangling
  // pointer.
  EXPECT_EQ(UICenter::GetPanel<HomePanel>(), nullptr);
  // With the navigator gone there is none to find.
  auto* again = root->CreateChild("Home")->AddComponent<HomePanel>();
  // This node is active under an active root, so the panel registers when it is added, without
  // being opened.
  ASSERT_EQ(UICenter::GetPanel<HomePanel>(), again);
  engine::Node::Destroy(root);
  h.Step();
  // The static pointer must be cleared along with the navigator, since GetPanel is called without
  // an object and depends on it.
  EXPECT_EQ(UICenter::instance, nullptr);
  EXPECT_EQ(UICenter::GetPanel<HomePanel>(), nullptr);
}

}  // namespace
