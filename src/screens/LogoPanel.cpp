/*
 * Runs the title from its first frame to the home screen. A start tap plays Descend, which shrinks
 * the logo, drops the camera and calls OnLanded to fix the camera's final place, open StartPanel
 * and hide the cloud. AcceptsTap stands apart from that chain and only reads the state of the UI.
 */
#include "screens/LogoPanel.h"

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/CameraSizes.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"

void LogoPanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  // The field is optional: without it cloud stays null and OnLanded has nothing to hide.
  if (!fields.contains("cloud")) return;
  const std::string path = fields["cloud"].get<std::string>();
  ctx.Later([this, &ctx, path] {
    cloud = ctx.Find(path);
    if (cloud == nullptr) ctx.Fail("LogoPanel: no cloud node at \"" + path + "\"");
  });
}

void LogoPanel::InitPanel() {
  logo = node()->Find("logo");
  if (engine::Camera* cam = engine::Camera::main(); cam && GameManager::instance)
    cam->orthographicSize = GameManager::instance->screen_size / 2.f;
  BindButton(node(), "btn_start", [this] { OnStartClick(); });
}

bool LogoPanel::AcceptsTap(engine::World& world) {
  auto* ui = Pebblekit::UICenter::instance;
  if (ui == nullptr || !ui->IsCurrent("LogoPanel")) return false;
  engine::Node* title = ui->node()->Find("LogoPanel");
  engine::Node* start = title ? title->Find("btn_start") : nullptr;
  auto* panel = title ? title->GetComponent<Pebblekit::PanelBase>() : nullptr;
  auto* rect = start ? start->GetComponent<engine::RectTransform>() : nullptr;
  if (panel == nullptr || !panel->isClick || rect == nullptr) return false;
  // WorldRect is y down, a raycast y up.
  const engine::Rect r = rect->WorldRect();
  // The centre is flipped to the raycast's direction: on a canvas 1920 high, a button at y 1400
  // and 100 high has its centre at 1920 - 1450 = 470.
  const engine::Vec2 centre{r.x + r.w / 2, engine::Input::canvasHeight() - (r.y + r.h / 2)};
  const engine::Button* hit = engine::EventSystem::ButtonAt(world, centre);
  // Another button found at that point means the start button is covered there, so the hit must be
  // the start button itself.
  return hit && hit->node() == start && hit->IsInteractable();
}

// The button's shrink is not awaited, so it plays alongside the logo's, which takes the same time.
void LogoPanel::OnStartClick() {
  // The button goes with the logo: it would otherwise ride down over the ground.
  if (engine::Node* start = node()->Find("btn_start")) engine::tw::PopOut(start, kShrinkSeconds);
  PlayChain(Descend());
}

// The logo shrinks, then the camera drops to the ground and the title hands over.
engine::Routine LogoPanel::Descend() {
  if (logo) co_await engine::tw::PopOut(logo, kShrinkSeconds);
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) co_return;
  const float size = GameManager::instance ? GameManager::instance->screen_size - Pebblekit::CameraSizes::kLandingCloser
                                           : cam->orthographicSize;
  // The zoom is not awaited either; it runs during the drop and, at 0.3 s against 1 s, is over
  // before the landing.
  engine::tw::CameraSize(cam, size, kZoomSeconds);
  co_await engine::tw::MoveY(cam->node(), 0.f, kDropSeconds);
  OnLanded();
}

void LogoPanel::OnLanded() {
  if (engine::Camera* cam = engine::Camera::main()) {
    // Tweens still on the camera node are stopped first, so none can move it off the exact
    // position set next.
    engine::tw::Kill(cam->node());
    cam->node()->SetPosition({0, 0, -5});
  }
  if (Pebblekit::UICenter::instance) Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::ALPHA);
  if (cloud) cloud->SetActive(false);
}
