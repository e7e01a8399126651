/*
 * Binds the album's tabs and grids, switches between its two pages, and scrolls them by drag,
 * fling and mouse wheel. Each frame Update either animates the speech dots, while the detail card
 * is open, or calls Scroll. All movement goes through ScrollY, which limits it, and SetGridsY,
 * which moves both grids and then hides rows outside the window. A drag turns the cards'
 * interaction off and a release or reset turns it back on, so a scroll does not end as a tap.
 */
#include "screens/CollectionPanel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <cmath>

#include "data/LoadConfigData.h"
#include "engine/Input.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/UICenter.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

using Pebblekit::SetShown;
using Pebblekit::LayOut;

namespace {

// Half a row: a row counts as on screen while any of it is inside the window.
constexpr float kHalfRow = CollectionPanel::kRowPitch * 0.5f;
// A released fling fades by this factor per second and stops below the slowest speed.
constexpr float kFlingDecay = 4.f;
constexpr float kFlingSlowest = 40.f;
constexpr float kFlingFastest = 6000.f;

}  // namespace

void CollectionPanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  content_bg_path_ = fields.value("content_bg", content_bg_path_);
  const std::string path = content_bg_path_;
  ctx.Later([&ctx, path] {
    if (ctx.Find(path) == nullptr) ctx.Fail("CollectionPanel: no detail card at \"" + path + "\"");
  });
}

// Can run again through the INIT method code. Handlers, frame sprites and the detail card are set
// up on the first run only, guarded by bound_, while the grids are initialised every time.
void CollectionPanel::InitPanel() {
  LayOut(node());
  if (!bound_) {
    frame_normal_ = engine::Sprites::Get("art/ui/card_frame");
    frame_golden_ = engine::Sprites::Get("art/ui/card_frame_gold");
    button_video_ = engine::Sprites::Get("art/ui/btn_video");
    button_done_ = engine::Sprites::Get("art/ui/btn_secondary");
    BindTabs();
    BindButton(node(), "btn_close", [this] {
      if (SDKManager::instance) SDKManager::instance->ShowPage("lottery");
      if (Pebblekit::UICenter::instance)
        Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::RIGHTTOLEFT);
    });
  }
  normal = node()->Find("Mask/normal");
  golden = node()->Find("Mask/golden");
  viewport_ = node()->Find("Mask");
  cards_group_ = viewport_ ? viewport_->GetComponent<engine::CanvasGroup>() : nullptr;
  // The page top is the layout's, read once: a rebuild while scrolled must not take the
  // scrolled place for the top, or the first rows could no longer be reached.
  if (normal && !bound_) normal_orgin = normal->localPosition();
  InitNormal();
  InitGolden();
  if (!bound_) InitContent();
  bound_ = true;
  ReturnToOrgin();
  if (engine::Node* n = node()->Find("progress")) progress = n->GetComponent<engine::Text>();
  ShowProgress();
}

void CollectionPanel::BindTabs() {
  engine::Node* root = node();
  btn_normal = BindButton(root, "btn_normal", [this] { ShowNormalPage(); }, false);
  btn_golden = BindButton(root, "btn_golden", [this] { ShowGoldenPage(); }, false);
  btn_normal_mask = root->Find("btn_normal/mask");
  btn_golden_mask = root->Find("btn_golden/mask");
}

void CollectionPanel::CallPanelMethod(int method, const Pebblekit::PanelArgs& data) {
  switch (static_cast<CollectionPanelMethod>(method)) {
    case CollectionPanelMethod::INIT: InitPanel(); break;
    case CollectionPanelMethod::REFRESH: ShowNewPicture(data); break;
    case CollectionPanelMethod::COLLECTED: {
      // The pointer form of any_cast gives null for a value of another type, so a wrong payload is
      // ignored instead of throwing.
      const int32_t* id = data.empty() ? nullptr : std::any_cast<int32_t>(&data[0]);
      if (id == nullptr) break;
      engine::Node* card = CardOf(*id);
      SetShown(card ? card->Find("new") : nullptr, false);
      break;
    }
    default: break;
  }
}

bool CollectionPanel::golden_shown() const { return golden && golden->activeSelf(); }

void CollectionPanel::ShowNormalPage() {
  // An inactive mask marks the tab already open; returning here keeps that page's scroll position.
  if (btn_normal_mask && !btn_normal_mask->activeSelf()) {
    OpenClick();
    return;
  }
  SetShown(normal, true);
  SetShown(golden, false);
  SetShown(btn_normal_mask, false);
  SetShown(btn_golden_mask, true);
  ReturnToOrgin();
  ShowProgress();
}

void CollectionPanel::ShowGoldenPage() {
  if (btn_golden_mask && !btn_golden_mask->activeSelf()) {
    OpenClick();
    return;
  }
  SetShown(golden, true);
  SetShown(normal, false);
  SetShown(btn_golden_mask, false);
  SetShown(btn_normal_mask, true);
  ReturnToOrgin();
  ShowProgress();
}

void CollectionPanel::ReturnToOrgin() {
  // Leftover speed or drag state would move the page again after the reset. Hiding the panel in
  // mid-drag also ends here, and the cards would otherwise stay switched off.
  fling_ = 0;
  dragging_ = false;
  last_finger_y = kNoFinger;
  SetCardsInteractable(true);
  SetGridsY(normal_orgin.y);
  OpenClick();
}

void CollectionPanel::OnEnable() {
  if (!isInit) return;
  ShowProgress();
  for (const Collect& c : rare_collect_list) {
    // Whether the item was found is read back from its picture: a grey icon counts as not found.
    if (c.left_icon) MarkCard(c.left, true, !c.left_icon->grey);
    if (c.right_icon) MarkCard(c.right, true, !c.right_icon->grey);
  }
}

void CollectionPanel::OnDisable() {
  if (isInit) ReturnToOrgin();
}

// With the top at 0 and five items, MaxY gives 2 * 430 - 600 = 260, so a step of 30 from 250 stops
// at 260. Two items give -170, below the top, and the page cannot move.
float CollectionPanel::ScrollY(float y, float step, float orgin_y, float max_y) {
  const float to = y + step;
  // A page shorter than the window has nowhere to go: its top stays put.
  const float bottom = std::max(max_y, orgin_y);
  if (to < orgin_y) return orgin_y;
  if (to > bottom) return bottom;
  return to;
}

void CollectionPanel::SetGridsY(float y) {
  // Both grids move together, so the scroll code can read the position from the normal one even
  // while the golden page is on screen.
  for (engine::Node* g : {normal, golden})
    if (g) g->SetLocalPosition({normal_orgin.x, y, normal_orgin.z});
  CullRows();
}

void CollectionPanel::Update() {
  if (isShowContent) {
    timer += engine::Time::deltaTime();
    if (timer > kSpeechStep) {
      timer = 0;
      ++count;
      if (allbert_said) allbert_said->text = SpeechText(count);
    }
    return;
  }
  Scroll();
}

std::string CollectionPanel::SpeechText(int32_t step) {
  if (step <= 0) return "";
  return std::string(static_cast<size_t>((step - 1) % 3 + 1), '.');
}

void CollectionPanel::Scroll() {
  if (normal == nullptr) return;
  const engine::Vec2 p = engine::Input::mousePosition();
  const bool held = engine::Input::GetMouseButton(0);
  // A wheel turned towards the player brings the lower rows up, as a finger pushing the page up.
  if (const float wheel = engine::Input::mouseWheel(); wheel != 0 && !held) {
    fling_ = 0;
    // The sign is turned round: a wheel value of -1 raises the page by 215.
    SetGridsY(ScrollY(normal->localPosition().y, -wheel * kWheelStep, normal_orgin.y, normal_max_y));
    return;
  }
  const bool in_band = p.y > kDragBottom && p.y < engine::Input::canvasHeight() - kDragTopMargin;
  if (held && in_band) {
    // kNoFinger is 100, below the band's lower limit of 270, so no height inside the band can be
    // mistaken for it. Keep it outside the band if either changes. The first frame moves by zero,
    // so the page does not jump to the finger.
    const bool first = last_finger_y == kNoFinger;
    const float step = first ? 0.f : p.y - last_finger_y;
    if (first) {
      press_y_ = p.y;
      fling_ = 0;
    }
    last_finger_y = p.y;
    const float y = normal->localPosition().y;
    const float to = ScrollY(y, step, normal_orgin.y, normal_max_y);
    SetGridsY(to);
    const float dt = engine::Time::deltaTime();
    // Blends 0.4 of this frame's speed into 0.6 of the old one. Moving 10 units in 0.02 s, a speed
    // of 500, gives 200 from rest and 320 after a second such frame. Using the limited position
    // means pushing against an end slows the fling. The dt test avoids dividing by zero.
    if (dt > 0) fling_ = std::clamp(0.6f * fling_ + 0.4f * (to - y) / dt, -kFlingFastest, kFlingFastest);
    // Measured from where the press began, not per frame, so a slow drag also passes the limit.
    if (!dragging_ && std::abs(p.y - press_y_) > kTapSlop) {
      dragging_ = true;
      SetCardsInteractable(false);
    }
    return;
  }
  if (held) {
    // Outside the band the finger lets go of the page; coming back starts a new drag.
    last_finger_y = kNoFinger;
    // dragging_ is left as it is, so cards switched off by this drag stay off until the release.
    fling_ = 0;
    return;
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    last_finger_y = kNoFinger;
    // A press that never became a drag must leave no movement behind; this has to be tested before
    // the flag is cleared.
    if (!dragging_) fling_ = 0;
    dragging_ = false;
    // The release was already refused by the cards this frame; they take taps again.
    SetCardsInteractable(true);
    return;
  }
  Fling();
}

void CollectionPanel::Fling() {
  if (std::abs(fling_) < kFlingSlowest) {
    fling_ = 0;
    return;
  }
  const float dt = engine::Time::deltaTime();
  const float y = normal->localPosition().y;
  const float to = ScrollY(y, fling_ * dt, normal_orgin.y, normal_max_y);
  SetGridsY(to);
  // The two sides are equal only when ScrollY did not cut the step short; at either end of the
  // page the speed drops to zero. Otherwise it decays as exp(-4t), so a fling at 6000 falls below
  // the stopping speed of 40 after about 1.25 s.
  fling_ = to == y + fling_ * dt ? fling_ * std::exp(-kFlingDecay * dt) : 0.f;
}

void CollectionPanel::SetCardsInteractable(bool on) {
  if (cards_group_) cards_group_->interactable = on;
}

void CollectionPanel::CullRows() {
  auto* rt = viewport_ ? viewport_->GetComponent<engine::RectTransform>() : nullptr;
  if (rt == nullptr || normal == nullptr) return;
  // For a window 1300 high the reach is 650 + 215 = 865. With the grid at 0, rows 0 and 1 at -260
  // and -690 are shown and row 2 at -1120 is hidden.
  const float reach = rt->size().y * 0.5f + kHalfRow;
  const float y = normal->localPosition().y;
  for (const std::vector<engine::Node*>* rows : {&normal_rows_, &golden_rows_})
    for (size_t i = 0; i < rows->size(); ++i) {
      const bool on = std::abs(y + RowY(static_cast<int32_t>(i))) < reach;
      // This runs on every scroll step, so only rows whose state changes are touched.
      if ((*rows)[i]->activeSelf() != on) (*rows)[i]->SetActive(on);
    }
}

void CollectionPanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}
