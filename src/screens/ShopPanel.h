#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "framework/PanelBase.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Routine;
class Sprite;
class Text;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;
}  // namespace engine

// The robot shop: the five driller robots one at a time, brought in by a crane, with their
// words, unlock progress and the choice of an owned robot as the driller. A row of body buttons
// turns to a robot as well. Split by concern: ShopPanel.cpp (binding, details, selection,
// swipe), ShopPanelCrane.cpp (the crane change), ShopPanelRow.cpp (the body button row).
class ShopPanel : public Pebblekit::PanelBase {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "ShopPanel";
  static constexpr int kRobots = 5;

  int32_t current_role = 1;
  // Index r - 1 holds robot r.
  std::array<engine::Node*, kRobots> role{};
  std::array<engine::Button*, kRobots> role_button{};
  engine::Node* arm = nullptr;
  engine::Node* arm_right = nullptr;
  engine::Node* arm_left = nullptr;
  engine::Node* heros = nullptr;
  engine::Vec2 role_orgin_pos;
  engine::Vec2 arm_orgin_pos;
  engine::Vec2 arm_length;
  engine::Vec2 fly_length;
  engine::Node* btn_right = nullptr;
  engine::Node* btn_left = nullptr;
  engine::Vec3 btn_right_pos;
  engine::Vec3 btn_left_pos;
  engine::Text* rebot_text = nullptr;
  engine::Text* driver_text = nullptr;
  engine::Text* skill = nullptr;
  engine::Text* content = nullptr;
  engine::Button* btn_change_role = nullptr;
  engine::Node* btn_change_role_text = nullptr;
  engine::Node* btn_change_role_lock = nullptr;
  engine::Node* selected = nullptr;
  engine::Node* collect_process = nullptr;
  engine::RectTransform* collect_process_mask = nullptr;
  engine::Text* collect_process_text = nullptr;
  engine::Image* suipian_img = nullptr;
  engine::Node* titan = nullptr;
  // Set in the layout ("suipian": three sprite paths): the fragment icons of robots 2 to 4.
  std::array<std::shared_ptr<engine::Sprite>, 3> suipian{};
  engine::Vec2 mousePos;
  float angleX = 0;

  static constexpr float kFillWidth = 1048.f;
  static constexpr float kFillHeight = 55.f;
  static constexpr float kSwipeLength = 100.f;
  static constexpr float kGrip = 360.f;
  static constexpr float kFly = 150.f;
  static constexpr float kAway = 820.f;
  static constexpr float kBounce = 30.f;
  static constexpr float kBounceSeconds = 0.4f;
  static constexpr float kRowSeconds = 0.3f;

  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  void InitPanel() override;
  // Each show fills the details and bounces the arrows; hiding puts the arrows back.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ShowData();
  void SelectedRole();
  void MoveAnimator();
  void StopAnimator();
  // The crane carries the shown robot off to the right and brings robot k from the left.
  void ChangeRightRole(int32_t k);
  // The same towards the left.
  void ChangeLeftRole(int32_t k);
  // Turns the body button row until robot k is in the middle.
  void OnRoleButtonClick(int32_t k);

  // Rules, kept pure for the tests
  static int32_t Next(int32_t r) { return r % kRobots + 1; }
  static int32_t Prev(int32_t r) { return (r + kRobots - 2) % kRobots + 1; }
  static bool Owned(int32_t r);
  // Fragments collected and needed for a locked robot (robot 5 counts robots owned).
  static int32_t Count(int32_t r);
  static int32_t Needed(int32_t r);
  // Word ids of the name, driver, skill and description.
  static std::array<int32_t, 4> Words(int32_t r);
  static float FillWidth(int32_t count, int32_t needed);
  // Robot r's place in the row around the middle robot c: -2 to +2.
  static int32_t SlotOf(int32_t r, int32_t c);
  static float SlotX(int32_t slot);
  static float SlotScale(int32_t slot);
  // The swipe's angle to the right-pointing axis, 0 to 180 degrees.
  static float SwipeAngle(engine::Vec2 v);

  // The robot on the stand (or on the crane) and the one in the middle of the row.
  int32_t shown_role() const { return shown_role_; }
  int32_t row_center() const { return row_center_; }
  bool crane_running() const { return crane_running_; }
  bool row_running() const { return row_steps_ != 0; }

 private:
  void BindDetails();
  void BindCrane();
  void BindRow();
  void RefreshRow();
  void ArrangeRow(int32_t center);
  engine::Node* Robot(int32_t r) const { return r >= 1 && r <= kRobots ? role[r - 1] : nullptr; }
  engine::Node* RowButton(int32_t r) const;
  void PlayAudio(const std::string& name);

  void StartCrane(int32_t k, float dir);
  engine::Routine Crane();
  void CraneDone();
  engine::Routine TurnRow();
  engine::TweenPtr RowStep();
  void RowDone();

  int32_t shown_role_ = 1;
  int32_t row_center_ = 1;
  int32_t crane_to_ = 1;
  float crane_dir_ = 1;
  bool crane_running_ = false;
  int32_t row_to_ = 1;
  int row_steps_ = 0;
  bool row_left_ = true;
};
