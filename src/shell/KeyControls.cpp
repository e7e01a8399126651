/*
 * Turns key presses into pointer taps, wheel turns and the shell's own cards, once a frame after
 * the world's update. Tick first ends the tap of the frame before, then collects the reachable
 * targets, hands the keys to WhilePaused or OnKeys, and collects again before it places the frame.
 * targets_ and focus_ are the shared state: Refocus keeps them in step with the screen, and Press,
 * Back and MoveFocus act on them. Buttons are not called directly but tapped through Input, so a
 * key press goes the way of a mouse click.
 */
#include "shell/KeyControls.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "shell/SaveNotice.h"
#include "engine/GamePause.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "platform/AdsOverlay.h"
#include "platform/Toast.h"

using engine::Input;
using engine::Vec2;

namespace {

bool Pressed(int key) { return Input::GetKeyDown(key); }

bool Confirm() { return Pressed(SDLK_RETURN) || Pressed(SDLK_KP_ENTER) || Pressed(SDLK_SPACE); }

// One direction a frame: with several pressed at once the first test wins, so left and up together
// give LEFT.
std::optional<FocusTargets::Dir> Arrow() {
  using Dir = FocusTargets::Dir;
  if (Pressed(SDLK_LEFT) || Pressed(SDLK_a)) return Dir::LEFT;
  if (Pressed(SDLK_RIGHT) || Pressed(SDLK_d)) return Dir::RIGHT;
  if (Pressed(SDLK_UP) || Pressed(SDLK_w)) return Dir::UP;
  if (Pressed(SDLK_DOWN) || Pressed(SDLK_s)) return Dir::DOWN;
  return std::nullopt;
}

// The keys that bring the focus frame back after the mouse hid it. A key handled below but left
// out here would work with the frame still hidden.
bool AnyKey() {
  return Arrow() || Confirm() || Pressed(SDLK_ESCAPE) || Pressed(SDLK_p) || Pressed(SDLK_m) || Pressed(SDLK_F1) ||
         Pressed(SDLK_QUESTION);
}

engine::Node* RootOf(engine::Node* n) {
  while (n && n->parent()) n = n->parent();
  return n;
}

// A node counts as under itself. A null root matches nothing, so the answer is then false.
bool Under(const engine::Node* n, const engine::Node* root) {
  for (; n; n = n->parent())
    if (n == root) return true;
  return false;
}

// A video that has not run to the end loses its reward when closed: Enter leaves it, Esc closes.
bool KeepsItsReward(const engine::Node* n) {
  AdsOverlay* ad = AdsOverlay::Current();
  // Only Press asks this. Back does not, which is why Esc can still close the video.
  return ad && ad->kind == AdsOverlay::Kind::VIDEO && !ad->watched && Under(n, RootOf(ad->node()));
}

bool Digging() { return GameManager::instance && GameManager::instance->isOnDig; }

}  // namespace

KeyControls::KeyControls(engine::World& world)
    : world_(world), pause_state_(world.Service<engine::GamePause>()), pointer_events_(Input::pointerEvents()) {
  hook_ = world_.AddHook(engine::World::Phase::AFTER_UPDATE, [this](engine::World&) { Tick(); });
}

// The hook captured this, so it must not outlive the object; the world in turn has to outlive the
// controls.
KeyControls::~KeyControls() { world_.RemoveHook(hook_); }

const std::vector<int32_t>& KeyControls::KeyMap() { return HostCards::KeyMap(); }

engine::Button* KeyControls::MainButton() const {
  if (focus_.kind != FocusTarget::Kind::BUTTON || !focus_.node) return nullptr;
  return focus_.node->GetComponent<engine::Button>();
}

void KeyControls::Tick() {
  // Runs before anything else, so a tap made later in this Tick stays pressed until the next one.
  // Tap refuses while release_at_ is set, hence the reset.
  if (release_at_) {
    Input::InjectPointer(false, *release_at_);
    release_at_.reset();
  }
  // Comes before the keys are read: when mouse and key arrive in the same frame, the key wins and
  // the frame shows.
  if (Input::pointerEvents() != pointer_events_) {
    pointer_events_ = Input::pointerEvents();
    keys_in_use_ = false;
  }
  // Focus loss pauses through the App; the card stays up until the player resumes.
  if (pause_state_.paused(engine::GamePause::FOCUS) && !pause_state_.paused(engine::GamePause::PLAYER)) Pause(true);
  // targets_ still holds the last frame's list here. Comparing it with the fresh one shows a tip
  // that closed during this update; without that, the Enter that closed it would also press the
  // button now in focus.
  const bool tip_was_up = !targets_.empty() && targets_.front().kind == FocusTarget::Kind::TIP;
  Refocus();
  const bool tip_is_up = !targets_.empty() && targets_.front().kind == FocusTarget::Kind::TIP;
  if (pause_state_.paused(engine::GamePause::PLAYER)) {
    WhilePaused();
  } else if (tip_was_up && !tip_is_up && (Confirm() || Pressed(SDLK_ESCAPE))) {
    // The tip took this key itself before us (it reads keys as taps): the key is spent.
    if (AnyKey()) keys_in_use_ = true;
  } else {
    OnKeys();
  }
  // The keys may have opened or closed a card, so the frame is placed by what is on screen now.
  Refocus();
  const bool show = keys_in_use_ && !targets_.empty() && focus_.node;
  frame_.Show(show ? focus_.node.get() : nullptr);
}

void KeyControls::Refocus() {
  targets_ = FocusTargets::Collect(world_, HostCard());
  if (targets_.empty()) {
    // A switch's mask covers everything for a moment: the focus waits where it was, if its
    // screen is still the top one.
    engine::Node* layer = HostCard() ? HostCard() : FocusTargets::CurrentPanel();
    // With no layer at all Under is false, so the focus is dropped then too.
    if (focus_.node && (!focus_.node->activeInHierarchy() || !Under(focus_.node.get(), layer))) focus_ = {};
    return;
  }
  // A focus that is still reachable stays put; otherwise it falls to the default target.
  if (std::find(targets_.begin(), targets_.end(), focus_) == targets_.end())
    focus_ = targets_[FocusTargets::Default(targets_)];
}

engine::Node* KeyControls::HostCard() const {
  // The order is the priority: pause card, key card, ad, save notice. The last two hand out a node
  // of their own, so RootOf climbs to the top of their tree.
  if (pause_) return pause_.get();
  if (help_) return help_.get();
  if (AdsOverlay* ad = AdsOverlay::Current()) return RootOf(ad->node());
  if (SaveNotice* card = SaveNotice::Card()) return RootOf(card->node());
  return nullptr;
}

void KeyControls::WhilePaused() {
  // The pause can be set without the card being up; the card is then made here.
  if (!pause_) Pause(true);
  // Without window focus, keys and taps are left alone and the card stays.
  if (pause_state_.paused(engine::GamePause::FOCUS)) return;
  if (AnyKey()) keys_in_use_ = true;
  if (Pressed(SDLK_p) || Pressed(SDLK_ESCAPE)) {
    Pause(false);
    return;
  }
  if (Pressed(SDLK_m)) SwitchSound();
  if (Confirm()) Press();
  if (const auto d = Arrow()) MoveFocus(*d);
  // A tap beside the card's buttons plays on too.
  if (Input::GetMouseButtonDown(0) && !release_at_) {
    engine::Button* b = engine::EventSystem::ButtonAt(world_, Input::mousePosition());
    if (b == nullptr || !Under(b->node(), pause_.get())) Pause(false);
  }
}

void KeyControls::OnKeys() {
  if (AnyKey()) keys_in_use_ = true;
  if (Pressed(SDLK_p)) {
    Pause(true);
    // Leaves at once, so that no other key of this frame acts on the new card.
    return;
  }
  if (Pressed(SDLK_m)) SwitchSound();
  if (Pressed(SDLK_F1) || Pressed(SDLK_QUESTION)) {
    ShowHelp(!help_);
    return;
  }
  if (Pressed(SDLK_ESCAPE)) Back();
  else if (Confirm()) Press();
  if (const auto d = Arrow()) MoveFocus(*d);
}

// With the pause card up the options' switch lies beneath it and is not tapped; the setting is
// changed directly and the card's label rewritten.
void KeyControls::SwitchSound() {
  // With the options on screen, their own switch is pressed, so it shows the change.
  engine::Node* panel = pause_ ? nullptr : FocusTargets::CurrentPanel();
  engine::Node* sw = panel && panel->name() == "OptionPanel" ? panel->Find("bg/btn_audio") : nullptr;
  if (auto* b = sw ? sw->GetComponent<engine::Button>() : nullptr; FocusTargets::Live(b)) {
    Tap(FocusTargets::CentreOf(sw));
    return;
  }
  PlayerDataManager::ChangeAudio();
  HostCards::ShowSound(pause_.get());
  Toast::Show(GameLanguage::GetWords(PlayerDataManager::isAudio ? SOUND_ON : SOUND_OFF));
}

void KeyControls::Pause(bool on) {
  // Touches the player's reason alone: a pause for lost focus stays in force when this one is
  // lifted. Calling twice with the same value is harmless, as the card is made or destroyed only
  // on a change.
  pause_state_.Set(on, engine::GamePause::PLAYER);
  if (on && !pause_) {
    // The key card goes first, so the two are not up together.
    ShowHelp(false);
    pause_ = engine::Ref<engine::Node>(HostCards::Pause([this] { Pause(false); }, [this] { SwitchSound(); }));
  }
  if (!on && pause_) {
    engine::Node::Destroy(pause_.get());
    pause_ = {};
  }
  Refocus();
}

void KeyControls::ShowHelp(bool on) {
  if (on && !help_) help_ = engine::Ref<engine::Node>(HostCards::Keys([this] { ShowHelp(false); }));
  if (!on && help_) {
    engine::Node::Destroy(help_.get());
    // Cleared before Refocus, or HostCard would still name the destroyed card.
    help_ = {};
  }
  Refocus();
}

void KeyControls::Press() {
  if (!focus_.node || KeepsItsReward(focus_.node.get())) return;
  TapTarget(focus_);
}

void KeyControls::Back() {
  // A tip is tapped only with no host card up; otherwise Esc belongs to the card.
  if (engine::Node* tip = help_ ? nullptr : FocusTargets::Tip(); tip && !HostCard()) {
    TapTarget({FocusTarget::Kind::TIP, engine::Ref<engine::Node>(tip)});
    return;
  }
  if (help_) {
    ShowHelp(false);
    return;
  }
  // The outer loop is over names, so a btn_close anywhere beats a btn_ok. Of two with the same
  // name the last collected is tapped.
  for (const char* name : {"btn_close", "btn_ok"})
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
      if (it->kind == FocusTarget::Kind::BUTTON && it->node->name() == name) {
        TapTarget(*it);
        return;
      }
  // Nothing to close in a dig: the way out is the pause card.
  auto* ui = Pebblekit::UICenter::instance;
  if (targets_.empty() && Digging() && ui && ui->IsCurrent("GamePanel")) Pause(true);
}

void KeyControls::TapTarget(const FocusTarget& t) {
  if (const auto at = FocusTargets::TapPoint(world_, t)) Tap(*at);
}

void KeyControls::Tap(Vec2 at) {
  // A player's own press or drag is not cut into.
  if (release_at_ || Input::GetMouseButton(0)) return;
  // Press now, release at the same remembered point in the next Tick.
  Input::InjectPointer(true, at);
  release_at_ = at;
}

void KeyControls::MoveFocus(Dir d) {
  if (targets_.empty() || !focus_.node) return;
  std::vector<Vec2> centres;
  // centres runs parallel to targets_, so the index from Neighbour fits both. Skipping a target
  // here would send the focus to the wrong one.
  for (const FocusTarget& t : targets_) centres.push_back(FocusTargets::CentreOf(t.node.get()));
  if (const auto next = FocusTargets::Neighbour(FocusTargets::CentreOf(focus_.node.get()), centres, d)) {
    focus_ = targets_[*next];
    return;
  }
  // Nothing further that way on a page that scrolls: the page comes along, as the wheel turns it.
  if (d == Dir::DOWN || d == Dir::UP) Input::InjectWheel(d == Dir::DOWN ? -1.f : 1.f);
}
