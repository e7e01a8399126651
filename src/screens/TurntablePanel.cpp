/*
 * Draws a weighted prize for the current stage, turns the wheel until that segment lies under the
 * pointer and grants the prize. ShowStage lays out the stage held in PD::turntable_process. A
 * button handler then builds item_list, draws a row and passes its index, prize and angle to Spin;
 * SpinToPrize turns and blinks, and GetAward pays out and moves the stage on. A row's index is
 * also its segment on the wheel, so the table order has to match the layout's "p<i>" slots.
 * Handler exits that start no spin call OpenClick themselves, while a started spin leaves that to
 * GetAward.
 */
#include "screens/TurntablePanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/Config_Lottery.h"
#include "data/Config_Resources.h"
#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/Sprite.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

using PD = PlayerDataManager;
using Pebblekit::LotteryItem;
using Pebblekit::UIAnimType;
using Pebblekit::UICenter;

namespace {
// Indexed by stage, so the order 5, 4, 3 has to follow SegmentCount.
constexpr const char* kDividers[3] = {"turntable/divider_bar_5", "turntable/divider_bar_4", "turntable/divider_bar_3"};
constexpr float kPopupSeconds = 0.25f;

float Mod360(float a) {
  // fmod keeps the sign of its input, so a clockwise angle comes out negative: -1326 gives -246,
  // which is raised to 114.
  float m = std::fmod(a, 360.f);
  return m < 0 ? m + 360.f : m;
}
}  // namespace

// Count times SegmentAngle is a full circle at each stage: 5 × 72, 4 × 90, 3 × 120. A stage
// outside 0 to 2 has no segments, and loops over them do not run.
int32_t TurntablePanel::SegmentCount(int32_t stage) { return stage == 0 ? 5 : stage == 1 ? 4 : stage == 2 ? 3 : 0; }

int32_t TurntablePanel::SegmentAngle(int32_t stage) { return stage == 0 ? 72 : stage == 1 ? 90 : stage == 2 ? 120 : 0; }

// Keeps the pointer at least 5 degrees from both borders of the segment. Stage 1 gives -85 to -5
// and stage 2 gives -115 to -5; the literal -67 of stage 0 is the same rule, 5 - 72.
std::pair<int32_t, int32_t> TurntablePanel::OffsetRange(int32_t stage) {
  if (stage == 0) return {-67, -5};
  return {5 - SegmentAngle(stage), -5};
}

// Lays the weights end to end, so a row's share of the total is its chance. Weights 10, 0, 30
// become 0-10, 10-10 and 10-40, and the last max is the total that the draws use. Rows of weight 0
// stay in the list because the index is the segment number.
std::vector<LotteryItem> TurntablePanel::BuildItemList(const std::vector<const Config_Lottery*>& rows, int32_t stage) {
  std::vector<LotteryItem> list;
  int32_t sum = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Config_Lottery& row = *rows[i];
    const int32_t weight = stage == 0 ? row.first : stage == 1 ? row.second : row.third;
    const int32_t prize = stage == 0 ? row.item_id_1 : stage == 1 ? row.item_id_2 : row.item_id_3;
    list.push_back({static_cast<int32_t>(i), sum, sum + weight, prize});
    sum += weight;
  }
  return list;
}

// The upper bound is exclusive, so touching ranges never both claim r: with 0-10 and 10-40, r = 10
// goes to the second row. A row of weight 0 can match nothing, and r equal to the total finds no
// row.
const LotteryItem* TurntablePanel::FindFreeSegment(const std::vector<LotteryItem>& list, int32_t r) {
  for (const LotteryItem& item : list)
    if (item.min <= r && r < item.max) return &item;
  return nullptr;
}

// Here r may equal the total, which belongs to the last row with a weight. The first match wins on
// a shared border: with 0-10 and 10-40, r = 10 goes to the first row.
const LotteryItem* TurntablePanel::FindVideoSegment(const std::vector<LotteryItem>& list, int32_t r) {
  // An empty row has min == max; the inclusive bounds would hand it r == min when it comes first.
  for (const LotteryItem& item : list)
    if (item.min < item.max && item.min <= r && r <= item.max) return &item;
  return nullptr;
}

// A coin prize is worth one item of the profile's best kind, rare for the package and normal for
// coins, times the line strength: a price of 50 at strength 12 pays 600. Segment labels, the popup
// and the payout all use this method, so a change here reaches all three.
int64_t TurntablePanel::PrizeCoins(int32_t id) {
  if (id != GOLD_PACKAGE && id != COINS) return 0;
  const int32_t item = id == GOLD_PACKAGE ? PD::max_rare_item_id : PD::max_normal_item_id;
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(item);
  if (row == nullptr) {
    engine::Log::Error("TurntablePanel: no item row {} to price the coin prize", item);
    return 0;
  }
  const int64_t price = id == GOLD_PACKAGE ? row->rare_price : row->normal_price;
  // The prize is a 32-bit amount; a product past its range is held at the top instead of wrapping.
  return std::clamp<int64_t>(price * PD::fish_line_strength, 0, std::numeric_limits<int32_t>::max());
}

std::string TurntablePanel::PrizeLabel(int32_t id) {
  switch (id) {
    case OIL_UP:
    case WEIGHT_UP:
    case GOLDEN_DRILL: return "+1";
    case GOLD_PACKAGE:
    case COINS: return "+$" + std::to_string(PrizeCoins(id));
    default: return {};
  }
}

std::string TurntablePanel::PrizeSprite(int32_t id) {
  switch (id) {
    case OIL_UP: return "art/ui/icon_oil";
    case GOLD_PACKAGE: return "art/ui/icon_gold_package";
    case COINS: return "art/ui/icon_coin";
    case WEIGHT_UP: return "art/ui/icon_cargo";
    case GOLDEN_DRILL: return "art/ui/icon_golden_drill";
    default: return {};
  }
}

// The nodes have to be bound before ShowStage at the end, which fills and toggles them.
void TurntablePanel::InitPanel() {
  BindStages();
  BindPopup();
  btn_get = node()->Find("btn_get");
  btn_video_get = node()->Find("btn_video_get");
  btn_close = node()->Find("btn_close");
  for (int i = 0; i < 3; ++i) stage_dots[i] = BindImage(node(), ("stage/dot" + std::to_string(i)).c_str());
  BindButton(node(), "btn_close", [this] { OnCloseClick(); });
  BindButton(node(), "btn_get", [this] { OnLotteryByFree(); });
  BindButton(node(), "btn_video_get", [this] { OnLotteryByVideo(); });
  BindText(node(), "btn_get/Text", GameLanguage::GetWords(59));
  BindText(node(), "btn_video_get/Text", GameLanguage::GetWords(59));
  ShowStage();
}

void TurntablePanel::BindStages() {
  turntable = node()->Find("turntable");
  if (turntable == nullptr) engine::Log::Error("TurntablePanel: no wheel \"turntable\"");
  for (int s = 0; s < 3; ++s) {
    divider_bars[s] = node()->Find(kDividers[s]);
    if (divider_bars[s] == nullptr) engine::Log::Error("TurntablePanel: no dividers \"{}\"", kDividers[s]);
  }
  // The highlights hang below the dividers, which hang below the wheel, so they turn with it.
  // SpinToPrize relies on that when it places them.
  tlit_1 = divider_bars[0] ? BindImage(divider_bars[0], "tlit") : nullptr;
  tlit_2 = divider_bars[1] ? BindImage(divider_bars[1], "tlit") : nullptr;
  tlit_3 = divider_bars[2] ? BindImage(divider_bars[2], "tlit") : nullptr;
}

void TurntablePanel::BindPopup() {
  get_panel = node()->Find("Get");
  if (get_panel == nullptr) {
    engine::Log::Error("TurntablePanel: no result popup \"Get\"");
    return;
  }
  oil_icon = get_panel->Find("bg/oil_icon");
  gold_package_icon = get_panel->Find("bg/gold_package_icon");
  coin_icon = get_panel->Find("bg/coin_icon");
  weight_icon = get_panel->Find("bg/weight_icon");
  drill_icon = get_panel->Find("bg/drill_icon");
  count_text = BindText(get_panel, "bg/count");
  BindText(get_panel, "bg/btn_get/Text", GameLanguage::GetWords(58));
  BindButton(get_panel, "bg/btn_get", [this] { OnReturnClick(); });
}

void TurntablePanel::OnEnable() {
  // Before initialisation no node is bound yet; InitPanel does the first ShowStage itself.
  if (isInit) ShowStage();
}

engine::Image* TurntablePanel::Tlit(int32_t stage) const {
  return stage == 0 ? tlit_1 : stage == 1 ? tlit_2 : stage == 2 ? tlit_3 : nullptr;
}

std::vector<const Config_Lottery*> TurntablePanel::Rows() const {
  std::vector<const Config_Lottery*> rows;
  for (const auto& row : LoadConfigData::_Config_LotteryManager.GetList()) rows.push_back(row.get());
  return rows;
}

void TurntablePanel::ShowStage() {
  if (get_panel) get_panel->SetActive(false);
  for (engine::Node* icon : {oil_icon, gold_package_icon, coin_icon, weight_icon, drill_icon})
    if (icon) icon->SetActive(false);
  const int32_t stage = PD::turntable_process;
  if (turntable) {
    // The tween has to go before the reset, or a turn still running would write its own angle over
    // the zero.
    engine::tw::Kill(turntable);
    turntable->SetLocalEulerAngles({0, 0, 0});
  }
  // SpinToPrize adds to the highlight's angle and fades its alpha, so both go back to their
  // starting values before the next spin.
  if (engine::Image* tlit = Tlit(stage)) {
    engine::tw::Kill(tlit);
    tlit->node()->SetLocalEulerAngles({0, 0, 0});
    tlit->color = engine::Color{1, 1, 1, 1};
    tlit->node()->SetActive(false);
  }
  // Past this point the stage is used as an array index, by FillSegments too. For a value outside
  // 0 to 2 the popup is hidden and the wheel reset, but dividers and buttons stay as they were.
  if (stage < 0 || stage > 2) return;
  for (int s = 0; s < 3; ++s)
    if (divider_bars[s]) divider_bars[s]->SetActive(s == stage);
  if (btn_get) btn_get->SetActive(stage == 0);
  if (btn_video_get) btn_video_get->SetActive(stage != 0);
  ShowSpinReady(true);
  // The stage equals the number of spins spent: at stage 2, dots 0 and 1 are grey and dot 2 is
  // not.
  for (int i = 0; i < 3; ++i)
    if (stage_dots[i]) stage_dots[i]->grey = i < stage;
  FillSegments(stage);
}

// From the spin to the prize the gate is shut: the spin buttons say so, greyed and deaf.
void TurntablePanel::ShowSpinReady(bool ready) {
  // Both buttons are set, though ShowStage shows one of them, so the hidden one is in the right
  // state when its stage comes.
  for (engine::Node* n : {btn_get, btn_video_get}) {
    if (n == nullptr) continue;
    if (auto* image = n->GetComponent<engine::Image>()) image->grey = !ready;
    if (auto* button = n->GetComponent<engine::Button>()) button->interactable = ready;
  }
}

// Each segment's child "p<i>" shows its prize: the icon and the amount for this profile.
void TurntablePanel::FillSegments(int32_t stage) {
  // Needs a stage from 0 to 2, which ShowStage has checked.
  engine::Node* bar = divider_bars[stage];
  if (bar == nullptr) return;
  const std::vector<LotteryItem> list = BuildItemList(Rows(), stage);
  for (int32_t i = 0; i < SegmentCount(stage); ++i) {
    engine::Node* slot = bar->Find("p" + std::to_string(i));
    if (slot == nullptr) continue;
    // With fewer rows than segments the leftover slots get prize 0, which has no sprite and no
    // label, so their icon is hidden and their text emptied.
    const int32_t prize = i < static_cast<int32_t>(list.size()) ? list[i].item_id : 0;
    if (engine::Image* icon = BindImage(slot, "icon")) {
      const std::string sprite = PrizeSprite(prize);
      icon->sprite = sprite.empty() ? nullptr : engine::Sprites::Get(sprite);
      icon->node()->SetActive(!sprite.empty());
    }
    if (engine::Node* label = slot->Find("Text"))
      if (auto* text = label->GetComponent<engine::Text>()) text->text = PrizeLabel(prize);
  }
}

void TurntablePanel::OnLotteryByFree() {
  if (PD::turntable_process != 0) {
    // The free button is not shown past the first stage; the gate must not stay shut.
    OpenClick();
    return;
  }
  item_list = BuildItemList(Rows(), 0);
  const int32_t total = item_list.empty() ? 0 : item_list.back().max;
  if (total <= 0) {
    engine::Log::Error("TurntablePanel: the free stage has no weights to draw from");
    OpenClick();
    return;
  }
  // The top is total - 1 because FindFreeSegment excludes each max.
  const int32_t r = engine::Random::Range(0, total - 1);
  const LotteryItem* won = FindFreeSegment(item_list, r);
  if (won == nullptr) {
    engine::Log::Error("TurntablePanel: free draw {} is in no segment", r);
    OpenClick();
    return;
  }
  // Negated below, this gives the same -67 to -5 as OffsetRange(0).
  const int32_t b = engine::Random::Range(5, 67);
  Spin(0, won->id, won->item_id, TargetAngle(0, won->id, -b));
}

void TurntablePanel::OnLotteryByVideo() {
  // The video's answer comes later, when the panel may be gone, so both callbacks test the
  // reference before they use it.
  engine::Ref<TurntablePanel> self(this);
  auto failed = [self] {
    if (self) self->OpenClick();
  };
  auto success = [self] {
    if (!self) return;
    // The stage is read when the reward arrives, not when the button was pressed, so weights,
    // offset and prize all belong to the stage that GetAward will then spend.
    const int32_t stage = PD::turntable_process;
    if (stage != 1 && stage != 2) {
      self->OpenClick();
      return;
    }
    self->item_list = BuildItemList(self->Rows(), stage);
    const int32_t total = self->item_list.empty() ? 0 : self->item_list.back().max;
    const LotteryItem* won = FindVideoSegment(self->item_list, engine::Random::Range(0, total));
    if (won == nullptr) {
      engine::Log::Error("TurntablePanel: stage {} has no segment to draw", stage);
      self->OpenClick();
      return;
    }
    const auto [lo, hi] = OffsetRange(stage);
    const int32_t c = engine::Random::Range(lo, hi);
    self->Spin(stage, won->id, won->item_id, TargetAngle(stage, won->id, c));
  };
  // Without a bridge nobody would answer, so the failure path runs here and opens the gate again.
  if (SDKManager::instance == nullptr) {
    engine::Log::Error("TurntablePanel: no ads bridge for the video spin");
    failed();
    return;
  }
  SDKManager::instance->ShowVideoAd("spin", success, failed);
}

void TurntablePanel::Spin(int32_t stage, int32_t segment, int32_t prize, float target) {
  last_segment_ = segment;
  last_prize_ = prize;
  last_target_ = target;
  // All stages share the table's rows, so a row past the wheel's segments must have weight 0 for
  // that stage: row 4 has a place among five segments but not among four. Such a draw is logged,
  // and the spin goes on.
  if (segment >= SegmentCount(stage))
    engine::Log::Error("TurntablePanel: row {} drawn on a wheel of {} segments", segment, SegmentCount(stage));
  PlayChain(SpinToPrize(stage, segment, prize, target));
}

// The turn, the drawn segment's blink, then the prize.
engine::Routine TurntablePanel::SpinToPrize(int32_t stage, int32_t segment, int32_t prize, float target) {
  // Without a wheel node the turn is skipped, but the blink and the prize still follow.
  if (turntable) {
    spinning_ = true;
    ShowSpinReady(false);
    tick_timer_ = 0;
    ticks_ = 0;
    // From the current angle a in [0, 360) by target + 360 - a: always clockwise, several turns.
    turntable->SetLocalEulerAngles({0, 0, Mod360(turntable->localEulerAngles().z)});
    // Stage 0, segment 2, b = 30: the target is 144 - 30 - 1800 = -1686, the turn ends at -1326
    // and the angle kept afterwards is 114. Even the highest end, segment 4 with b = 5, is -1157,
    // so from a start of 0 or more the wheel makes over three turns.
    engine::TweenPtr turn =
        engine::tw::LocalRotate(turntable, {0, 0, target + 360.f}, kSpinSeconds, engine::RotateMode::FAST_BEYOND_360)
            ->SetEase(engine::Ease::OUT_EXPO)
            ->OnUpdate([this] { PlayTick(); });
    co_await turn;
    turntable->SetLocalEulerAngles({0, 0, Mod360(turntable->localEulerAngles().z)});
  }
  spinning_ = false;
  if (engine::Image* tlit = Tlit(stage)) {
    engine::Node* t = tlit->node();
    const engine::Vec3 e = t->localEulerAngles();
    const float angle = static_cast<float>(SegmentAngle(stage));
    // Moves the highlight onto the drawn segment in the wheel's own frame. Segment 2 of five gets
    // 72 - 144 = -72; with the wheel at 114 that makes 42, which is 72 - 30. The segment number
    // cancels out, so on screen the highlight ends in the same sector for each prize, shifted only
    // by the landing offset.
    t->SetLocalEulerAngles({e.x, e.y, e.z + angle - angle * static_cast<float>(segment)});
    t->SetActive(true);
    PlayAudio("over");
    engine::TweenPtr blink = engine::tw::Fade(tlit, 0.f, kBlinkSeconds)
                                 ->SetLoops(kBlinkSteps, engine::LoopType::YOYO)
                                 ->SetEase(engine::Ease::LINEAR);
    co_await blink;
  }
  // Stage and prize change only here, after the animation; a routine stopped earlier has spent
  // nothing.
  GetAward(prize);
}

// A click each tick of the turn, fewer as it slows.
void TurntablePanel::PlayTick() {
  tick_timer_ += engine::Time::deltaTime();
  // Clicks are more than 0.2 seconds apart and stop after the seventh, so they cover roughly the
  // first 1.4 seconds of the five-second turn, when OUT_EXPO moves fastest.
  if (tick_timer_ > kTickSeconds && ticks_ < kMaxTicks) {
    tick_timer_ = 0;
    ++ticks_;
    PlayAudio("mouseOver");
  }
}

void TurntablePanel::GetAward(int32_t id) {
  OpenClick();
  ShowSpinReady(true);
  PlayAudio("get_new_fish");
  engine::Node* icon = nullptr;
  // The spin and its prize land in one commit.
  PD::Commit([&] {
    // The stage moves on for an unknown id too, which grants nothing and opens the popup without
    // an icon.
    PD::ChangeTurntableProcess();
    switch (id) {
      case OIL_UP: PD::SetOilUpCount(1); icon = oil_icon; break;
      case GOLD_PACKAGE: PD::ChangeCoin(PrizeCoins(id)); icon = gold_package_icon; break;
      case COINS: PD::ChangeCoin(PrizeCoins(id)); icon = coin_icon; break;
      case WEIGHT_UP: PD::SetWeightUpCount(1); icon = weight_icon; break;
      case GOLDEN_DRILL: PD::SetGoldenDrillCount(1); icon = drill_icon; break;
      default: break;
    }
  });
  if (icon) {
    icon->SetActive(true);
    if (count_text) count_text->text = PrizeLabel(id);
  }
  // The wheel is not reset here: it rests on the drawn segment behind the popup until OnEnable
  // shows the next stage.
  ShowPopup();
}

void TurntablePanel::ShowPopup() {
  if (get_panel == nullptr) return;
  get_panel->SetActive(true);
  if (engine::Node* bg = get_panel->Find("bg")) {
    // The last popup left the scale at 1, so each show has to start again from 0.6 for the growth
    // to be seen.
    bg->SetLocalScale({0.6f, 0.6f, 1});
    engine::tw::PopIn(bg, engine::Vec3::One(), kPopupSeconds)->SetEase(engine::Ease::OUT_BACK);
  }
}

void TurntablePanel::OnReturnClick() {
  if (UICenter::instance) UICenter::instance->OpenPanel("StartPanel", UIAnimType::LEFTTORIGHT);
}

void TurntablePanel::OnCloseClick() {
  // The page is shown on only some calls, and its result is ignored: the home screen opens either
  // way.
  if (SDKManager::instance) SDKManager::instance->ShowPage("next");
  if (UICenter::instance) UICenter::instance->OpenPanel("StartPanel", UIAnimType::MINTOMAX);
}

void TurntablePanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}
