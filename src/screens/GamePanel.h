#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/PanelMethods.h"
#include "engine/Math.h"
#include "framework/LotteryItem.h"
#include "framework/PanelBase.h"
#include "game/GameDisplay.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine
class Config_GameLottery;

// The in-game screen: the dig's heads-up display, the pre-dig wheel, the revive and box
// pop-ups and the dig results. Its code is split by concern: GamePanel.cpp (binding, show,
// HUD), GamePanelResults.cpp, GamePanelLottery.cpp, GamePanelPopups.cpp.
class GamePanel : public Pebblekit::PanelBase, public GameDisplay {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "GamePanel";

  engine::Text* get_gold_text = nullptr;
  engine::RectTransform* get_gold_width = nullptr;
  engine::Node* get_gold_icon = nullptr;
  float get_gold_max_width = 0;
  engine::Text* multiple_text = nullptr;
  engine::Vec3 start_fish_icon;
  engine::CanvasGroup* coin_settlement = nullptr;
  engine::Text* coin_text = nullptr;
  std::vector<engine::Node*> coins;
  std::vector<Pebblekit::LotteryItem> item_list;
  int32_t anglar = 90;
  int64_t temp_coin_count = 0;
  engine::Node* turntable = nullptr;
  engine::Node* turntable_body = nullptr;
  engine::Image* turntable_tlit = nullptr;
  engine::Node* lottery_rare = nullptr;
  engine::Node* lottery_garbage = nullptr;
  engine::Node* lottery_income = nullptr;
  engine::Node* gold_time = nullptr;
  // The booster icons' slots, relative to their anchors (the three are anchored alike).
  std::vector<engine::Vec3> item_pos_list;
  engine::Node* item_oil_up = nullptr;
  engine::Node* item_weight_up = nullptr;
  engine::Node* item_gold_drill = nullptr;
  engine::Node* big_fish_panel = nullptr;
  engine::Node* big_fish_timer = nullptr;
  engine::Node* dollar_icon = nullptr;
  engine::Text* dollar_text = nullptr;
  engine::Vec3 dollar_pos;
  engine::Node* game_process = nullptr;
  engine::Text* game_oil = nullptr;
  engine::Text* game_weight = nullptr;
  std::vector<engine::Node*> rare_process_list;
  engine::Node* rare_process = nullptr;
  engine::Node* btn_dir = nullptr;
  engine::Node* btn_down = nullptr;
  engine::Node* btn_left = nullptr;
  engine::Node* btn_right = nullptr;
  engine::Vec3 dir_btn_orginal_pos;
  engine::Button* btn_multiple_get = nullptr;
  engine::Button* btn_normal_get = nullptr;
  // Plays the dig just counted again in a window of its own; shown once its recording is saved.
  engine::Button* btn_watch_again = nullptr;
  engine::Node* btn_get_text = nullptr;
  engine::Text* depth_text = nullptr;
  engine::Node* depth_best = nullptr;
  engine::Node* depth_rainbow = nullptr;
  engine::Node* coin_best = nullptr;
  engine::Node* get_box = nullptr;
  engine::Node* box_close = nullptr;
  engine::Image* box_award_icon = nullptr;
  engine::Node* box_anim = nullptr;
  std::shared_ptr<engine::Sprite> role_2, role_3, role_4;
  engine::Vec3 box_award_icon_pos;
  engine::Node* revive_panel = nullptr;
  engine::Node* revive_bg = nullptr;
  engine::Node* revive_close = nullptr;
  engine::Node* depth_process = nullptr;
  engine::Node* depth_process_arrow = nullptr;
  engine::Node* depth_process_best = nullptr;
  engine::RectTransform* depth_process_fill = nullptr;
  engine::Button* teach1 = nullptr;
  engine::Node* teach1_close = nullptr;
  int32_t video_mutiple = 1;
  int32_t coin_multiple = 1;
  // Set in the layout ("coin_icon": a path below the panel).
  engine::Node* coin_icon = nullptr;
  // Set in the layout ("wheel_frame": a path below the panel): the wheel's fixed pointer and
  // frame, shown and scaled with the spinning disc, which cannot carry them.
  engine::Node* wheel_frame = nullptr;

  // Panel contract
  void InitPanel() override;
  void CallPanelMethod(int method, const Pebblekit::PanelArgs& data) override;
  // Layout fields: "coin_icon", "wheel_frame" (paths), "role_2".."role_4" (sprite paths).
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  // Every show resets the HUD and starts the pre-dig wheel 0.3 s later.
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Heads-up display (GamePanel.cpp)
  void SetDepthProcess(int value) override;
  void ShowRareProcess() override;
  void SetGameProcessTexts(const std::string& oil, const std::string& weight) override;
  engine::Node* PartNode(Part part) override;
  engine::Vec3 DirButtonOriginalPos() override { return dir_btn_orginal_pos; }
  void SetTeachClickable(bool on) override;
  void ShowCoin(bool isAnime = false, Pebblekit::Callback callback = nullptr);
  void ShowDollar(engine::Vec3 start_pos);
  void OpenGoldTime();
  void CloseGoldTime();
  void OpenBigTime();
  // The booster icons packed into the slots, left to right.
  void ShowBoosters();
  // The oil counter pulses (still with reduced motion) and turns red while on.
  void ShowLowOil(bool on) override;
  static constexpr float kLowOilPulseScale = 1.18f;
  static constexpr float kLowOilPulseSeconds = 0.35f;

  // Results (GamePanelResults.cpp)
  engine::Routine ClacGold(std::vector<int32_t> normal_list, std::vector<int32_t> rare_list);
  void OnBtnGetClick(bool isClear = false);
  void OnBtnMutipleGetClick();
  void ShowGetCoinText(int64_t value);

  // Pre-dig wheel (GamePanelLottery.cpp)
  void JudgeTuntable();
  void ShowLottery();
  void LotteryBeforeGame();
  void GetLotteryAward(int id);

  // Revive and box (GamePanelPopups.cpp)
  void InitRevive();
  void ShowRevive() override;
  void HideRevive(bool isRevive = false);
  void InitBoxPanel();
  void ShowBoxPanel() override;
  void HideBoxPanel();
  void GetBoxAward();
  void BoxAnim();

  // Rules, kept pure for the tests
  // The revive card's title word: out of fuel when the oil is used up, else the cargo is full.
  static int32_t ReviveTitleWord(int32_t oil, int32_t weight_left);
  // Canvas units of the depth gauge for a row: 6 per row to row 100, then 0.05 per row, at most 698.
  static float DepthGaugeLength(int row);
  // The best-depth marker's drop for a best depth in metres; at most 698.
  static float BestMarkerLength(int best_depth);
  // x of the coin icon beside a coin total.
  static float CoinIconX(int64_t coin);
  // The bounds of the cash pick-up draw in cents; none when the balance is exactly 6.00.
  static std::optional<std::pair<int, int>> DollarDrawRange(float current_dollar);
  // Sectors of the wheel from the prize table: every row with the cash-event weights, or all
  // rows but the last with the ordinary ones.
  static std::vector<Pebblekit::LotteryItem> BuildItemList(const std::vector<const Config_GameLottery*>& rows,
                                                           bool dollar);
  // The first sector whose range holds v (a boundary belongs to the earlier one); null if none.
  static const Pebblekit::LotteryItem* FindSector(const std::vector<Pebblekit::LotteryItem>& list, int32_t v);
  // The wheel's drawn value for the profile's state: forced or excluded cash sector, tutorial override.
  int32_t DrawLotteryValue() const;
  // The disc's rest angle for a sector and an offset.
  static float LandingAngle(int32_t anglar, int32_t index, int32_t offset) {
    return static_cast<float>(anglar * index + offset - 1800);
  }

  // Pace of the results count-up.
  struct Pace {
    float wait = 0.08f;
    float flight = 0.15f;
  };
  static Pace StartPace(int total_count);
  // After counted went up: the last four items of a dig of 11 or more slow down.
  static void SlowDown(Pace& pace, int total_count, int counted);
  // Price of a collected item, checked: a missing row is logged and priced by the first item row.
  static int64_t ItemPrice(int32_t item_id, bool rare);

  // The running results; exposed for the tests.
  int results_in_flight() const { return in_flight_; }
  bool results_running() const { return results_running_; }
  // The prize of the last wheel and the sector it landed on.
  int last_prize() const { return last_prize_; }
  int last_sector() const { return last_sector_; }

 private:
  void BindHud();
  void BindResults();
  void WirePad();
  void PlayAudio(const std::string& name);
  void OnVibrate(int time);
  void FlyItemIcon(int32_t item_id, bool rare, float flight);
  engine::Routine ItemIconFlight(engine::Node* icon, float flight);
  void ItemLanded();
  engine::Routine DollarHome();
  void BadgePop(engine::Node* badge);
  // The results' fade-in, then the depth record's badge.
  engine::Routine FadeInResults(bool new_best_depth);
  // The collect buttons grow in; with a golden drill its icon flies onto the video button, and
  // the raised multiple shows before the gate opens.
  engine::Routine OfferCollect();
  void BindWatchAgain(engine::Node* get);
  void FountainCoin(int k);
  // One coin of the fountain: out from the panel, a half turn, then home to the balance. It
  // lives as long as the coin (each await ends it with the coin); the panel may go meanwhile.
  static engine::Routine FlyCoin(engine::Ref<GamePanel> panel, engine::Node* coin, engine::Vec3 out, float z);
  void OnFirstCoinHome();
  // The wheel from its grow-in, and from the draw: spin, landing, blink, shrink, the dig's start.
  engine::Routine GrowThenSpin();
  engine::Routine SpinToTheDig();
  // The drawn sector's index and prize.
  std::pair<int32_t, int32_t> DrawSector() const;
  void TickSpin();
  void ShowLanding(int32_t index, int32_t prize);
  void PlaceGameProcess(int32_t prize);
  void SetBoxOpen(bool open);
  // The pop-ups' steps: each grows in or shrinks away, then acts.
  engine::Routine ReviveIn();
  engine::Routine ReviveOut(bool isRevive);
  engine::Routine BoxIn();
  // The award rises out of the open box and settles, then the box closes.
  engine::Routine AwardRise();
  engine::Routine BoxOut();
  void HoldSideHud();
  static engine::Vec3 WorldToCanvas(engine::Vec3 world);

  // The side gauges and their opacity at rest (see HoldSideHud).
  std::vector<std::pair<engine::CanvasGroup*, float>> side_hud_;

  int in_flight_ = 0;
  bool results_running_ = false;
  bool first_coin_home_ = false;
  // Set by the dig's one collect (plain or by video); the results of the next dig clear it.
  bool collected_ = false;
  // The oil counter's own colour, kept while the low-oil warning shows.
  std::optional<engine::Color> low_oil_colour_;
  // Set once the revive offer on screen has its answer.
  bool revive_decided_ = false;
  float tick_timer_ = 0;
  int ticks_ = 0;
  int last_prize_ = 0;
  int last_sector_ = -1;
};
