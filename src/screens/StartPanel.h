#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/PanelMethods.h"
#include "engine/Math.h"
#include "framework/PanelBase.h"
#include "framework/UIAnimType.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

// The home screen between digs: coins, best depth, the three upgrade tracks, boosters, the
// buttons to every other screen, the start tap, and the pop-up that comes first on each show.
// Split by concern: StartPanel.cpp (binding, show, per frame, navigation, dig start),
// StartPanelUpgrades.cpp (tracks, video offer, coin pulse, offline chest),
// StartPanelPopups.cpp (first pop-up, new items, cash-event nodes), StartPanelShare.cpp,
// StartPanelTeach.cpp.
class StartPanel : public Pebblekit::PanelBase {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "StartPanel";

  engine::Text* coin_text = nullptr;
  engine::RectTransform* coin_width = nullptr;
  engine::Button* btn_collection = nullptr;
  engine::Node* collection_new = nullptr;
  engine::Button* btn_turntable = nullptr;
  engine::Text* btn_turntable_text = nullptr;
  engine::Button* btn_treasure_chest = nullptr;

  engine::Node* Level = nullptr;
  engine::Button* btn_fish_line_length = nullptr;
  engine::Button* btn_fish_line_strength = nullptr;
  engine::Button* btn_offline_income = nullptr;
  engine::Image* btn_fish_line_length_image = nullptr;
  engine::Image* btn_fish_line_strength_image = nullptr;
  engine::Image* btn_offline_income_image = nullptr;
  engine::Text* fish_line_length_attribute = nullptr;
  engine::Text* fish_line_strength_attribute = nullptr;
  engine::Text* offline_income_attribute = nullptr;
  engine::Text* fish_line_length_cost = nullptr;
  engine::Text* fish_line_strength_cost = nullptr;
  engine::Text* offline_income_cost = nullptr;
  engine::Node* fish_line_length_cost_icon = nullptr;
  engine::Node* fish_line_strength_cost_icon = nullptr;
  engine::Node* offline_income_cost_icon = nullptr;
  engine::Text* length_level = nullptr;
  engine::Text* strength_level = nullptr;
  engine::Text* offline_level = nullptr;
  engine::Node* length_point = nullptr;
  engine::Node* strength_point = nullptr;
  engine::Node* offline_point = nullptr;
  engine::Button* btn_video_length = nullptr;
  engine::Button* btn_video_strength = nullptr;

  // Dig starts in a row with no upgrade affordable or offered.
  int32_t non_coin_count = 0;

  engine::Node* item_oil_up = nullptr;
  engine::Node* item_weight_up = nullptr;
  engine::Node* item_golden_drill = nullptr;
  engine::Text* item_oil_up_count = nullptr;
  engine::Text* item_weight_up_count = nullptr;
  engine::Text* item_golden_drill_count = nullptr;
  // Rest positions of the booster icons (oil, cargo, golden drill), relative to their anchors
  // (the three are anchored alike): the slots.
  std::vector<engine::Vec3> item_pos;

  // Covers the screen while a show decides its first pop-up.
  engine::Node* mark = nullptr;
  engine::Vec3 btn_scale = engine::Vec3::One();

  engine::Button* btn_dollar = nullptr;
  engine::Node* btn_share = nullptr;
  engine::Text* text_dollar_timer = nullptr;
  engine::Text* text_dollar = nullptr;
  engine::Node* share_dollar_icon = nullptr;

  engine::Button* btn_auto = nullptr;
  engine::Node* auto_video_icon = nullptr;
  engine::Text* auto_count = nullptr;

  bool isStart = true;
  // Dig starts since the last interstitial page.
  int32_t ad_game_count = 0;
  engine::Node* btn_shop = nullptr;
  engine::Node* shop_point = nullptr;
  engine::Text* depth_text = nullptr;
  // Frame time summed for the turntable cooldown refresh.
  float time = 0;

  engine::Button* teach_2 = nullptr;
  engine::Node* teach_3 = nullptr;
  engine::Node* teach_4 = nullptr;
  engine::Node* teach_5 = nullptr;
  engine::Node* teach_6 = nullptr;
  engine::Node* teach_8 = nullptr;
  engine::Node* teach_2_close = nullptr;

  // Set in the layout ("coin_icon": a path below the panel).
  engine::Node* coin_icon = nullptr;
  bool isProcessing = false;
  bool isFocus = true;

  static constexpr float kOpenerDelay = 0.32f;
  static constexpr float kZoomSeconds = 1.f;
  static constexpr int32_t kOfflineChestSeconds = 3600;
  // Dig starts after which an interstitial is asked for.
  static constexpr int32_t kStartsPerPage = 5;
  // The first share of the cash event pays this much, through the cash panel.
  static constexpr float kFirstShareDollar = 0.49f;
  // The game controller's dollar_scene for an amount that came from sharing.
  static constexpr int32_t kShareDollarScene = 2;
  static constexpr float kShareDelay = 0.3f;
  static constexpr float kChooserWait = 1.f;

  // Panel contract
  void InitPanel() override;
  void CallPanelMethod(int method, const Pebblekit::PanelArgs& data) override;
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  // Every show after the initialisation: redraw, then the first pop-up that applies.
  void OnEnable() override;
  // Hidden again: the cover goes back up for the next show; a share under way dies with the
  // node's routines, so it no longer counts as running.
  void OnDisable() override;
  // The turntable cooldown and the start tap on the free area.
  void Update() override;
  void OnDestroy() override;

  // StartPanel.cpp
  void ShowCoin();
  void ShowItem();
  void CanStartGame() { isStart = true; }
  void ShowShopPoint();
  static int64_t GetWidth(int64_t value, int width);
  // Writes the turntable label and its interactable flag for now.
  void RefreshTurntable();

  // StartPanelUpgrades.cpp
  void SetLevelButtonInteractable();
  void UpgradeLength();
  void UpgradeStrength();
  void UpgradeOfflineIncome();
  void UpgradeLengthByVideo();
  void UpgradeStrengthByVideo();
  void ChangeCoin();
  void ShowCoinWithGet();
  void JudgeLogoutAward();
  void OpenTreasureChestPanel();
  // Each show: offers a video upgrade after two dig starts with nothing affordable.
  void JudgeVideoUpgrade();

  // StartPanelPopups.cpp
  void OpenDollarPanel();
  void OpenNewFishPanel();
  void OpenRatePanel();
  void ShowCollectNew();
  void JudgeDollar();
  void ChangeDollarTimer();
  void DollarOver();
  void ShowDollar();

  // StartPanelShare.cpp
  void ShareBtnPress();
  engine::Routine ShareScreenshot();
  // The application gained or lost the input focus; the share waits for it to come back.
  void OnApplicationFocus(bool hasFocus) override { isFocus = hasFocus; }
  // The text shared: the invitation followed by the install link of the build.
  static std::string ShareText();

  // StartPanelTeach.cpp
  void JudgeTeach();

  // Rules, kept pure for the tests
  // The turntable label: "n/3" spins left, "m:ss" while cooling down; none when the cooldown
  // is over and the label waits for the per-frame refresh.
  static std::optional<std::string> TurntableLabel(int32_t process, int64_t turntable_time, int64_t now);
  // x of the coin icon beside a price.
  static float CostIconX(int64_t cost);
  // x of the coin icon beside the coin total.
  static float CoinIconX(int64_t coin);
  // "$" and the balance with two decimals.
  static std::string DollarText(float value);
  // The pop-up a show opens first (none: the screen is ready for a start tap).
  enum class Popup { NONE, DOLLAR, NEW_FISH, RATE };
  static Popup FirstPopup(bool isDollar, float get_dollar, bool has_new, int32_t non_rate_count);

  // Which track an upgrade or a redraw is about.
  enum class Track { LENGTH = 0, STRENGTH = 1, OFFLINE = 2 };
  // The next level exists and coin covers the current level's price.
  static bool Affordable(Track track, int64_t coin);
  // The price of the track's current level; none at the last level.
  static std::optional<int64_t> NextCost(Track track);
  // The cross-fade under way between two backgrounds (tests).
  bool background_fading() const { return fading_; }

 private:
  struct TrackNodes {
    engine::Button* button;
    engine::Image* picture;
    engine::Image* icon;
    engine::Text* attribute;
    engine::Text* cost;
    engine::Node* cost_icon;
    engine::Text* level;
    engine::Node* point;
    engine::Button* video;
  };
  TrackNodes Nodes(Track track) const;
  static int32_t LevelOf(Track track);
  static std::string AttributeText(Track track);

  void BindNavigation();
  void BindTracks();
  void BindTrack(Track track, const char* path, const char* video_path);
  void BindBoosters();
  void BindTeach();
  void OnAutoClick();
  void StartTap();
  void StartDig(bool automatic);
  void CountStartForPage();
  void ShowFirstPopup();
  void ShowAutoCount();
  void WriteBest();
  // The upgrade cards' figures with their marks (level, oil, cargo, income).
  void WriteTrackLabels();
  // The figures with marks again when the language changed while the screen stayed up (the
  // options are shown over it); the words alone follow by themselves.
  void FollowLanguage();
  int labels_language_ = -1;
  void FinishTeachStep(engine::Node* hint);
  void ShowHint(engine::Node* hint, bool on);
  void ShowCashButton(bool on);
  // Opens a panel through the navigator. A panel that does not open (no navigator, no such
  // panel) would leave the gate its button closed shut for good: it is logged and reopened.
  void OpenFromHome(const std::string& panel, Pebblekit::UIAnimType anim);
  void PayFirstShare();
  // True while the home screen is the current panel and no dig runs. Every opener that fires
  // after a delay asks this first: by then the player may have started a dig or opened a screen.
  bool StillHome() const;
  // Runs open after the delay when the home screen is still there; otherwise drops the mark.
  void OpenWhileHome(float delay, std::function<void()> open);

  void CoinUpgrade(Track track);
  void VideoUpgrade(Track track);
  void RaiseLevel(Track track);
  void LevelUpEffect(engine::Node* under);
  void CrossFadeBackground(int to_level);
  void PlayAudio(const std::string& name);

  engine::Image* length_icon_ = nullptr;
  engine::Image* strength_icon_ = nullptr;
  engine::Image* offline_icon_ = nullptr;
  // The tap hint's pulse, started on each show.
  engine::Node* tap_hint_ = nullptr;
  bool fading_ = false;
  // Where each hint's hand rests between bobs.
  std::map<engine::Node*, engine::Vec3> hand_rest_;
};
