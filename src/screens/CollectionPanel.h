#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/PanelMethods.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "framework/PanelBase.h"
#include "screens/Collect.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Sprite;
class Text;
}  // namespace engine

// The album of every item in its normal and golden form: two pages of cards, two per row,
// scrolled with a finger, and a detail card from which a first-find award is collected plainly
// or multiplied by a video. Split by concern: CollectionPanel.cpp (binding, tabs, scrolling,
// method codes), CollectionPanelGrid.cpp (the pages and their cards), CollectionPanelContent.cpp
// (the detail card and its awards).
class CollectionPanel : public Pebblekit::PanelBase {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "CollectionPanel";

  engine::Button* btn_normal = nullptr;
  engine::Button* btn_golden = nullptr;
  engine::Node* btn_normal_mask = nullptr;
  engine::Node* btn_golden_mask = nullptr;
  engine::Node* normal = nullptr;
  engine::Node* golden = nullptr;
  engine::Vec3 normal_orgin;
  float normal_max_y = 0;
  int32_t fish_count = 0;
  int32_t line_count = 0;
  std::vector<Collect> normal_collect_list;
  std::vector<Collect> rare_collect_list;

  engine::Node* content_panel = nullptr;
  engine::Node* content_bg = nullptr;
  engine::Text* item_name = nullptr;
  engine::Text* item_content = nullptr;
  engine::Text* item_price = nullptr;
  engine::Image* item_icon = nullptr;
  engine::Node* get_coin_effect = nullptr;
  engine::Text* item_mutiple = nullptr;
  engine::Text* allready_collected = nullptr;
  engine::Text* normal_get = nullptr;
  engine::Node* award_icon = nullptr;
  engine::Button* btn_multiple_get = nullptr;
  engine::Text* allbert_said = nullptr;
  engine::Text* progress = nullptr;
  float timer = 0;
  int32_t count = 0;
  bool isShowContent = false;
  int32_t current_item_id = 0;
  int32_t current_multiple = 1;
  bool current_is_rare = false;
  bool can_get = false;
  float last_finger_y = kNoFinger;

  static constexpr float kNoFinger = 100.f;
  static constexpr float kRowPitch = 430.f;
  static constexpr float kFirstRowY = -260.f;
  // The finger scrolls only between these heights (from the bottom, and from the top).
  static constexpr float kDragBottom = 270.f;
  static constexpr float kDragTopMargin = 180.f;
  static constexpr float kGrowDelay = 1.f;
  static constexpr float kOpenSeconds = 0.3f;
  static constexpr float kPaidCloseSeconds = 0.6f;
  static constexpr float kSpeechStep = 0.5f;
  // A press that travels this far is a scroll, not a tap on a card.
  static constexpr float kTapSlop = 24.f;
  // One notch of the mouse wheel: half a row.
  static constexpr float kWheelStep = kRowPitch * 0.5f;

  // Panel contract
  void InitPanel() override;
  void CallPanelMethod(int method, const Pebblekit::PanelArgs& data) override;
  // Layout field "content_bg": the path of the detail card below the panel.
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  // A card's golden mark: its centre from the card's and its side, right of the picture.
  static constexpr engine::Vec2 kMarkAt{134, 84};
  static constexpr float kMarkSide = 64;

  // Shown: the golden cards' marks follow the colour-blind option.
  void OnEnable() override;
  // Hidden: both pages back to the top.
  void OnDisable() override;
  void Update() override;

  // CollectionPanel.cpp
  void ReturnToOrgin();
  void ShowNormalPage();
  void ShowGoldenPage();
  // The page on screen: true for the golden one.
  bool golden_shown() const;

  // CollectionPanelGrid.cpp
  void InitNormal();
  void InitGolden();
  void ShowNewPicture(const Pebblekit::PanelArgs& data);
  void GetCoin(int32_t id);
  // The card of an item id (normal from ItemIds::kFirstNormal, rare from ItemIds::kFirstRare); null when there is none.
  engine::Node* CardOf(int32_t id) const;
  // "Found n / total" under the page on screen.
  void ShowProgress();

  // CollectionPanelContent.cpp
  void InitContent();
  bool ShowContentPanel(int32_t item_id, bool isRare);
  void OnMultipleGetClick();
  void OnGetClick();
  // Closes the detail card without paying; the award stays waiting.
  void HideContentPanel();

  // Rules, kept pure for the tests
  static int32_t LineCount(int32_t fish_count) { return fish_count / 2 + fish_count % 2; }
  static float MaxY(int32_t fish_count) { return static_cast<float>(fish_count / 2) * kRowPitch - 600.f; }
  static float RowY(int32_t row) { return kFirstRowY - kRowPitch * static_cast<float>(row); }
  // The ids of a row's cards; no right id on the last row of an odd count.
  static std::pair<int32_t, std::optional<int32_t>> RowIds(int32_t row, int32_t fish_count);
  // Where the grids go for a finger step, kept between the top of the range and max_y.
  static float ScrollY(float y, float step, float orgin_y, float max_y);
  // x of the coin beside an award text.
  static float AwardIconX(const std::string& award_text) {
    return static_cast<float>(award_text.size()) * 20.f + 30.f;
  }
  // Entries among an album list's first items found so far (award waiting or collected).
  static int32_t FoundCount(const std::vector<uint8_t>& states, int32_t items);
  // "." ".." "..." for the speech steps 1, 2, 3, 4…
  static std::string SpeechText(int32_t step);

  // For the tests
  float fling_speed() const { return fling_; }

 private:
  void BindTabs();
  void BuildPage(engine::Node* grid, bool rare, std::vector<Collect>& list);
  void FillCard(engine::Node* card, int32_t id, bool rare, engine::Image*& icon, engine::Text*& name,
                engine::Node*& mark);
  void ShowFound(engine::Node* card, engine::Image* icon, engine::Text* name, int32_t id, bool rare);
  // The golden mark of a card: on a found golden card, with the option on.
  static void MarkCard(engine::Node* card, bool rare, bool found);
  void SetGridsY(float y);
  void Scroll();
  void Fling();
  void CullRows();
  void SetCardsInteractable(bool on);
  void PaidClose(float seconds);
  engine::Routine CloseContent(float seconds, bool paid);
  void PlayAudio(const std::string& name);

  std::shared_ptr<engine::Sprite> frame_normal_, frame_golden_, button_video_, button_done_;
  std::vector<engine::Node*> normal_rows_, golden_rows_;
  bool bound_ = false;
  engine::Node* btn_get_ = nullptr;
  engine::Node* get_label_ = nullptr;
  engine::Node* viewport_ = nullptr;
  engine::CanvasGroup* cards_group_ = nullptr;
  engine::RoutineHandle grow_;
  std::string content_bg_path_ = "content_panel/bg";
  // Drag bookkeeping: where the press started, and the speed a release leaves behind.
  float press_y_ = 0;
  float fling_ = 0;
  bool dragging_ = false;
};
