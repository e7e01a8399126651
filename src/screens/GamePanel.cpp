/*
 * Binds the dig screen's nodes, resets them on every show and draws the heads-up display: gauges,
 * counters, boosters, the pad and the cash pick-up. InitPanel looks the nodes up and registers the
 * panel as the current GameDisplay; OnEnable does nothing until isInit is set, then restores the
 * starting look and schedules the wheel. During a dig, calls arrive through the GameDisplay
 * overrides or as codes in CallPanelMethod. Balances and booster counts are read from
 * PlayerDataManager at the moment they are drawn, so the data has to be updated before the
 * matching Show method is called.
 */
#include "screens/GamePanel.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdio>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "services/MediaManager.h"

using Pebblekit::SetShown;
using Pebblekit::LayOut;

namespace {

// How far below its resting place the pad is put when it is bound.
constexpr float kPadDrop = 570.f;
// The y of depth zero on the gauge. Lengths are subtracted from it, so with the longest length,
// 698, the arrow and the best marker stop at y = -347.
constexpr float kGaugeTop = 351.f;
constexpr float kGaugeMax = 698.f;

}  // namespace

// Sprites are fetched at once, while node paths are only queued here and looked up when the
// context runs its deferred work. An absent field leaves its member as it was.
void GamePanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  for (const char* key : {"coin_icon", "wheel_frame"}) {
    if (!fields.contains(key)) continue;
    const std::string path = fields[key].get<std::string>();
    // The key is wrapped in a string because comparing two char pointers would compare addresses,
    // not text.
    engine::Node** slot = std::string(key) == "coin_icon" ? &coin_icon : &wheel_frame;
    // The path is copied since the local is gone by the time this runs, and key points to a
    // literal, which outlives it. The slot is a member's address and ctx is held by reference, so
    // both the panel and the context must still exist then.
    ctx.Later([slot, &ctx, path, key] {
      *slot = ctx.Find(path);
      if (*slot == nullptr) ctx.Fail(std::string("GamePanel: no ") + key + " node at \"" + path + "\"");
    });
  }
  if (fields.contains("role_2")) role_2 = ctx.GetSprite(fields["role_2"].get<std::string>());
  if (fields.contains("role_3")) role_3 = ctx.GetSprite(fields["role_3"].get<std::string>());
  if (fields.contains("role_4")) role_4 = ctx.GetSprite(fields["role_4"].get<std::string>());
}

void GamePanel::InitPanel() {
  GameDisplay::SetCurrent(this);
  LayOut(node());
  BindHud();
  BindResults();
  // The rest of the HUD, the wheel and the pop-ups.
  engine::Node* root = node();
  item_oil_up = root->Find("item_oil_up");
  item_weight_up = root->Find("item_weight_up");
  item_gold_drill = root->Find("item_gold_drill");
  // The slots are read while the icons stand where the layout put them, before ShowBoosters moves
  // any. A missing icon still adds an entry, which keeps the list at three.
  item_pos_list.clear();
  for (engine::Node* icon : {item_oil_up, item_weight_up, item_gold_drill})
    item_pos_list.push_back(icon ? Pebblekit::AnchoredSlot(icon) : engine::Vec3{});
  JudgeTuntable();
  // The disc starts at scale zero, and LateUpdate carries that over to the frame around it.
  if (turntable) turntable->SetLocalScale({0, 0, 0});
  lottery_rare = root->Find("lottery_rare");
  lottery_income = root->Find("lottery_income");
  lottery_garbage = root->Find("lottery_garbage");
  big_fish_panel = root->Find("BigFish");
  big_fish_timer = root->Find("BigFish/process/timer");
  game_process = root->Find("hook_process");
  game_oil = BindText(root, "hook_process/oil/text");
  game_weight = BindText(root, "hook_process/weight/text");
  rare_process = root->Find("gold_process");
  rare_process_list.clear();
  // Segments are the children named 1 to 8. A missing one is skipped, so those after it move up a
  // place in the list.
  for (int i = 1; i <= 8; ++i)
    if (engine::Node* seg = rare_process ? rare_process->Find(std::to_string(i)) : nullptr)
      rare_process_list.push_back(seg);
  // Has to follow the loop above, as it switches the segments in rare_process_list on or off.
  ShowRareProcess();
  InitBoxPanel();
  InitRevive();
  depth_process = root->Find("depth_process");
  if (depth_process) {
    depth_process_arrow = depth_process->Find("arrow");
    depth_process_best = depth_process->Find("best");
    if (engine::Node* fill = depth_process->Find("fill")) depth_process_fill = fill->GetComponent<engine::RectTransform>();
  }
  // The layout's opacity is recorded now, before HoldSideHud first sets it to 0, because that is
  // the value the fade returns to.
  for (engine::Node* n : {depth_process, rare_process})
    if (auto* group = n ? n->GetComponent<engine::CanvasGroup>() : nullptr) side_hud_.emplace_back(group, group->alpha);
  if (engine::Node* t = root->Find("teach_1")) teach1 = t->GetComponent<engine::Button>();
  teach1_close = root->Find("teach_1/close_text");
  BindText(root, "teach_1/close_text", GameLanguage::GetWords(82));
  if (teach1_close) teach1_close->SetLocalScale({0, 0, 0});
}

void GamePanel::BindHud() {
  engine::Node* root = node();
  btn_dir = root->Find("btn_dir");
  if (btn_dir) {
    btn_down = btn_dir->Find("btn_down");
    btn_left = btn_dir->Find("btn_left");
    btn_right = btn_dir->Find("btn_right");
    // The resting place is saved before the pad is lowered; DirButtonOriginalPos hands it out as
    // the way back. A pad laid out at y = -400 would wait at -970.
    dir_btn_orginal_pos = btn_dir->localPosition();
    btn_dir->SetLocalPosition(dir_btn_orginal_pos - engine::Vec3{0, kPadDrop, 0});
    WirePad();
  }
  gold_time = root->Find("gold_time");
  get_gold_max_width = engine::Camera::kCanvasWidth - 240.f;
  start_fish_icon = {-200, 230, 0};
}

// The pad's keys drive the driller while held: press and release, not clicks.
void GamePanel::WirePad() {
  using Hook = void (PlayerManager::*)();
  struct Key {
    engine::Node* node;
    Hook enter, exit;
  };
  const Key keys[] = {{btn_down, &PlayerManager::OnDownEnter, &PlayerManager::OnDownExit},
                      {btn_left, &PlayerManager::OnLeftEnter, &PlayerManager::OnLeftExit},
                      {btn_right, &PlayerManager::OnRightEnter, &PlayerManager::OnRightExit}};
  for (const Key& k : keys) {
    auto* button = k.node ? k.node->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr) continue;
    // The driller is looked up at each press and not at wiring time, so the keys can be bound
    // before one exists and do nothing while there is none. The hook is copied because the keys
    // array is local to this method.
    button->onDown.AddListener([hook = k.enter] {
      if (PlayerManager::instance) (PlayerManager::instance->*hook)();
    });
    button->onUp.AddListener([hook = k.exit] {
      if (PlayerManager::instance) (PlayerManager::instance->*hook)();
    });
  }
}

// Everything that hangs on the "Get" group is bound inside its test; without the group an error is
// logged and those members are not set here.
void GamePanel::BindResults() {
  engine::Node* root = node();
  if (engine::Node* gg = root->Find("get_gold")) {
    get_gold_text = gg->GetComponent<engine::Text>();
    get_gold_width = gg->GetComponent<engine::RectTransform>();
    coin_best = gg->Find("best");
    get_gold_icon = gg->Find("coin");
  }
  engine::Node* get = root->Find("Get");
  if (get) {
    btn_normal_get = BindButton(get, "btn_get", [this] { OnBtnGetClick(false); });
    btn_multiple_get = BindButton(get, "btn_multiple_get", [this] { OnBtnMutipleGetClick(); });
    BindWatchAgain(get);
    BindText(get, "btn_multiple_get/Text", GameLanguage::GetWords(58));
    BindText(get, "btn_get/Text", GameLanguage::GetWords(58));
    multiple_text = BindText(get, "btn_multiple_get/multiple/Text",
                             GameLanguage::Format(UNIT_MULTIPLE, {std::to_string(PlayerDataManager::GetLevelCoinMutiple())}));
    btn_get_text = get->Find("btn_get/multiple");
    coin_settlement = get->GetComponent<engine::CanvasGroup>();
    // The group is both transparent and inactive, so activating it shows nothing until its alpha
    // is raised too.
    if (coin_settlement) coin_settlement->alpha = 0;
    get->SetActive(false);
    coins.clear();
    if (engine::Node* c = get->Find("coins"))
      for (int i = 0; i < c->ChildCount(); ++i) coins.push_back(c->GetChild(i));
  } else {
    engine::Log::Error("GamePanel: no results group \"Get\"");
  }
  depth_text = BindText(root, "distance", GameLanguage::GetWords(81));
  depth_best = root->Find("distance/best");
  depth_rainbow = root->Find("distance/rainbow");
  coin_text = BindText(root, "coin/coin");
}

void GamePanel::OnEnable() {
  // A show may come before InitPanel has bound anything; there is nothing to reset then.
  if (!isInit) return;
  ShowCoin(false);
  for (engine::Button* b : {btn_multiple_get, btn_normal_get})
    if (b) b->node()->SetLocalScale({0, 0, 0});
  if (btn_multiple_get) btn_multiple_get->node()->SetActive(false);
  for (engine::Node* n : {coin_best, depth_best, depth_rainbow, btn_get_text}) SetShown(n, false);
  // The multiple is read again on every show, because the label written in BindResults holds the
  // value from binding time.
  video_mutiple = PlayerDataManager::GetLevelCoinMutiple();
  if (multiple_text) multiple_text->text = GameLanguage::Format(UNIT_MULTIPLE, {std::to_string(video_mutiple)});
  for (engine::Node* n : {lottery_rare, lottery_garbage, lottery_income}) SetShown(n, false);
  ShowBoosters();
  SetShown(dollar_icon, false);
  Invoke(0.3f, [this] { ShowLottery(); });
  HoldSideHud();
  // Row 0 puts the arrow at the top of the gauge, y = 351, and gives the fill no height.
  SetDepthProcess(0);
  // The marker is only placed from 91 metres on. A best of 91 gives a length of 54.6, so it sits
  // at y = 296.4.
  if (PlayerDataManager::best_depth >= 91 && depth_process_best) {
    depth_process_best->SetActive(true);
    depth_process_best->SetLocalPosition({0, kGaugeTop - BestMarkerLength(PlayerDataManager::best_depth), 0});
  }
}

// The depth gauge and the rare bar lie where the home screen has its album button and best depth:
// they come in once the cross-fade from the home screen is over, not through it.
void GamePanel::HoldSideHud() {
  // Alpha is forced to 0 on each show, as the previous one left the groups at their resting
  // opacity.
  for (auto [group, rest] : side_hud_) group->alpha = 0;
  // The same constant is the wait and the length of the fade, so the gauges are fully back after
  // twice kSwitchSeconds.
  Invoke(Pebblekit::UICenter::kSwitchSeconds, [this] {
    for (auto [group, rest] : side_hud_) engine::tw::Fade(group, rest, Pebblekit::UICenter::kSwitchSeconds);
  });
}

// Copies the disc's active flag and its x and y scale to the frame, so growing or shrinking the
// disc needs no second animation. Rotation is deliberately absent: the frame holds the fixed
// pointer and must not spin.
void GamePanel::LateUpdate() {
  if (wheel_frame == nullptr || turntable == nullptr) return;
  if (wheel_frame->activeSelf() != turntable->activeSelf()) wheel_frame->SetActive(turntable->activeSelf());
  const engine::Vec3 s = turntable->localScale();
  wheel_frame->SetLocalScale({s.x, s.y, 1});
}

void GamePanel::OnDestroy() {
  // The counterpart of SetCurrent in InitPanel, so the game is not left with a display that has
  // been destroyed.
  GameDisplay::Clear(this);
}

void GamePanel::CallPanelMethod(int method, const Pebblekit::PanelArgs& data) {
  switch (method) {
    case CALCGOLD: {
      std::vector<int32_t> normal, rare;
      // The lists are read in order, so if the second has the wrong type the first is still kept.
      // The count-up starts in either case, with empty lists if need be.
      try {
        if (data.size() > 0) normal = std::any_cast<std::vector<int32_t>>(data[0]);
        if (data.size() > 1) rare = std::any_cast<std::vector<int32_t>>(data[1]);
      } catch (const std::bad_any_cast&) {
        engine::Log::Error("GamePanel: CALCGOLD wants two lists of item ids");
      }
      // The routine takes its lists by value, so they live in its own frame after this call has
      // returned.
      StartCoroutine(ClacGold(std::move(normal), std::move(rare)));
      break;
    }
    case OPENGOLDTIME:
      OpenGoldTime();
      break;
    case CLOSEGOLDTIME:
      CloseGoldTime();
      break;
    case OPENBIGTIME:
      OpenBigTime();
      break;
    case SHOWDOLLAR:
      try {
        // An empty message throws out_of_range from at(0) and a wrong type throws bad_any_cast;
        // the handler below takes both.
        ShowDollar(std::any_cast<engine::Vec3>(data.at(0)));
      } catch (const std::exception&) {
        engine::Log::Error("GamePanel: SHOWDOLLAR wants a position");
      }
      break;
    case JUDGETUNTABLE:
      JudgeTuntable();
      break;
    default:  // REFRESHGOLDEN, CLOSEBIGTIME and unknown codes do nothing
      break;
  }
}

// The two slopes meet at 600, so the gauge does not jump at row 100. Row 50 gives 300 and row 1100
// gives 650; the cap is reached at row 2060, where 1960 * 0.05 + 600 = 698.
float GamePanel::DepthGaugeLength(int row) {
  const float a = row <= 100 ? row * 6.f : (row - 100) * 0.05f + 600.f;
  return std::min(a, kGaugeMax);
}

// Takes metres where DepthGaugeLength takes rows: 1000 metres lands at 600, the same length as row
// 100. 500 metres gives 300, and the cap is reached at 2960 metres.
float GamePanel::BestMarkerLength(int best_depth) {
  const float b = best_depth <= 1000 ? best_depth * 0.6f : (best_depth - 1000) * 0.05f + 600.f;
  return std::min(b, kGaugeMax);
}

// Each digit moves the icon 22 units left, plus a gap of 50, and the sign is not counted. Five
// digits give -110 - 50 = -160; thirteen give -286, which is past -280 and yields the fixed -300.
float GamePanel::CoinIconX(int64_t coin) {
  const int digits = static_cast<int>(std::to_string(coin < 0 ? -coin : coin).size());
  const float w = -22.f * digits;
  return w < -280.f ? -300.f : w - 50.f;
}

namespace {

// The HUD's pulses belong to what they scale, not to the panel: they play out while the panel
// hides, and each await ends the routine if its tween is killed or its node goes.
engine::Routine RarePulse(engine::Node* bar) {
  using engine::Calm;
  co_await engine::tw::Scale(bar, engine::Vec3{1.3f, 1.3f, 1}, 0.5f)->WhenCalm(Calm::STILL);
  co_await engine::tw::Scale(bar, engine::Vec3::One(), 0.4f)->WhenCalm(Calm::STILL);
  co_await engine::tw::Scale(bar, engine::Vec3{1.2f, 1.2f, 1}, 0.4f)->WhenCalm(Calm::STILL);
  // Not awaited, since nothing follows it; the routine may end while the bar is still settling.
  engine::tw::Scale(bar, engine::Vec3::One(), 0.5f)->WhenCalm(Calm::STILL);
}

// The label swells, shows the new balance at the top, and settles; then the caller goes on.
engine::Routine CoinPulse(engine::Ref<engine::Text> text, Pebblekit::Callback then) {
  co_await engine::tw::Scale(text->node(), engine::Vec3{1.2f, 1.2f, 1}, 0.2f)->WhenCalm(engine::Calm::STILL);
  // The label may go without its node (which would have ended the routine).
  if (!text) co_return;
  // The balance is read after the swell and not when the pulse began, so coins added in between
  // are included.
  text->text = Pebblekit::Tools::GetCoinString(PlayerDataManager::coin);
  co_await engine::tw::Scale(text->node(), engine::Vec3::One(), 0.2f)->WhenCalm(engine::Calm::STILL);
  // Reached only if both tweens run to their end. A killed tween or a lost label drops the
  // callback, so it must not be the only way to release something.
  if (then) then();
}

}  // namespace

// The arrow and the fill share one length and stay level. Row 50 gives 300: the arrow stands at y
// = 51 and the fill is 300 high.
void GamePanel::SetDepthProcess(int value) {
  const float a = DepthGaugeLength(value);
  if (depth_process_arrow) depth_process_arrow->SetLocalPosition({-40, kGaugeTop - a, 0});
  if (depth_process_fill) depth_process_fill->sizeDelta = {18, a};
}

void GamePanel::ShowRareProcess() {
  if (rare_process) {
    // The pulse under way ends with its tween.
    engine::tw::Kill(rare_process);
    // The new pulse starts from whatever scale the killed one left and finishes at One, so an
    // interruption leaves no lasting stretch.
    engine::StartRoutine(nullptr, RarePulse(rare_process));
  }
  // A process of 3 lights the first three segments and switches the others off.
  for (int i = 0; i < static_cast<int>(rare_process_list.size()); ++i)
    rare_process_list[i]->SetActive(i < PlayerDataManager::rare_item_process);
}

// The counter is the parent of the oil text, so everything grouped with the number pulses
// together. Calling it again with the same value is harmless to the look: each call starts from
// full size with no tween running.
void GamePanel::ShowLowOil(bool on) {
  engine::Node* counter = game_oil ? game_oil->node()->parent() : nullptr;
  if (counter == nullptr) return;
  // The warning's tween loops without end, so it has to be killed here, and the scale reset
  // because it may stop mid-swing.
  engine::tw::Kill(counter);
  counter->SetLocalScale(engine::Vec3::One());
  // Saved only once. On a later call the text may already be red, and that must not be taken for
  // its own colour.
  if (!low_oil_colour_) low_oil_colour_ = game_oil->color;
  game_oil->color = on ? engine::Color::FromHex("#ff5a4a") : *low_oil_colour_;
  if (on)
    engine::tw::Scale(counter, engine::Vec3{kLowOilPulseScale, kLowOilPulseScale, 1}, kLowOilPulseSeconds)
        ->SetEase(engine::Ease::IN_OUT_SINE)
        ->SetLoops(-1, engine::LoopType::YOYO);
}

void GamePanel::ShowCoin(bool isAnime, Pebblekit::Callback callback) {
  // The icon moves to fit the new balance at once, also when the label itself changes only after
  // its swell.
  if (coin_icon) coin_icon->SetLocalPosition({CoinIconX(PlayerDataManager::coin), -1, coin_icon->localPosition().z});
  if (coin_text == nullptr) {
    // With no label there is no pulse to wait for, so the callback runs now and the caller's
    // sequence goes on.
    if (isAnime && callback) callback();
    return;
  }
  // Without animation the text is written directly and the callback is not used.
  if (!isAnime) {
    coin_text->text = Pebblekit::Tools::GetCoinString(PlayerDataManager::coin);
    return;
  }
  engine::StartRoutine(nullptr, CoinPulse(engine::Ref<engine::Text>(coin_text), std::move(callback)));
}

void GamePanel::ShowBoosters() {
  struct Slot {
    engine::Node* icon;
    int32_t count;
  };
  const Slot slots[] = {{item_oil_up, PlayerDataManager::item_oil_up_count},
                        {item_weight_up, PlayerDataManager::item_weight_up_count},
                        {item_gold_drill, PlayerDataManager::item_golden_drill_count}};
  // Counts the icons shown so far, which is also the next free slot. With no oil, 2 weight and 1
  // drill, the weight icon takes slot 0 and the drill slot 1.
  size_t next = 0;
  for (const Slot& s : slots) {
    if (s.icon == nullptr) continue;
    const bool shown = s.count > 0;
    s.icon->SetActive(shown);
    if (!shown) continue;
    if (next < item_pos_list.size()) Pebblekit::PutInSlot(s.icon, item_pos_list[next]);
    ++next;
  }
}

// Comparing whole cents instead of floats is what makes the exact 6.00 case testable. A balance of
// 599 cents draws between 5 and 10, 601 between 1 and 3, and 600 gives no range, which ShowDollar
// turns into an amount of 0.
std::optional<std::pair<int, int>> GamePanel::DollarDrawRange(float current_dollar) {
  const int32_t cents = PlayerDataManager::DollarCents(current_dollar);
  if (cents < 300) return std::pair{10, 30};
  if (cents < 600) return std::pair{5, 10};
  if (cents > 600) return std::pair{1, 3};
  return std::nullopt;
}

// Screen y runs opposite to canvas y, so it is flipped: a screen y of 100 on a canvas 1920 high
// becomes 1820. Without a main camera the world position comes back unconverted.
engine::Vec3 GamePanel::WorldToCanvas(engine::Vec3 world) {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) return world;
  const engine::Vec2 s = cam->WorldToScreen(world);
  return {s.x, cam->CanvasHeight() - s.y, 0};
}

void GamePanel::ShowDollar(engine::Vec3 start_pos) {
  if (dollar_icon) {
    // A second pick-up during the flight stops the first, and the icon starts over from the new
    // position.
    engine::tw::Kill(dollar_icon);
    dollar_icon->SetPosition(WorldToCanvas(start_pos));
    dollar_icon->SetActive(true);
    // Started before the amount is drawn below, which works because DollarHome reads get_dollar
    // only after its half-second flight.
    PlayChain(DollarHome());
  }
  if (GameManager::instance == nullptr) return;
  // The amount of this pick-up replaces the last one.
  const auto range = DollarDrawRange(PlayerDataManager::current_dollar);
  GameManager::instance->get_dollar = range ? engine::Random::Range(range->first, range->second) * 0.01f : 0.f;
}

// The amount shown is the one drawn for the last pick-up when the counter lands.
engine::Routine GamePanel::DollarHome() {
  co_await engine::tw::LocalMove(dollar_icon, dollar_pos, 0.5f);
  if (dollar_text == nullptr) co_return;
  const float amount = GameManager::instance ? GameManager::instance->get_dollar : 0.f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "$%.2f", amount);
  dollar_text->text = buf;
}

void GamePanel::OpenGoldTime() { SetShown(gold_time, true); }

void GamePanel::CloseGoldTime() { SetShown(gold_time, false); }

void GamePanel::OpenBigTime() {
  // Only x and y are reset for the new countdown; z is kept so that the drawing depth stays as
  // laid out.
  if (big_fish_timer) big_fish_timer->SetLocalPosition({580, 0, big_fish_timer->localPosition().z});
  if (coin_text && coin_text->node()->parent()) {
    // The label's parent is moved, so the whole balance bar slides up 200 units and not just the
    // number.
    engine::Node* bar = coin_text->node()->parent();
    engine::tw::LocalMoveY(bar, bar->localPosition().y + 200.f, 0.3f);
  }
  SetShown(big_fish_panel, true);
  Invoke(1.f, [this] { OpenClick(); });
}

void GamePanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void GamePanel::OnVibrate(int time) {
  if (MediaManager::intance) MediaManager::intance->OnVibrate(time);
}

void GamePanel::SetGameProcessTexts(const std::string& oil, const std::string& weight) {
  if (game_oil) game_oil->text = oil;
  if (game_weight) game_weight->text = weight;
}

// A part missing from the layout gives null, so callers have to test the result.
engine::Node* GamePanel::PartNode(Part part) {
  switch (part) {
    case Part::GAME_PROCESS: return game_process;
    case Part::RARE_PROCESS: return rare_process;
    case Part::BTN_DIR: return btn_dir;
    case Part::BTN_DOWN: return btn_down;
    case Part::BTN_LEFT: return btn_left;
    case Part::BTN_RIGHT: return btn_right;
    case Part::TEACH1: return teach1 ? teach1->node() : nullptr;
    case Part::TEACH1_CLOSE: return teach1_close;
  }
  // Reached only by a value outside the enum. The switch has no default, which lets the compiler
  // warn when a new Part is not handled.
  return nullptr;
}

void GamePanel::SetTeachClickable(bool on) {
  if (teach1) teach1->interactable = on;
}
