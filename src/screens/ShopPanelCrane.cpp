/*
 * Plays the crane's change of robot as one routine. StartCrane checks the nodes, stores target and
 * direction in members and starts Crane, which grips the old robot, carries it off, swaps it for
 * the new one and sets that down. CraneDone then publishes the result to the details. Clicks are
 * closed at the routine's start and opened again at its end.
 */
#include "engine/Log.h"
#include "engine/Routine.h"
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
  // Crane uses these nodes without testing them again, so a missing one has to be caught here.
  if (arm == nullptr || Robot(k) == nullptr || Robot(shown_role_) == nullptr) {
    engine::Log::Error("ShopPanel: the crane cannot bring robot {}", k);
    OpenClick();
    return;
  }
  crane_to_ = k;
  crane_dir_ = dir;
  crane_running_ = true;
  PlayChain(Crane());
}

// The crane's change, one step after the other.
engine::Routine ShopPanel::Crane() {
  CloseClick();
  if (arm_left) engine::tw::LocalRotate(arm_left, {0, 0, 0}, kClawSeconds);
  // Only the right claw is awaited; the left one started just before and takes the same time.
  if (arm_right) co_await engine::tw::LocalRotate(arm_right, {0, 0, 0}, kClawSeconds);
  PlayAudio("robot");
  co_await engine::tw::LocalMove(arm, At(arm_length), kDropSeconds);

  engine::Node* old_robot = Robot(shown_role_);
  old_robot->SetParent(arm, true);
  old_robot->SetSiblingIndex(0);  // behind the claws
  co_await engine::tw::LocalMove(arm, At(fly_length), kLiftSeconds);
  co_await engine::tw::LocalMoveX(arm, kAway * crane_dir_, kAwaySeconds);

  old_robot = Robot(shown_role_);
  old_robot->SetParent(heros, false);
  // Back on the stand but hidden, ready for the next time the crane brings this robot.
  old_robot->SetLocalPosition(At(role_orgin_pos));
  old_robot->SetActive(false);
  engine::Node* new_robot = Robot(crane_to_);
  new_robot->SetParent(arm, false);
  new_robot->SetSiblingIndex(0);
  new_robot->SetActive(true);
  // Hangs kGrip below the arm. The arm later stops kGrip above the stand, so the robot ends up at
  // the stand's height.
  new_robot->SetLocalPosition({0, -kGrip, 0});
  shown_role_ = crane_to_;
  const engine::Vec3 p = arm->localPosition();
  // The arm re-enters from the opposite side: with direction 1 it left at 820 and comes back from
  // -820.
  arm->SetLocalPosition({-kAway * crane_dir_, p.y, p.z});
  co_await engine::tw::LocalMoveX(arm, 0.f, kBackSeconds);
  co_await engine::tw::LocalMoveY(arm, arm_length.y, kSetDownSeconds);

  Robot(crane_to_)->SetParent(heros, true);
  PlayAudio("robot2");
  co_await engine::tw::LocalMoveY(arm, arm_orgin_pos.y, kRiseSeconds);
  if (arm_left) engine::tw::LocalRotate(arm_left, {0, 0, kClawRest}, kClawSeconds);
  if (arm_right) engine::tw::LocalRotate(arm_right, {0, 0, -kClawRest}, kClawSeconds);
  CraneDone();
}

// The body row stays where it is: it and the crane each show a robot of their own.
void ShopPanel::CraneDone() {
  crane_running_ = false;
  // Set before ShowData, which reads current_role to choose what to show.
  current_role = crane_to_;
  ShowData();
  OpenClick();
}
