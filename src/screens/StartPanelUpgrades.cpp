/*
 * Runs the home screen's three upgrade tracks, paid for with coins or, for length and strength,
 * with a video ad, and redraws the coin balance. BindTracks fills the button fields and Nodes
 * gathers them per track, so one body of code serves all three. A purchase goes from CoinUpgrade
 * or VideoUpgrade through RaiseLevel to SetLevelButtonInteractable, which recomputes prices,
 * greying and markers. JudgeVideoUpgrade reads the interactable flags set there, so it has to run
 * afterwards.
 */
#include <string>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "game/GroundManager.h"
#include "game/ObjectPool.h"
#include "screens/StartPanel.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

using PD = PlayerDataManager;

using Pebblekit::SetShown;

namespace {

constexpr float kLevelUpRise = 200.f;
constexpr float kLevelUpSeconds = 0.4f;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseSeconds = 0.2f;
constexpr float kBackgroundFade = 1.f;
// Line-length levels at which the ground's background changes.
constexpr int32_t kSecondBackground = 30;
constexpr int32_t kThirdBackground = 70;

// The balance swells, is redrawn at the top and settles.
engine::Routine CoinPulse(StartPanel* panel, engine::Node* label, engine::Vec3 top) {
  co_await engine::tw::Scale(label, top, kPulseSeconds)->WhenCalm(engine::Calm::STILL);
  panel->ShowCoin();
  engine::tw::Scale(label, 1.f, kPulseSeconds)->WhenCalm(engine::Calm::STILL);
}

// Back to the pool in the frame it arrives.
engine::Routine RiseAndReturn(engine::Node* fx) {
  co_await engine::tw::LocalMoveY(fx, kLevelUpRise, kLevelUpSeconds);
  if (ObjectPool::instance) ObjectPool::instance->ReturnObject(fx);
}

void SetGrey(engine::Image* image, bool grey) {
  if (image) image->grey = grey;
}

const Config_Level* Row(int32_t level) { return LoadConfigData::_Config_LevelManager.GetData(level); }

}  // namespace

int32_t StartPanel::LevelOf(Track track) {
  switch (track) {
    case Track::LENGTH: return PD::fish_line_length_level;
    case Track::STRENGTH: return PD::fish_line_strength_level;
    case Track::OFFLINE: return PD::offline_income_level;
  }
  return 0;
}

// The cost of leaving a level stands in that level's own row, and the next row must exist for the
// upgrade to be on sale. In a table of levels 1 to 50, level 49 gives row 49's cost and level 50
// gives nullopt, which callers take as no further upgrade.
std::optional<int64_t> StartPanel::NextCost(Track track) {
  const int32_t level = LevelOf(track);
  const Config_Level* row = Row(level);
  if (row == nullptr || !LoadConfigData::_Config_LevelManager.JudgeHasData(level + 1)) return std::nullopt;
  return row->cost;
}

bool StartPanel::Affordable(Track track, int64_t coin) {
  const auto cost = NextCost(track);
  return cost && coin >= *cost;
}

// Shifts the icon 10 to the left per digit, from a start of -20, and stops at -100: a cost of 250
// gives -50, 12345678 gives -100, and longer numbers stay there.
float StartPanel::CostIconX(int64_t cost) {
  const float x = -10.f * static_cast<float>(std::to_string(cost).size()) - 20.f;
  return x < -100.f ? -100.f : x;
}

std::string StartPanel::AttributeText(Track track) {
  switch (track) {
    // The stored length counts tens of the shown unit: 12 is shown as 120.
    case Track::LENGTH: return GameLanguage::Format(UNIT_LENGTH, {std::to_string(PD::fish_line_length * 10)});
    case Track::STRENGTH: return GameLanguage::Format(UNIT_WEIGHT, {std::to_string(PD::fish_line_strength)});
    case Track::OFFLINE: return GameLanguage::Format(UNIT_INCOME, {std::to_string(PD::offline_income)});
  }
  return {};
}

// Pointers in the bundle can be null where the layout lacks a node, and OFFLINE always has a null
// video button, so check them before dereferencing.
StartPanel::TrackNodes StartPanel::Nodes(Track track) const {
  switch (track) {
    case Track::LENGTH:
      return {btn_fish_line_length, btn_fish_line_length_image, length_icon_, fish_line_length_attribute,
              fish_line_length_cost, fish_line_length_cost_icon, length_level, length_point, btn_video_length};
    case Track::STRENGTH:
      return {btn_fish_line_strength, btn_fish_line_strength_image, strength_icon_, fish_line_strength_attribute,
              fish_line_strength_cost, fish_line_strength_cost_icon, strength_level, strength_point,
              btn_video_strength};
    case Track::OFFLINE:
      return {btn_offline_income, btn_offline_income_image, offline_icon_, offline_income_attribute,
              offline_income_cost, offline_income_cost_icon, offline_level, offline_point, nullptr};
  }
  return {};
}

void StartPanel::BindTracks() {
  Level = node()->Find("Level");
  if (Level == nullptr) {
    engine::Log::Error("StartPanel: no upgrade tracks \"Level\" under {}", node()->Path());
    return;
  }
  struct Slot {
    const char* path;
    const char* video;
    engine::Button** button;
    engine::Image** picture;
    engine::Image** icon;
    engine::Text** attribute;
    engine::Text** cost;
    engine::Node** cost_icon;
    engine::Text** level;
    engine::Node** point;
    engine::Button** video_button;
    Track track;
  };
  // Each row holds the addresses of the panel's own fields, so the loop below can write them. A
  // new track needs a row here, a case in LevelOf, AttributeText, Nodes and RaiseLevel, and a
  // place in the loops that list the tracks.
  const Slot slots[] = {
      {"fish_line_length", "video_length", &btn_fish_line_length, &btn_fish_line_length_image, &length_icon_,
       &fish_line_length_attribute, &fish_line_length_cost, &fish_line_length_cost_icon, &length_level,
       &length_point, &btn_video_length, Track::LENGTH},
      {"fish_line_strength", "video_strength", &btn_fish_line_strength, &btn_fish_line_strength_image,
       &strength_icon_, &fish_line_strength_attribute, &fish_line_strength_cost, &fish_line_strength_cost_icon,
       &strength_level, &strength_point, &btn_video_strength, Track::STRENGTH},
      {"offline_income", nullptr, &btn_offline_income, &btn_offline_income_image, &offline_icon_,
       &offline_income_attribute, &offline_income_cost, &offline_income_cost_icon, &offline_level, &offline_point,
       nullptr, Track::OFFLINE},
  };
  for (const Slot& s : slots) {
    // Copied out so that the click handlers capture the value; s is gone by the time a button is
    // pressed.
    const Track track = s.track;
    *s.button = BindButton(Level, s.path, [this, track] { CoinUpgrade(track); }, true, true);
    engine::Node* b = Level->Find(s.path);
    if (b == nullptr) continue;
    *s.picture = b->GetComponent<engine::Image>();
    *s.icon = BindImage(b, "icon");
    *s.attribute = BindText(b, "attribute");
    *s.cost = BindText(b, "cost");
    *s.cost_icon = b->Find("cost/icon");
    *s.level = BindText(b, "lv", GameLanguage::Format(UNIT_LEVEL, {std::to_string(LevelOf(track))}));
    *s.point = b->Find("point");
    if (s.video) *s.video_button = BindButton(b, s.video, [this, track] { VideoUpgrade(track); });
  }
}

void StartPanel::WriteTrackLabels() {
  labels_language_ = GameLanguage::current;
  for (Track track : {Track::LENGTH, Track::STRENGTH, Track::OFFLINE}) {
    const TrackNodes t = Nodes(track);
    if (t.attribute) t.attribute->text = AttributeText(track);
    if (t.level) t.level->text = GameLanguage::Format(UNIT_LEVEL, {std::to_string(LevelOf(track))});
  }
}

// Redraws each track from the current balance and level; call it after either changes, or a button
// could stay clickable at an old price. A track at its last level has no cost, so it counts as
// unaffordable, is greyed and loses its price text.
void StartPanel::SetLevelButtonInteractable() {
  WriteTrackLabels();
  for (Track track : {Track::LENGTH, Track::STRENGTH, Track::OFFLINE}) {
    const TrackNodes t = Nodes(track);
    const auto cost = NextCost(track);
    const bool affordable = cost && PD::coin >= *cost;
    if (t.button) t.button->interactable = affordable;
    SetGrey(t.picture, !affordable);
    SetGrey(t.icon, !affordable);
    SetShown(t.point, affordable);
    // An affordable length or strength upgrade restarts the count that JudgeVideoUpgrade needs at
    // 2 before it offers an ad. Offline income has no video offer, so it does not count.
    if (affordable && track != Track::OFFLINE) non_coin_count = 0;
    if (t.cost) t.cost->text = cost ? std::to_string(*cost) : "";
    if (t.cost_icon) {
      engine::Vec3 at = t.cost_icon->localPosition();
      at.x = cost ? CostIconX(*cost) : 0.f;
      at.y = 0;
      t.cost_icon->SetLocalPosition(at);
    }
  }
}

// Raises the level without checking the price or the end of the table; CoinUpgrade and
// VideoUpgrade test NextCost first. The label is rewritten from the new level, which CoinUpgrade
// has to undo if its commit fails.
void StartPanel::RaiseLevel(Track track) {
  switch (track) {
    case Track::LENGTH:
      PD::UpgradeLineLength();
      if (SDKManager::instance) SDKManager::instance->SetLevel();
      break;
    case Track::STRENGTH: PD::UpgradeLineStrength(); break;
    case Track::OFFLINE: PD::UpgradeOfflineIncome(); break;
  }
  const TrackNodes t = Nodes(track);
  if (t.level) t.level->text = GameLanguage::Format(UNIT_LEVEL, {std::to_string(LevelOf(track))});
}

void StartPanel::CoinUpgrade(Track track) {
  const auto cost = NextCost(track);
  // The price and the level land in one commit: a kill between them must not take the coins.
  bool paid = false;
  // With no next cost the && stops before Commit, so paid and saved are both false and nothing
  // below but the tutorial step can run. Inside, ChangeCoin decides whether the price can be paid,
  // and the level rises only if it was.
  const bool saved = cost && PD::Commit([&] {
    paid = PD::ChangeCoin(-*cost);
    if (paid) RaiseLevel(track);
  });
  if (paid && !saved) {
    // Undone: the labels go back to what is saved.
    WriteTrackLabels();
    SetLevelButtonInteractable();
    ShowCoin();
  } else if (paid) {
    const TrackNodes t = Nodes(track);
    LevelUpEffect(t.button ? t.button->node() : nullptr);
    PlayAudio("levelup");
    SetLevelButtonInteractable();
    ShowCoin();
    // The level has already gone up, so equality picks out just the purchase that arrives at 30 or
    // 70; later purchases leave the background alone.
    if (track == Track::LENGTH &&
        (PD::fish_line_length_level == kSecondBackground || PD::fish_line_length_level == kThirdBackground))
      CrossFadeBackground(PD::fish_line_length_level);
  }
  // Stands outside the branches above: at step 1 a press ends the upgrade hint whether or not the
  // purchase went through.
  if (PD::teach_process == 1) {
    FinishTeachStep(teach_2 ? teach_2->node() : nullptr);
    JudgeTeach();
    OpenClick();
  }
}

void StartPanel::UpgradeLength() { CoinUpgrade(Track::LENGTH); }
void StartPanel::UpgradeStrength() { CoinUpgrade(Track::STRENGTH); }
void StartPanel::UpgradeOfflineIncome() { CoinUpgrade(Track::OFFLINE); }
void StartPanel::UpgradeLengthByVideo() { VideoUpgrade(Track::LENGTH); }
void StartPanel::UpgradeStrengthByVideo() { VideoUpgrade(Track::STRENGTH); }

void StartPanel::VideoUpgrade(Track track) {
  // The ad ends later, when the panel may be gone, so both callbacks hold a Ref and test it rather
  // than use this.
  engine::Ref<StartPanel> self(this);
  auto failed = [self] {
    if (self) self->OpenClick();
  };
  if (SDKManager::instance == nullptr) {
    failed();
    return;
  }
  SDKManager::instance->ShowVideoAd(
      "ad_levelup",
      [self, track] {
        if (!self) return;
        const TrackNodes t = self->Nodes(track);
        SetShown(t.point, false);
        if (t.video) t.video->node()->SetActive(false);
        self->ad_game_count = 0;
        // The offer never names a track at its last level; a level past the table is not given.
        if (NextCost(track)) {
          self->LevelUpEffect(t.button ? t.button->node() : nullptr);
          self->PlayAudio("levelup");
          self->RaiseLevel(track);
        }
        // Brings back the marker hidden above if the track's next level can be bought with coins.
        self->SetLevelButtonInteractable();
        self->OpenClick();
      },
      failed);
}

// Offers one video upgrade once non_coin_count has reached 2 and neither length nor strength can
// be bought. With a count of 1 and nothing affordable, no branch runs and the video buttons keep
// their state.
void StartPanel::JudgeVideoUpgrade() {
  const bool length = btn_fish_line_length && btn_fish_line_length->interactable;
  const bool strength = btn_fish_line_strength && btn_fish_line_strength->interactable;
  if (non_coin_count >= 2 && !length && !strength) {
    // Reset even if no offer follows, so when both tracks are at their last level the count has to
    // build up to 2 again.
    non_coin_count = 0;
    const bool pick_length = engine::Random::Range(1, 100) > 50;
    Track offered = pick_length ? Track::LENGTH : Track::STRENGTH;
    // A track at its last level cannot take a video upgrade: offer the other one instead.
    if (!NextCost(offered)) offered = pick_length ? Track::STRENGTH : Track::LENGTH;
    if (!NextCost(offered)) return;
    const TrackNodes t = Nodes(offered);
    SetShown(t.point, true);
    if (t.video) t.video->node()->SetActive(true);
    return;
  }
  if (length || strength) {
    if (btn_video_length) btn_video_length->node()->SetActive(false);
    if (btn_video_strength) btn_video_strength->node()->SetActive(false);
  }
}

void StartPanel::LevelUpEffect(engine::Node* under) {
  if (under == nullptr || ObjectPool::instance == nullptr) return;
  engine::Node* fx = ObjectPool::instance->CreateObject("LevelUp", {0, 0, 0}, under);
  if (fx == nullptr) return;
  fx->SetLocalScale(engine::Vec3::One());
  PlayChain(RiseAndReturn(fx));
}

// Level 30 fades bg_1 into bg_2; any other value is taken as 70 and fades bg_2 into bg_3. If the
// ground, a node or a sprite is missing, it returns before closing the click gate, since no fade
// would then end and reopen it.
void StartPanel::CrossFadeBackground(int to_level) {
  GroundManager* g = GroundManager::instance;
  if (g == nullptr) return;
  engine::Node* out = to_level == kSecondBackground ? g->bg_1.get() : g->bg_2.get();
  engine::Node* in = to_level == kSecondBackground ? g->bg_2.get() : g->bg_3.get();
  auto* out_sprite = out ? out->GetComponent<engine::SpriteRenderer>() : nullptr;
  auto* in_sprite = in ? in->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (out_sprite == nullptr || in_sprite == nullptr) return;
  CloseClick();
  fading_ = true;
  // Made transparent before it is activated, or it would first show at its old opacity.
  in_sprite->color.a = 0;
  in->SetActive(true);
  engine::tw::Fade(in_sprite, 1.f, kBackgroundFade);
  engine::Ref<StartPanel> self(this);
  engine::Ref<engine::Node> gone(out);
  engine::tw::Fade(out_sprite, 0.f, kBackgroundFade)->OnComplete([self, gone] {
    // The faded-out background is put away at full opacity, as the ground's own choice expects it.
    if (gone) {
      gone->SetActive(false);
      if (auto* sr = gone->GetComponent<engine::SpriteRenderer>()) sr->color.a = 1;
    }
    if (!self) return;
    self->fading_ = false;
    // A screen opened over the home screen meanwhile owns the taps; the navigator reopens
    // this gate when it closes.
    if (self->StillHome()) self->OpenClick();
  });
}

void StartPanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void StartPanel::ChangeCoin() {
  if (coin_text == nullptr) {
    ShowCoin();
    return;
  }
  engine::Node* n = coin_text->node();
  // A pulse under way ends with its tween.
  engine::tw::Kill(n);
  PlayChain(CoinPulse(this, n, {kPulseScale, kPulseScale, kPulseScale}));
}

void StartPanel::ShowCoinWithGet() {
  if (coin_text == nullptr) return;
  engine::Node* n = coin_text->node();
  btn_scale = n->localScale();
  PlayChain(CoinPulse(this, n, btn_scale));
}

// The chest shows only above kOfflineChestSeconds; a time exactly equal to it keeps it hidden.
void StartPanel::JudgeLogoutAward() {
  if (btn_treasure_chest) btn_treasure_chest->node()->SetActive(PD::logout_award_time > kOfflineChestSeconds);
}

void StartPanel::OpenTreasureChestPanel() {
  OpenFromHome("TreasureChestPanel", Pebblekit::UIAnimType::SUPERIMPOSED);
  SetShown(mark, false);
}
