/*
 * Binds the robot shop, fills in its details and turns input into a change of robot. Arrows and
 * swipes go to ChangeRightRole or ChangeLeftRole, body buttons to OnRoleButtonClick; each change
 * ends by setting current_role and calling ShowData. ShowData rebuilds the details from
 * PlayerDataManager each time, so ownership and counts are never cached here. SelectedRole alone
 * writes the player's choice back.
 */
#include "screens/ShopPanel.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/PlayerManager.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

using PD = PlayerDataManager;

// Robot 1 needs no unlocking, and a number outside 1 to 5 counts as not owned.
bool ShopPanel::Owned(int32_t r) {
  switch (r) {
    case 1: return true;
    case 2: return PD::has_golden_robot;
    case 3: return PD::has_boom_robot;
    case 4: return PD::has_wind_robot;
    case 5: return PD::has_taitan_robot;
    default: return false;
  }
}

int32_t ShopPanel::Count(int32_t r) {
  switch (r) {
    case 2: return PD::golden_robot_count;
    case 3: return PD::boom_robot_count;
    case 4: return PD::wind_robot_count;
    case 5: return PD::taitan_robot_count;
    default: return 0;
  }
}

// Robot 1 and unknown numbers give 0, which FillWidth turns into an empty bar instead of dividing
// by it.
int32_t ShopPanel::Needed(int32_t r) { return r == 2 || r == 3 ? 10 : r == 4 ? 15 : r == 5 ? 4 : 0; }

std::array<int32_t, 4> ShopPanel::Words(int32_t r) {
  // Each robot has four ids in a row: robot 1 has 60 to 63, robot 3 has 68 to 71 and robot 5 has
  // 76 to 79.
  const int32_t first = 60 + 4 * (r - 1);
  return {first, first + 1, first + 2, first + 3};
}

float ShopPanel::FillWidth(int32_t count, int32_t needed) {
  if (needed <= 0) return 0;
  // The clamp keeps surplus fragments from stretching the bar: 5 of 10 gives 524, and 12 of 10
  // gives the full 1048.
  return kFillWidth * static_cast<float>(std::clamp(count, 0, needed)) / static_cast<float>(needed);
}

int32_t ShopPanel::SlotOf(int32_t r, int32_t c) {
  // The remainder of a negative number is negative in C++, hence the second + kRobots. With robot
  // 1 in the middle, robot 5 gives 4, which is above 2 and becomes slot -1. With robot 4 in the
  // middle, robot 1 gives -3, then 2, and stays at slot 2.
  int32_t d = ((r - c) % kRobots + kRobots) % kRobots;
  return d > 2 ? d - kRobots : d;
}

float ShopPanel::SlotX(int32_t slot) {
  // Slots -2 to 2 map to indexes 0 to 4. RowStep moves the buttons to these same positions and
  // scales with the numbers written out, so change both places together.
  static constexpr float x[] = {-540.f, -300.f, 0.f, 300.f, 540.f};
  return x[std::clamp(slot, -2, 2) + 2];
}

float ShopPanel::SlotScale(int32_t slot) {
  static constexpr float s[] = {0.6f, 0.8f, 1.f, 0.8f, 0.6f};
  return s[std::clamp(slot, -2, 2) + 2];
}

float ShopPanel::SwipeAngle(engine::Vec2 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // A move of no length has no direction; returning here avoids a division by zero.
  if (len <= 0) return 0;
  // Up and down give the same angle: (100, 100) and (100, -100) are both 45 degrees. The clamp
  // keeps a rounding error from taking acos out of its range, which would give NaN.
  return std::acos(std::clamp(v.x / len, -1.f, 1.f)) * 180.f / 3.14159265f;
}

void ShopPanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  if (!fields.contains("suipian")) return;
  const auto& list = fields["suipian"];
  // Checked before the first sprite is loaded, so a bad list leaves the icons as they were.
  if (!list.is_array() || list.size() != suipian.size()) {
    ctx.Fail("ShopPanel: \"suipian\" must list three fragment sprites");
    return;
  }
  for (size_t i = 0; i < suipian.size(); ++i) suipian[i] = ctx.GetSprite(list[i].get<std::string>());
}

void ShopPanel::InitPanel() {
  BindDetails();
  BindCrane();
  BindRow();
  BindButton(node(), "btn_right", [this] { ChangeRightRole(Next(current_role)); });
  BindButton(node(), "btn_left", [this] { ChangeLeftRole(Prev(current_role)); });
  BindButton(node(), "btn_close", [] {
    if (SDKManager::instance) SDKManager::instance->ShowPage("retry");
    if (Pebblekit::UICenter::instance)
      Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::LEFTTORIGHT);
  });
  btn_change_role = BindButton(node(), "btn_select", [this] { SelectedRole(); });
  // Must be read before MoveAnimator first runs, because StopAnimator puts the arrows back to
  // these positions. BindCrane has found both arrows by now.
  if (btn_right) btn_right_pos = btn_right->localPosition();
  if (btn_left) btn_left_pos = btn_left->localPosition();

  current_role = PD::current_selsetor_role;
  if (current_role < 1 || current_role > kRobots) {
    engine::Log::Error("ShopPanel: selected robot {} is not one of the five; showing robot 1", current_role);
    current_role = 1;
  }
  // The two agree only at the start: the row moves current_role alone, while shown_role_ changes
  // only when the crane swaps robots.
  shown_role_ = current_role;
  for (int32_t r = 1; r <= kRobots; ++r)
    if (engine::Node* n = Robot(r)) n->SetActive(r == current_role);
  ArrangeRow(current_role);
  MoveAnimator();
}

void ShopPanel::BindDetails() {
  engine::Node* root = node();
  rebot_text = BindText(root, "rebot_name");
  driver_text = BindText(root, "driver_name");
  skill = BindText(root, "skill");
  content = BindText(root, "content");
  btn_change_role_text = root->Find("btn_select/Text");
  btn_change_role_lock = root->Find("btn_select/Image");
  selected = root->Find("selected");
  collect_process = root->Find("collect_process");
  if (collect_process) {
    if (engine::Node* mask = collect_process->Find("mask")) collect_process_mask = mask->GetComponent<engine::RectTransform>();
    collect_process_text = BindText(collect_process, "Text");
    suipian_img = BindImage(collect_process, "icon");
    titan = collect_process->Find("titan");
    BindText(collect_process, "titan", GameLanguage::GetWords(80));
  } else {
    engine::Log::Error("ShopPanel: no progress block \"collect_process\"");
  }
}

void ShopPanel::BindCrane() {
  heros = node()->Find("heros");
  arm = node()->Find("arm");
  arm_right = arm ? arm->Find("right") : nullptr;
  arm_left = arm ? arm->Find("left") : nullptr;
  btn_right = node()->Find("btn_right");
  btn_left = node()->Find("btn_left");
  for (int32_t r = 1; r <= kRobots; ++r) {
    role[r - 1] = heros ? heros->Find("hero_" + std::to_string(r)) : nullptr;
    if (role[r - 1] == nullptr) engine::Log::Error("ShopPanel: no robot \"heros/hero_{}\"", r);
  }
  // Robot 1's place in the layout is the stand for all five; the crane puts every robot it takes
  // away back to this spot.
  if (role[0]) {
    const engine::Vec3 p = role[0]->localPosition();
    role_orgin_pos = {p.x, p.y};
  }
  if (arm) {
    const engine::Vec3 p = arm->localPosition();
    arm_orgin_pos = {p.x, p.y};
  } else {
    engine::Log::Error("ShopPanel: no crane \"arm\"");
  }
  // The arm's heights follow from the stand. With the stand at y 0 the arm comes down to 360 to
  // grip and lifts to 510 to carry.
  arm_length = role_orgin_pos + engine::Vec2{0, kGrip};
  fly_length = arm_length + engine::Vec2{0, kFly};
}

void ShopPanel::OnEnable() {
  if (!isInit) return;
  ShowData();
  MoveAnimator();
}

void ShopPanel::OnDisable() { StopAnimator(); }

void ShopPanel::MoveAnimator() {
  // InitPanel and OnEnable both start the bounce; stopping first keeps a second endless tween off
  // the same arrow and starts it from its saved place.
  StopAnimator();
  if (btn_right)
    engine::tw::LocalMoveX(btn_right, btn_right_pos.x - kBounce, kBounceSeconds)->SetLoops(-1, engine::LoopType::YOYO);
  if (btn_left)
    engine::tw::LocalMoveX(btn_left, btn_left_pos.x + kBounce, kBounceSeconds)->SetLoops(-1, engine::LoopType::YOYO);
}

void ShopPanel::StopAnimator() {
  if (btn_right) {
    engine::tw::Kill(btn_right);
    // The bounce can be killed at any point of its swing, so the arrow has to be put back by hand.
    btn_right->SetLocalPosition(btn_right_pos);
    btn_right->SetLocalScale(engine::Vec3::One());
  }
  if (btn_left) {
    engine::tw::Kill(btn_left);
    btn_left->SetLocalPosition(btn_left_pos);
    btn_left->SetLocalScale(engine::Vec3::One());
  }
}

void ShopPanel::ShowData() {
  const int32_t r = current_role;
  if (r < 1 || r > kRobots) return;
  // Both progress pictures go off first, and the locked branch turns on the one that fits. Nothing
  // is left over from the robot shown before.
  if (titan) titan->SetActive(false);
  if (suipian_img) suipian_img->node()->SetActive(false);
  const auto words = Words(r);
  if (rebot_text) rebot_text->text = GameLanguage::GetWords(words[0]);
  if (driver_text) driver_text->text = GameLanguage::GetWords(words[1]);
  if (skill) skill->text = GameLanguage::GetWords(words[2]);
  if (content) content->text = GameLanguage::GetWords(words[3]);
  engine::Node* select = btn_change_role ? btn_change_role->node() : nullptr;
  if (Owned(r)) {
    if (collect_process) collect_process->SetActive(false);
    const bool is_selected = r == PD::current_selsetor_role;
    // The select button and the "selected" mark exclude each other: an owned robot shows one or
    // the other.
    if (select) select->SetActive(!is_selected);
    if (selected) selected->SetActive(is_selected);
    if (!is_selected && btn_change_role) btn_change_role->interactable = true;
    if (btn_change_role_text) btn_change_role_text->SetActive(true);
    if (btn_change_role_lock) btn_change_role_lock->SetActive(false);
  } else {
    if (selected) selected->SetActive(false);
    if (collect_process) collect_process->SetActive(true);
    if (select) select->SetActive(true);
    if (btn_change_role) btn_change_role->interactable = false;
    if (btn_change_role_text) btn_change_role_text->SetActive(false);
    if (btn_change_role_lock) btn_change_role_lock->SetActive(true);
    if (collect_process_mask) collect_process_mask->sizeDelta = {FillWidth(Count(r), Needed(r)), kFillHeight};
    if (collect_process_text)
      collect_process_text->text = std::to_string(Count(r)) + "/" + std::to_string(Needed(r));
    if (r <= 4 && suipian_img) {
      // Robots 2 to 4 use entries 0 to 2. Robot 1 would give -1 but cannot get here, since Owned
      // is true for it.
      suipian_img->sprite = suipian[r - 2];
      suipian_img->node()->SetActive(true);
    } else if (r == 5 && titan) {
      titan->SetActive(true);
    }
  }
  if (select)
    if (auto* look = select->GetComponent<engine::Image>()) look->grey = !Owned(r);
  RefreshRow();
}

void ShopPanel::SelectedRole() {
  // A locked robot cannot drive; the button is not clickable then, but keep the rule here too.
  if (!Owned(current_role)) {
    engine::Log::Error("ShopPanel: robot {} is locked and cannot be selected", current_role);
    OpenClick();
    return;
  }
  PD::SetCurrentRole(current_role);
  if (PlayerManager::instance) PlayerManager::instance->ChangeRole();
  // Swaps the button for the mark directly; these are the same states ShowData would set for the
  // selected robot.
  if (btn_change_role) btn_change_role->node()->SetActive(false);
  if (selected) selected->SetActive(true);
  OpenClick();
}

void ShopPanel::Update() {
  if (!isClick) return;
  if (engine::Input::GetMouseButtonDown(0)) mousePos = engine::Input::mousePosition();
  if (engine::Input::touchCount() < 1) return;
  const engine::Touch t = engine::Input::GetTouch(0);
  if (t.phase != engine::TouchPhase::MOVED) return;
  const engine::Vec2 v = t.position - mousePos;
  if (std::sqrt(v.x * v.x + v.y * v.y) <= kSwipeLength) return;
  angleX = SwipeAngle(v);
  // The next swipe is measured from here, so a finger that keeps moving must cover more than 100
  // again to count.
  mousePos = t.position;
  // A move of (120, 50) is 130 long at about 23 degrees, so it brings the next robot. Angles
  // between 45 and 135 are too steep and change nothing.
  if (angleX <= 45.f)
    ChangeRightRole(Next(current_role));
  else if (angleX >= 135.f)
    ChangeLeftRole(Prev(current_role));
}

void ShopPanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}
