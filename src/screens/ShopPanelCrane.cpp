#include "engine/Log.h"
#include "engine/Tween.h"
#include "screens/ShopPanel.h"

namespace {
constexpr float kClawSeconds = 0.3f;
constexpr float kDropSeconds = 0.3f;
constexpr float kLiftSeconds = 0.3f;
constexpr float kAwaySeconds = 0.4f;
constexpr float kBackSeconds = 0.5f;
constexpr float kSetDownSeconds = 0.4f;
constexpr float kRiseSeconds = 0.4f;
constexpr float kClawRest = 20.f;

engine::Vec3 At(engine::Vec2 p) { return {p.x, p.y, 0}; }
}  // namespace

void ShopPanel::ChangeRightRole(int32_t k) { StartCrane(k, 1.f); }

void ShopPanel::ChangeLeftRole(int32_t k) { StartCrane(k, -1.f); }

void ShopPanel::StartCrane(int32_t k, float dir) {
  if (arm == nullptr || Robot(k) == nullptr || Robot(shown_role_) == nullptr) {
    engine::Log::Error("ShopPanel: the crane cannot bring robot {}", k);
    OpenClick();
    return;
  }
  crane_to_ = k;
  crane_dir_ = dir;
  CraneStep(1);
}

// One step of the crane per call; each tween's end runs the next step.
void ShopPanel::CraneStep(int step) {
  crane_step_ = step;
  engine::Ref<ShopPanel> self(this);
  auto next = [self, step] {
    if (self) self->CraneStep(step + 1);
  };
  engine::Node* old_robot = Robot(shown_role_);
  engine::Node* new_robot = Robot(crane_to_);
  switch (step) {
    case 1:
      CloseClick();
      if (arm_left) engine::tw::LocalRotate(arm_left, {0, 0, 0}, kClawSeconds);
      if (arm_right)
        engine::tw::LocalRotate(arm_right, {0, 0, 0}, kClawSeconds)->OnComplete(next);
      else
        next();
      break;
    case 2:
      PlayAudio("robot");
      engine::tw::LocalMove(arm, At(arm_length), kDropSeconds)->OnComplete(next);
      break;
    case 3:
      old_robot->SetParent(arm, true);
      old_robot->SetSiblingIndex(0);  // behind the claws
      engine::tw::LocalMove(arm, At(fly_length), kLiftSeconds)->OnComplete(next);
      break;
    case 4: engine::tw::LocalMoveX(arm, kAway * crane_dir_, kAwaySeconds)->OnComplete(next); break;
    case 5: {
      old_robot->SetParent(heros, false);
      old_robot->SetLocalPosition(At(role_orgin_pos));
      old_robot->SetActive(false);
      new_robot->SetParent(arm, false);
      new_robot->SetSiblingIndex(0);
      new_robot->SetActive(true);
      new_robot->SetLocalPosition({0, -kGrip, 0});
      shown_role_ = crane_to_;
      const engine::Vec3 p = arm->localPosition();
      arm->SetLocalPosition({-kAway * crane_dir_, p.y, p.z});
      engine::tw::LocalMoveX(arm, 0.f, kBackSeconds)->OnComplete(next);
      break;
    }
    case 6: engine::tw::LocalMoveY(arm, arm_length.y, kSetDownSeconds)->OnComplete(next); break;
    case 7:
      new_robot->SetParent(heros, true);
      PlayAudio("robot2");
      engine::tw::LocalMoveY(arm, arm_orgin_pos.y, kRiseSeconds)->OnComplete(next);
      break;
    case 8:
      if (arm_left) engine::tw::LocalRotate(arm_left, {0, 0, kClawRest}, kClawSeconds);
      if (arm_right) engine::tw::LocalRotate(arm_right, {0, 0, -kClawRest}, kClawSeconds);
      CraneDone();
      break;
    default: break;
  }
}

// The body row stays where it is: it and the crane each show a robot of their own.
void ShopPanel::CraneDone() {
  crane_step_ = 0;
  current_role = crane_to_;
  ShowData();
  OpenClick();
}
