/*
 * Turns key presses into pointer taps on the game's own buttons, and draws the pause card, the
 * help card and the focus frame. A world hook runs Tick after the update; Tick first releases the
 * previous tap, then either handles the paused state or reads the keys and redraws the focus.
 * Press, Back and the sound switch look for a live button and give its centre to Tap, which
 * injects a press and leaves the release to the next Tick. The focus is a button plus the panel it
 * was set on, and is dropped once that panel is no longer the current one.
 */
#include "desktop/DesktopControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/GamePause.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/UICenter.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopUi.h"
#include "platform/Toast.h"

using engine::Input;
using engine::Vec2;

namespace {

// The screens the game is played on; every other panel is a side screen.
bool MainScreen(const std::string& name) { return name == "LogoPanel" || name == "StartPanel" || name == "GamePanel"; }

// The names a screen's main button goes by, most wanted first.
constexpr const char* kMainNames[] = {"btn_start", "btn_get", "btn_close"};

// Null counts as not live, so callers can pass the result of a GetComponent that found nothing.
bool Live(const engine::Button* b) { return b && b->interactable && b->isActiveAndEnabled() && b->node()->activeInHierarchy(); }

// WorldRect has y growing down and the pointer has y growing up, hence the flip: on a canvas 1920
// high, a button at y 100 and 80 high has its centre at 1920 - 140 = 1780. A node without a
// RectTransform gives {0, 0}.
Vec2 CentreOf(engine::Button* b) {
  auto* rt = b->node()->GetComponent<engine::RectTransform>();
  if (rt == nullptr) return {};
  const engine::Rect r = rt->WorldRect();
  return {r.x + r.w * 0.5f, Input::canvasHeight() - (r.y + r.h * 0.5f)};
}

// Live buttons under a node, in hierarchy (drawing) order.
void Buttons(engine::Node* n, std::vector<engine::Button*>& out) {
  // An inactive node ends the walk here, so its whole subtree is skipped.
  if (!n->activeInHierarchy()) return;
  if (auto* b = n->GetComponent<engine::Button>(); Live(b)) out.push_back(b);
  for (int i = 0; i < n->ChildCount(); ++i) Buttons(n->GetChild(i), out);
}

bool Pressed(int key) { return Input::GetKeyDown(key); }

bool Confirm() { return Pressed(SDLK_RETURN) || Pressed(SDLK_KP_ENTER) || Pressed(SDLK_SPACE); }

engine::Node* Card(const char* name, const std::vector<std::string>& lines, float top, float line_h, float size) {
  engine::Node* root = DesktopUi::NewScreen(name);
  if (root == nullptr) return nullptr;
  // Fills the screen and takes every tap, so nothing below is pressed while it shows.
  DesktopUi::Fill(root, "dim", engine::Color::FromHex("#0b1020c8"));
  const float h = top * 2 + line_h * float(lines.size());
  engine::Node* card = DesktopUi::Box(root, "card", {0.5f, 0.5f}, {0, 0}, {900, h}, engine::Color::FromHex("#23284af0"));
  for (size_t i = 0; i < lines.size(); ++i)
    DesktopUi::Label(card, "line" + std::to_string(i), {0.5f, 1.f}, {0, -top - line_h * float(i)}, {860, line_h},
                     lines[i], i == 0 ? size * 1.4f : size);
  return root;
}

}  // namespace

DesktopControls::DesktopControls(engine::World& world)
    : world_(world), pause_state_(world.Service<engine::GamePause>()) {
  hook_ = world_.AddHook(engine::World::Phase::AFTER_UPDATE, [this](engine::World&) { Tick(); });
}

// The hook's lambda holds this, so it has to be removed before the object goes.
DesktopControls::~DesktopControls() { world_.RemoveHook(hook_); }

const std::vector<int32_t>& DesktopControls::KeyMap() {
  static const std::vector<int32_t> lines = {KEY_STEER,      KEY_MAIN,      KEY_BACK,        KEY_PAUSE, KEY_SOUND,
                                             KEY_HELP,       KEY_FULLSCREEN, KEY_PAD_STEER, KEY_PAD_BUTTONS};
  return lines;
}

void DesktopControls::Tick() {
  // The release comes one Tick after the press and at the same point, so the button is seen held
  // down before it is let go. It stands ahead of the pause branch so that a tap made just before a
  // pause is still released.
  if (release_at_) {
    Input::InjectPointer(false, *release_at_);
    release_at_.reset();
  }
  // Focus loss pauses through the App; the card stays up until the player resumes.
  if (pause_state_.paused(engine::GamePause::FOCUS) && !pause_state_.paused(engine::GamePause::PLAYER)) Pause(true);
  if (pause_state_.paused(engine::GamePause::PLAYER)) {
    WhilePaused();
    return;
  }
  OnKeys();
  DrawFocus();
}

void DesktopControls::WhilePaused() {
  // The pause flag and the card are separate state: if the flag is set with no card up, one is
  // made here.
  if (!pause_) Pause(true);
  // While the focus pause is still set, neither a key nor a click resumes the game.
  if (pause_state_.paused(engine::GamePause::FOCUS)) return;
  const bool tapped = Input::GetMouseButtonDown(0);
  if (Pressed(SDLK_p) || Pressed(SDLK_ESCAPE) || Confirm() || tapped) Pause(false);
}

// The order of the tests is the order of precedence: pause, sound, help, then the screen itself. M
// comes before the help test and so works with the help card open; the keys after it do not reach
// the game until the card is closed.
void DesktopControls::OnKeys() {
  if (Pressed(SDLK_p)) {
    Pause(true);
    return;
  }
  if (Pressed(SDLK_m)) SwitchSound();
  if (Pressed(SDLK_F1) || Pressed(SDLK_QUESTION)) {
    ShowHelp(!help_);
    return;
  }
  if (help_) {
    if (Pressed(SDLK_ESCAPE) || Confirm() || Input::GetMouseButtonDown(0)) ShowHelp(false);
    return;
  }
  if (Pressed(SDLK_ESCAPE)) Back();
  else if (Confirm()) Press();
  // On the main screens the arrow keys and WASD do nothing here.
  if (!SideScreen()) return;
  if (Pressed(SDLK_LEFT) || Pressed(SDLK_a)) MoveFocus(Dir::LEFT);
  if (Pressed(SDLK_RIGHT) || Pressed(SDLK_d)) MoveFocus(Dir::RIGHT);
  if (Pressed(SDLK_UP) || Pressed(SDLK_w)) MoveFocus(Dir::UP);
  if (Pressed(SDLK_DOWN) || Pressed(SDLK_s)) MoveFocus(Dir::DOWN);
}

void DesktopControls::SwitchSound() {
  // With the options on screen, their own switch is pressed, so it shows the change.
  engine::Node* panel = CurrentPanel();
  engine::Node* sw = panel && panel->name() == "OptionPanel" ? panel->Find("bg/btn_audio") : nullptr;
  if (auto* b = sw ? sw->GetComponent<engine::Button>() : nullptr; Live(b)) {
    Tap(CentreOf(b));
    return;
  }
  // Away from the options no switch shows the change, so a toast does. isAudio is read after
  // ChangeAudio, so the words name the new state.
  PlayerDataManager::ChangeAudio();
  Toast::Show(GameLanguage::GetWords(PlayerDataManager::isAudio ? SOUND_ON : SOUND_OFF));
}

// Can be repeated without harm: the card is made when there is none and destroyed when there is
// one, so Tick and WhilePaused need not check which of them came first.
void DesktopControls::Pause(bool on) {
  pause_state_.Set(on, engine::GamePause::PLAYER);
  if (on && !pause_)
    pause_ = Card(kPauseName, {GameLanguage::GetWords(PAUSED), GameLanguage::GetWords(PAUSE_HINT)}, 60, 90, 44);
  if (!on && pause_) {
    engine::Node::Destroy(pause_.get());
    pause_ = {};
  }
}

void DesktopControls::ShowHelp(bool on) {
  if (on && !help_) {
    std::vector<std::string> lines{GameLanguage::GetWords(KEYS_TITLE)};
    for (int32_t word : KeyMap()) lines.push_back(GameLanguage::GetWords(word));
    help_ = Card(kHelpName, lines, 50, 76, 38);
  }
  if (!on && help_) {
    engine::Node::Destroy(help_.get());
    help_ = {};
  }
}

// Null when there is no UICenter, no current panel name, no node of that name, or the node is
// inactive. Callers treat these cases alike, as no screen to act on.
engine::Node* DesktopControls::CurrentPanel() const {
  auto* ui = Pebblekit::UICenter::instance;
  if (ui == nullptr || !ui->current_panel) return nullptr;
  engine::Node* n = ui->node()->Find(*ui->current_panel);
  return n && n->activeInHierarchy() ? n : nullptr;
}

bool DesktopControls::SideScreen() const {
  if (AdsOverlay::Current()) return false;
  auto* ui = Pebblekit::UICenter::instance;
  // CurrentPanel has to be tested first: a non-null result proves that ui and its current_panel
  // are set, which the dereference after it relies on.
  return CurrentPanel() && !MainScreen(*ui->current_panel);
}

engine::Button* DesktopControls::MainButton() const {
  if (focused() && SideScreen()) return focused();
  engine::Node* panel = CurrentPanel();
  if (panel == nullptr) return nullptr;
  std::vector<engine::Button*> all;
  Buttons(panel, all);
  // The names are the outer loop, so a live btn_get wins over a btn_close drawn above it; drawing
  // order settles the choice between buttons of the same name.
  for (const char* name : kMainNames)
    // The last in drawing order is the one on top (a result card over its screen).
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if ((*it)->node()->name() == name) return *it;
  return nullptr;
}

// A host ad over the game is the top screen: its close button is the way back, and the main
// button too once closing loses nothing (a page, or a video watched to the end).
engine::Button* AdClose(bool as_main) {
  AdsOverlay* ad = AdsOverlay::Current();
  if (ad == nullptr) return nullptr;
  // Esc passes false and skips this test, so it can close a video that has not been watched to the
  // end.
  if (as_main && ad->kind == AdsOverlay::Kind::VIDEO && !ad->watched) return nullptr;
  engine::Node* close = ad->node()->Find("panel/btn_close");
  auto* b = close ? close->GetComponent<engine::Button>() : nullptr;
  return Live(b) ? b : nullptr;
}

void DesktopControls::Press() {
  // With an ad up the key stops here even if there is nothing to tap, so it does not reach the
  // buttons underneath.
  if (AdsOverlay::Current()) {
    if (engine::Button* b = AdClose(true)) Tap(CentreOf(b));
    return;
  }
  if (engine::Button* b = MainButton()) {
    Tap(CentreOf(b));
    return;
  }
  auto* ui = Pebblekit::UICenter::instance;
  if (!ui || !ui->IsCurrent("StartPanel")) return;
  // The home screen digs on a tap on open ground: find some in the middle band.
  const float h = Input::canvasHeight();
  // Up to 15 points are tried, from the middle row outwards and the centre column first: {540,
  // 0.5h} is the first and {720, 0.66h} the last. The first one clear of the UI is tapped; if they
  // are all covered, the key does nothing.
  for (float f : {0.5f, 0.42f, 0.58f, 0.34f, 0.66f})
    for (float x : {540.f, 360.f, 720.f})
      if (!Input::IsPointerOverUI({x, h * f})) {
        Tap({x, h * f});
        return;
      }
}

void DesktopControls::Back() {
  if (AdsOverlay::Current()) {
    if (engine::Button* b = AdClose(false)) Tap(CentreOf(b));
    return;
  }
  engine::Node* panel = CurrentPanel();
  if (panel == nullptr) return;
  std::vector<engine::Button*> all;
  Buttons(panel, all);
  // Walked from the end, so that of several live btn_close buttons the one drawn last, on top, is
  // tapped. A panel without one ignores Esc.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->node()->name() == "btn_close") {
      Tap(CentreOf(*it));
      return;
    }
}

void DesktopControls::Tap(Vec2 at) {
  // A player's own press or drag is not cut into.
  if (release_at_ || Input::GetMouseButton(0)) return;
  // Just the press is sent now. release_at_ keeps the point for the next Tick and, while set,
  // refuses a second tap, so two keys in one frame cannot press two buttons.
  Input::InjectPointer(true, at);
  release_at_ = at;
}

// Going RIGHT from (100, 100), a button at (200, 100) costs 100 + 2 * 0 = 100 and one at (160,
// 140) costs 60 + 2 * 40 = 140, so the first wins although it is farther along. On equal cost the
// earlier index stays.
std::optional<size_t> DesktopControls::Neighbour(Vec2 from, const std::vector<Vec2>& others, Dir d) {
  std::optional<size_t> best;
  float best_cost = 0;
  for (size_t i = 0; i < others.size(); ++i) {
    const Vec2 v = others[i] - from;
    const float along = d == Dir::LEFT ? -v.x : d == Dir::RIGHT ? v.x : d == Dir::UP ? v.y : -v.y;
    const float across = d == Dir::LEFT || d == Dir::RIGHT ? std::fabs(v.y) : std::fabs(v.x);
    // Drops what lies behind or level with the start. The focused button is itself in the list,
    // with along 0, and is left out by this test.
    if (along <= 1.f) continue;
    const float cost = along + 2.f * across;
    if (!best || cost < best_cost) {
      best = i;
      best_cost = cost;
    }
  }
  return best;
}

// Buttons dereferences the panel, so this may run only while SideScreen() is true, which OnKeys
// checks first.
void DesktopControls::MoveFocus(Dir d) {
  engine::Node* panel = CurrentPanel();
  std::vector<engine::Button*> all;
  Buttons(panel, all);
  if (all.empty()) return;
  if (!focused() || focus_panel_.get() != panel || !Live(focused())) {
    // The first move shows the focus on the main button (else the first one).
    focus_ = {};
    // focus_ has to be empty by now: on a side screen MainButton returns the focused button if
    // there is one, which would bring the stale focus back.
    engine::Button* main = MainButton();
    focus_ = main ? main : all.front();
    focus_panel_ = panel;
    return;
  }
  std::vector<Vec2> centres;
  for (engine::Button* b : all) centres.push_back(CentreOf(b));
  // The centres are in the order of the buttons, so the index fits both lists. With no neighbour
  // that way the focus stays where it is.
  if (const auto next = Neighbour(CentreOf(focused()), centres, d)) focus_ = all[*next];
}

void DesktopControls::DrawFocus() {
  engine::Button* b = focused();
  const bool show = b && Live(b) && !help_ && SideScreen() && focus_panel_.get() == CurrentPanel();
  if (!show) {
    if (focus_frame_) engine::Node::Destroy(focus_frame_.get());
    focus_frame_ = {};
    // Behind the help card the frame goes but the focus is kept, so it shows again afterwards. A
    // change of screen forgets it.
    if (!SideScreen() || focus_panel_.get() != CurrentPanel()) focus_ = {};
    return;
  }
  if (!focus_frame_) {
    focus_frame_ = DesktopUi::NewScreen(kFocusName);
    // The frame must not take the taps meant for the buttons it surrounds.
    focus_frame_->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    for (const char* side : {"top", "bottom", "left", "right"})
      DesktopUi::Box(focus_frame_.get(), side, {0, 1}, {0, 0}, {1, 1}, engine::Color::FromHex("#ffd23f"));
  }
  auto* rt = b->node()->GetComponent<engine::RectTransform>();
  if (rt == nullptr) return;
  const engine::Rect r = rt->WorldRect();
  constexpr float t = 12;  // line width, canvas units
  // The same order as the boxes made above, since GetChild(i) pairs them up. The top and bottom
  // bars cover the corners: a button at {100, 200} sized 300 x 80 gets a top bar at {88, 188}
  // sized 324 x 12 and a left bar at {88, 200} sized 12 x 80.
  const engine::Rect bars[] = {{r.x - t, r.y - t, r.w + 2 * t, t},
                               {r.x - t, r.y + r.h, r.w + 2 * t, t},
                               {r.x - t, r.y, t, r.h},
                               {r.x + r.w, r.y, t, r.h}};
  for (int i = 0; i < 4; ++i) {
    auto* bar = focus_frame_->GetChild(i)->GetComponent<engine::RectTransform>();
    bar->sizeDelta = {bars[i].w, bars[i].h};
    // The bars are anchored at the top left with y growing up, while the rect's y grows down,
    // hence the minus.
    bar->SetAnchoredPosition({bars[i].x, -bars[i].y});
  }
}
