#include <cstdlib>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "screens/ShopPanel.h"

namespace {
constexpr float kRowY = -50.f;
constexpr float kOffEdge = 635.f;
}  // namespace

engine::Node* ShopPanel::RowButton(int32_t r) const {
  return r >= 1 && r <= kRobots && role_button[r - 1] ? role_button[r - 1]->node() : nullptr;
}

void ShopPanel::BindRow() {
  for (int32_t r = 1; r <= kRobots; ++r) {
    const std::string path = "btn_body/btn_body" + std::to_string(r);
    role_button[r - 1] = BindButton(node(), path.c_str(), [this, r] { OnRoleButtonClick(r); }, false);
  }
}

// Places the row around robot center at once: the slots the turning steps move between.
void ShopPanel::ArrangeRow(int32_t center) {
  row_center_ = center;
  for (int32_t r = 1; r <= kRobots; ++r) {
    engine::Node* n = RowButton(r);
    if (n == nullptr) continue;
    const int32_t slot = SlotOf(r, center);
    n->SetLocalPosition({SlotX(slot), kRowY, 0});
    const float s = SlotScale(slot);
    n->SetLocalScale({s, s, 1});
    role_button[r - 1]->interactable = r != center;
  }
}

// Locked robots look greyed in the row.
void ShopPanel::RefreshRow() {
  for (int32_t r = 1; r <= kRobots; ++r) {
    engine::Node* n = RowButton(r);
    if (n == nullptr) continue;
    if (engine::Node* body = n->Find("body"))
      if (auto* image = body->GetComponent<engine::Image>()) image->grey = !Owned(r);
    if (engine::Node* lock = n->Find("lock")) lock->SetActive(!Owned(r));
  }
}

void ShopPanel::OnRoleButtonClick(int32_t k) {
  const int32_t slot = SlotOf(k, row_center_);
  if (slot == 0 || RowButton(row_center_) == nullptr) {
    OpenClick();
    return;
  }
  CloseClick();
  row_to_ = k;
  row_left_ = slot > 0;
  row_steps_ = std::abs(slot);
  role_button[row_center_ - 1]->interactable = true;
  PlayChain(TurnRow());
}

// The row turns slot by slot until robot row_to_ is in the middle, each slot starting in the
// frame the one before arrives.
engine::Routine ShopPanel::TurnRow() {
  do {
    if (engine::TweenPtr arrival = RowStep()) co_await arrival;
    row_center_ = row_left_ ? Next(row_center_) : Prev(row_center_);
  } while (--row_steps_ > 0);
  RowDone();
}

namespace {
// Off one edge in half the time, then in from the other to the far slot.
engine::Routine WrapRound(engine::Node* w, float sign) {
  co_await engine::tw::LocalMoveX(w, -kOffEdge * sign, ShopPanel::kRowSeconds / 2)->SetEase(engine::Ease::LINEAR);
  w->SetLocalPosition({kOffEdge * sign, kRowY, 0});
  engine::tw::LocalMoveX(w, 540.f * sign, ShopPanel::kRowSeconds / 2)->SetEase(engine::Ease::LINEAR);
}
}  // namespace

// One slot: to the left when the robot wanted stands right of the middle, else to the right.
// Returns the tween of the robot that arrives last (null, logged, when its button is missing).
engine::TweenPtr ShopPanel::RowStep() {
  const int32_t c = row_center_;
  const float sign = row_left_ ? 1.f : -1.f;
  // Seen from the direction of travel: a = the robot coming to the middle, b = the one behind
  // it, back = the robot behind the middle, wrap = the one that goes round the far end.
  const int32_t a = row_left_ ? Next(c) : Prev(c);
  const int32_t b = row_left_ ? Next(a) : Prev(a);
  const int32_t back = row_left_ ? Prev(c) : Next(c);
  const int32_t wrap = row_left_ ? Prev(back) : Next(back);
  auto move = [](engine::Node* n, float x, float s) -> engine::TweenPtr {
    if (n == nullptr) return nullptr;
    engine::tw::Scale(n, engine::Vec3{s, s, 1}, kRowSeconds)->SetEase(engine::Ease::LINEAR);
    return engine::tw::LocalMoveX(n, x, kRowSeconds)->SetEase(engine::Ease::LINEAR);
  };
  move(RowButton(c), -300.f * sign, 0.8f);
  move(RowButton(a), 0.f, 1.f);
  move(RowButton(back), -540.f * sign, 0.6f);
  if (engine::Node* w = RowButton(wrap)) PlayChain(WrapRound(w, sign));
  engine::TweenPtr arrival = move(RowButton(b), 300.f * sign, 0.8f);
  if (arrival == nullptr) engine::Log::Error("ShopPanel: body button of robot {} is missing", b);
  return arrival;
}

// The crane stays where it is: it and the row each show a robot of their own.
void ShopPanel::RowDone() {
  row_steps_ = 0;
  current_role = row_to_;
  ShowData();
  if (engine::Node* n = RowButton(row_to_)) n->GetComponent<engine::Button>()->interactable = false;
  OpenClick();
}
