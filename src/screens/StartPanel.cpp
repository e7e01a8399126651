/*
 * Binds the home screen's nodes to buttons and texts, redraws them on each show, and turns a tap
 * on free space or the auto button into a dig. InitPanel has to run first: it fills the pointers
 * and booster slots that the show methods read, and OnEnable, FollowLanguage and OnDestroy return
 * early until isInit is set. The figures are read from the player data (PD) on each call, so a
 * redraw can be repeated freely. Both ways into a dig count towards the interstitial page and meet
 * in StartDig, which opens GamePanel.
 */
#include "screens/StartPanel.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/TimeTools.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "game/DigReplay.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "services/SDKManager.h"

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

using Pebblekit::SetShown;

namespace {

constexpr float kTurntableRefresh = 0.5f;
// "BEST", before the best depth.
constexpr int32_t kWordBest = 230;
constexpr int32_t kWordMetre = 56;

}  // namespace

void StartPanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  if (!fields.contains("coin_icon")) return;
  const std::string path = fields["coin_icon"].get<std::string>();
  // The lookup is deferred, so path is captured by value to outlive this call, while ctx is held
  // by reference and has to live until the callback runs. Without the field, or when nothing is
  // found, coin_icon stays null and ShowCoin leaves the icon alone.
  ctx.Later([this, &ctx, path] {
    coin_icon = ctx.Find(path);
    if (coin_icon == nullptr) ctx.Fail("StartPanel: no coin icon at \"" + path + "\"");
  });
}

void StartPanel::OnDestroy() {
  // Only the home screen that tracked the counters untracks them: one of a scene loaded again
  // may have taken them over by now.
  if (!isInit) return;
  // With no panel registered, or this one still registered, the counters are released; only a
  // different StartPanel keeps them.
  if (const StartPanel* now = Pebblekit::UICenter::GetPanel<StartPanel>(); now && now != this) return;
  DigReplay::Get().Untrack("ad_game_count");
  DigReplay::Get().Untrack("non_coin_count");
}

void StartPanel::InitPanel() {
  // Counted over the run's digs: the next dig's interstitial and upgrade offer depend on them.
  DigReplay::Get().TrackValue("ad_game_count", ad_game_count);
  DigReplay::Get().TrackValue("non_coin_count", non_coin_count);
  engine::Node* root = node();
  coin_text = BindText(root, "coin/coin");
  if (coin_text) coin_width = coin_text->node()->GetComponent<engine::RectTransform>();
  mark = root->Find("mark");
  BindText(root, "title", GameLanguage::GetWords(55));
  depth_text = BindText(root, "best");
  WriteBest();
  tap_hint_ = root->Find("tap_hint");
  // The bindings come before the show calls: ShowItem does nothing until BindBoosters has recorded
  // three slots, and ShowCoin goes on to set the upgrade buttons.
  BindNavigation();
  BindTracks();
  BindBoosters();
  JudgeDollar();
  ShowItem();
  ShowCoin();
  // The comparison is strict: exactly 3600 opens no chest. The mark covers the screen during the
  // 0.32 s wait, and OpenWhileHome drops it if the player has left home by then.
  if (PD::logout_award_time > kOfflineChestSeconds) {
    SetShown(mark, true);
    OpenWhileHome(kOpenerDelay, [this] { OpenTreasureChestPanel(); });
  }
  if (engine::Node* shop = root->Find("btn_player_shop")) {
    btn_shop = shop;
    BindButton(root, "btn_player_shop", [this] {
      if (PD::teach_process == 4) FinishTeachStep(teach_4);
      SetShown(shop_point, false);
      OpenFromHome("ShopPanel", UIAnimType::LEFTTORIGHT);
    });
    shop_point = shop->Find("point");
  }
  btn_auto = BindButton(root, "btn_auto", [this] { OnAutoClick(); });
  auto_video_icon = root->Find("btn_auto/Image");
  auto_count = BindText(root, "btn_auto/Text");
  if (PD::teach_process <= 8) BindTeach();
}

void StartPanel::BindNavigation() {
  engine::Node* root = node();
  btn_collection = BindButton(root, "btn_collection", [this] {
    SetShown(collection_new, false);
    OpenFromHome("CollectionPanel", UIAnimType::LEFTTORIGHT);
    // The hint's number need not equal the step's: step 2 ends with teach_3 here, while step 4
    // ends with teach_4 on the shop button.
    if (PD::teach_process == 2) FinishTeachStep(teach_3);
  });
  collection_new = root->Find("btn_collection/new");
  SetShown(collection_new, PD::new_fish_count > 0);

  btn_turntable = BindButton(root, "btn_turntable", [this] {
    if (PD::teach_process == 6) FinishTeachStep(teach_6);
    OpenFromHome("TurntablePanel", UIAnimType::MINTOMAX);
  });
  btn_turntable_text = BindText(root, "btn_turntable/bg/Text");
  RefreshTurntable();
  btn_treasure_chest = BindButton(root, "btn_offine_income",
                                  [this] { OpenFromHome("TreasureChestPanel", UIAnimType::SUPERIMPOSED); });
  BindButton(root, "btn_option", [this] { OpenFromHome("OptionPanel", UIAnimType::SUPERIMPOSED); });
}

void StartPanel::BindBoosters() {
  engine::Node* root = node();
  item_oil_up = root->Find("item_oil_up");
  item_weight_up = root->Find("item_weight_up");
  item_golden_drill = root->Find("item_golden_drill");
  item_oil_up_count = BindText(root, "item_oil_up/count/Text");
  item_weight_up_count = BindText(root, "item_weight_up/count/Text");
  item_golden_drill_count = BindText(root, "item_golden_drill/count/Text");
  // Recorded before ShowItem moves the icons, since afterwards their positions would no longer be
  // the rest positions. A missing icon still adds an entry, which keeps the size at the three that
  // ShowItem requires.
  item_pos.clear();
  for (engine::Node* icon : {item_oil_up, item_weight_up, item_golden_drill})
    item_pos.push_back(icon ? Pebblekit::AnchoredSlot(icon) : engine::Vec3{});
}

void StartPanel::OnEnable() {
  if (!isInit) return;
  ShowCoin();
  ShowItem();
  RefreshTurntable();
  ShowFirstPopup();
  JudgeLogoutAward();
  ShowAutoCount();
  JudgeVideoUpgrade();
  WriteBest();
  JudgeTeach();
  if (tap_hint_) {
    // The endless pulse from the previous show is stopped and the scale put back to one, so the
    // new pulse starts from rest and not from wherever the old one stood.
    engine::tw::Kill(tap_hint_);
    tap_hint_->SetLocalScale(engine::Vec3::One());
    engine::tw::Scale(tap_hint_, 1.08f, 0.6f)->SetEase(engine::Ease::IN_OUT_SINE)->SetLoops(-1, engine::LoopType::YOYO);
  }
}

void StartPanel::OnDisable() {
  SetShown(mark, true);
  isProcessing = false;
}

void StartPanel::OpenFromHome(const std::string& panel, UIAnimType anim) {
  if (UICenter::instance) {
    UICenter::instance->OpenPanel(panel, anim);
    // Success is judged by the panel being the current one after the call. Anything else falls
    // through to the log line and gives the taps back.
    if (UICenter::instance && UICenter::instance->IsCurrent(panel)) return;
  }
  engine::Log::Error("StartPanel: panel {} did not open; the home screen takes taps again", panel);
  OpenClick();
}

void StartPanel::FollowLanguage() {
  if (!isInit || labels_language_ == GameLanguage::current) return;
  WriteTrackLabels();
  WriteBest();
}

void StartPanel::Update() {
  FollowLanguage();
  if (PD::turntable_time > 0) {
    time += engine::Time::deltaTime();
    if (time >= kTurntableRefresh) {
      const int64_t now = Pebblekit::TimeTools::GetCurrentTimestamp(false);
      // turntable_time is the moment the cooldown ends, and zero means none is running. Once that
      // moment is reached the spins are reset and the button is enabled here, without waiting for
      // the next show.
      if (PD::turntable_time - now <= 0) {
        PD::ResetTurntableProcess();
        if (btn_turntable_text) btn_turntable_text->text = "3/3";
        if (btn_turntable) btn_turntable->interactable = true;
      } else if (btn_turntable_text) {
        // The label has a value here: the end time is positive and still ahead of now, which rules
        // out the case that returns none.
        btn_turntable_text->text = *TurntableLabel(PD::turntable_process, PD::turntable_time, now);
      }
    }
  }
  if (!isClick || !engine::Input::GetMouseButtonDown(0)) return;
  // A touch takes precedence over the mouse position. A press over a UI element is left to that
  // element and starts no dig.
  const engine::Vec2 at =
      engine::Input::touchCount() > 0 ? engine::Input::GetTouch(0).position : engine::Input::mousePosition();
  if (engine::Input::IsPointerOverUI(at)) return;
  StartTap();
}

void StartPanel::RefreshTurntable() {
  const auto label =
      TurntableLabel(PD::turntable_process, PD::turntable_time, Pebblekit::TimeTools::GetCurrentTimestamp(false));
  // If the cooldown ran out while the screen was hidden, the button stays disabled and the old
  // text stands until Update resets the spins.
  if (btn_turntable) btn_turntable->interactable = PD::turntable_time < 1;
  if (label && btn_turntable_text) btn_turntable_text->text = *label;
}

// With turntable_time 0 and process 1 the label is "2/3". With 125 seconds left it is "2:05", the
// seconds being padded to two digits.
std::optional<std::string> StartPanel::TurntableLabel(int32_t process, int64_t turntable_time, int64_t now) {
  if (turntable_time < 1) return std::to_string(3 - process) + "/3";
  const int64_t r = turntable_time - now;
  if (r <= 0) return std::nullopt;
  const int64_t s = r % 60;
  return std::to_string(r / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void StartPanel::CountStartForPage() {
  // The count stops at the type's maximum instead of overflowing, because it can keep growing
  // while no page is shown.
  if (ad_game_count < std::numeric_limits<decltype(ad_game_count)>::max()) ++ad_game_count;
  // Counting from zero, the sixth start is the first to ask, since 6 > 5. The count is cleared
  // only when ShowPage reports success, so after a refusal the next start asks again.
  if (ad_game_count > kStartsPerPage && SDKManager::instance && SDKManager::instance->ShowPage("store"))
    ad_game_count = 0;
}

void StartPanel::StartDig(bool automatic) {
  DigReplay::Get().DigStarted();
  isStart = false;
  // Set for both kinds of start, so a manual dig clears the flag an automatic one left behind.
  if (PlayerManager::instance) PlayerManager::instance->isAuto = automatic;
  engine::Camera* cam = engine::Camera::main();
  if (cam && GameManager::instance) engine::tw::CameraSize(cam, GameManager::instance->screen_size, kZoomSeconds);
  OpenFromHome("GamePanel", UIAnimType::ALPHA);
}

void StartPanel::StartTap() {
  CountStartForPage();
  StartDig(false);
  // Only the length and strength tracks are looked at, not offline income. One affordable upgrade
  // or one visible video offer is enough to leave non_coin_count as it is; automatic digs do not
  // touch it.
  const bool coin_button = (btn_fish_line_length && btn_fish_line_length->interactable) ||
                           (btn_fish_line_strength && btn_fish_line_strength->interactable);
  const bool video_button = (btn_video_length && btn_video_length->node()->activeSelf()) ||
                            (btn_video_strength && btn_video_strength->node()->activeSelf());
  if (!coin_button && !video_button) ++non_coin_count;
}

void StartPanel::OnAutoClick() {
  if (PD::teach_process == 5) FinishTeachStep(teach_5);
  CountStartForPage();
  if (PD::auto_count <= 0) {
    // The ad can outlast the panel, so the callbacks hold a Ref and do nothing once the panel is
    // gone. Reward and failure both reopen the taps, and the reward only refills the count: the
    // dig itself needs another press.
    engine::Ref<StartPanel> self(this);
    auto failed = [self] {
      if (self) self->OpenClick();
    };
    if (SDKManager::instance == nullptr) {
      failed();
      return;
    }
    SDKManager::instance->ShowVideoAd(
        "auto",
        [self] {
          if (!self) return;
          PD::SetAutoCount(engine::Random::Range(3, 8));
          self->ShowAutoCount();
          self->OpenClick();
        },
        failed);
    return;
  }
  StartDig(true);
  PD::SetAutoCount(-1);
}

// At zero the video icon takes the place of the number, matching OnAutoClick, which then plays an
// ad instead of starting a dig.
void StartPanel::ShowAutoCount() {
  const bool none = PD::auto_count < 1;
  SetShown(auto_video_icon, none);
  if (auto_count) {
    auto_count->node()->SetActive(!none);
    auto_count->text = std::to_string(PD::auto_count);
  }
}

// Width of the decimal digits at a fixed width each. A negative width gives an offset to the left:
// 1234 at -22 gives -88.
int64_t StartPanel::GetWidth(int64_t value, int width) {
  return static_cast<int64_t>(width) * static_cast<int64_t>(std::to_string(value).size());
}

// The icon moves left as the total gains digits: 1234 gives -88 - 50 = -138. From 13 digits on
// (-286) the position is fixed at -300.
float StartPanel::CoinIconX(int64_t coin) {
  const int64_t w = GetWidth(coin, -22);
  return w < -280 ? -300.f : static_cast<float>(w - 50);
}

void StartPanel::ShowCoin() {
  if (coin_icon) coin_icon->SetLocalPosition({CoinIconX(PD::coin), -1, coin_icon->localPosition().z});
  if (coin_text) coin_text->text = Pebblekit::Tools::GetCoinString(PD::coin);
  SetLevelButtonInteractable();
}

void StartPanel::ShowItem() {
  if (item_pos.size() < 3) return;
  struct Booster {
    engine::Node* icon;
    engine::Text* count;
    int32_t value;
  };
  const Booster boosters[] = {{item_oil_up, item_oil_up_count, PD::item_oil_up_count},
                              {item_weight_up, item_weight_up_count, PD::item_weight_up_count},
                              {item_golden_drill, item_golden_drill_count, PD::item_golden_drill_count}};
  size_t slot = 0;
  // Boosters in stock are packed into the first slots without gaps: with oil 0, cargo 2 and drill
  // 1, cargo takes slot 0 and the drill slot 1. A hidden or missing icon uses up no slot.
  for (const Booster& b : boosters) {
    if (b.icon == nullptr) continue;
    const bool shown = b.value > 0;
    b.icon->SetActive(shown);
    if (!shown) continue;
    Pebblekit::PutInSlot(b.icon, item_pos[slot++]);
    if (b.count) b.count->text = std::to_string(b.value);
  }
}

void StartPanel::WriteBest() {
  if (depth_text)
    depth_text->text =
        GameLanguage::GetWords(kWordBest) + " " + std::to_string(PD::best_depth) + GameLanguage::GetWords(kWordMetre);
}

void StartPanel::ShowShopPoint() { SetShown(shop_point, true); }

// Entry point for other code that knows the panel only by method number. The arguments are
// ignored, and COLLECTANIM and unknown numbers have no effect. SHOWCOIN goes to ChangeCoin, not to
// ShowCoin.
void StartPanel::CallPanelMethod(int method, const Pebblekit::PanelArgs&) {
  switch (static_cast<StartPanelMethod>(method)) {
    case StartPanelMethod::CANSTARTGAME: CanStartGame(); break;
    case StartPanelMethod::COLLECTANIM: break;
    case StartPanelMethod::SHOWCOIN: ChangeCoin(); break;
    case StartPanelMethod::JUDGELOGOUTAWARD: JudgeLogoutAward(); break;
    case StartPanelMethod::DOLLARTIMERTEXT: ChangeDollarTimer(); break;
    case StartPanelMethod::DOLLAROVER: DollarOver(); break;
    case StartPanelMethod::SHOWDOLLAR: ShowDollar(); break;
    case StartPanelMethod::SHOWNEWCOLLECT: ShowCollectNew(); break;
    case StartPanelMethod::OPENDOLLAR: JudgeDollar(); break;
    case StartPanelMethod::SHOWSHOPPOINT: ShowShopPoint(); break;
    case StartPanelMethod::JUDGETEACH: JudgeTeach(); break;
    default: break;
  }
}
