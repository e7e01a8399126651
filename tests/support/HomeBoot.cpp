/*
 * Boots the game on a Harness with pointer input and a desktop host, and walks it from the gate
 * scene to the home screen. BootToTitle has to succeed before TitleToHome, which uses the UICenter
 * instance without a null check. Tests then look up nodes under the home panel and tap them
 * through the injected pointer, so a tap takes the same input path as a real one.
 */
#include "support/HomeBoot.h"

#include <cstdint>
#include <stdexcept>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/FrameworkComponents.h"
#include "game/LoadingScene.h"
#include "framework/UICenter.h"
#include "game/DigComponents.h"
#include "replay/DigRecorder.h"
#include "game/GameComponents.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopHost.h"
#include "replay/ReplayDriver.h"
#include "screens/ScreenComponents.h"
#include "screens/StartPanel.h"
#include "services/AndroidHost.h"
#include "start/StartUp.h"
#include "services/ServiceComponents.h"
#include "support/BootCommon.h"

namespace support {
namespace {

// Copies just the fields the Harness needs; the ads mode and install source go to the DesktopHost
// instead.
Harness::Options HarnessOptions(const HomeBoot::Options& o) {
  Harness::Options h;
  h.seed = o.seed;
  h.backend = o.backend;
  h.width = o.width;
  h.height = o.height;
  h.clock_start = o.clock_start;
  return h;
}

}  // namespace

HomeBoot::HomeBoot() : HomeBoot(Options{}) {}

HomeBoot::HomeBoot(Options options) : h_(HarnessOptions(options)) {
  ResetGameState();
  RegisterAllComponents();
  engine::Input::Reset();
  engine::Input::SetScreenSize(options.width, options.height);
  engine::Input::Install(h_.world());
  data_dir_ = FreshDataDir("delvora-home-");
  host_ = std::make_shared<DesktopHost>(
      DesktopHost::Options{options.ads, std::move(options.install_source), data_dir_, nullptr});
  AndroidHost::Install(host_);
  // As the program wires them: ad answers are recorded and played back.
  StartUp::WireHost(AdsNetwork::ModeName(options.ads));
}

HomeBoot::~HomeBoot() {
  // Screens that are not in this tree yet leave error lines; the next test starts with none.
  engine::Log::ClearCaptured();
  // Templates, time scale, input and host are process-wide, so each is reset here for the next
  // test. This body runs before the members are destroyed, so the world still exists.
  engine::Resources::ClearTemplates();
  engine::Time::SetTimeScale(1);
  engine::Input::Reset();
  AndroidHost::Install(nullptr);
  StartUp::UnwireHost();
  ResetGameState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

bool HomeBoot::BootToTitle() {
  engine::Resources::LoadTemplateOrThrow("scenes/gate")->Instantiate(nullptr);
  engine::World& w = h_.world();
  auto up = [&w] {
    return Pebblekit::UICenter::instance && Pebblekit::UICenter::instance->IsCurrent("LogoPanel") &&
           w.Find("GameGate") == nullptr;
  };
  // The scene parses on a background thread; a cold cache can take longer than a few frames.
  for (int tries = 0; tries < 50; ++tries)
    if (StepUntil(up, 600)) return true;
  return false;
}

bool HomeBoot::TitleToHome() {
  engine::Node* title = Pebblekit::UICenter::instance->node()->Find("LogoPanel");
  if (title == nullptr) return false;
  auto* start = title->Find("btn_start")->GetComponent<engine::Button>();
  // A click the button refuses ends the attempt at once rather than waiting for a home screen that
  // was not asked for.
  if (start == nullptr || !start->SimulateClick()) return false;
  return StepUntil(
      [] {
        StartPanel* home = Pebblekit::UICenter::GetPanel<StartPanel>();
        // Being current is not enough: the panel must accept clicks and the mask must be down
        // before a test may tap.
        return home && Pebblekit::UICenter::instance->IsCurrent("StartPanel") && home->isClick &&
               !Pebblekit::UICenter::instance->mask->activeSelf();
      },
      600);
}

StartPanel* HomeBoot::home() const { return Pebblekit::UICenter::GetPanel<StartPanel>(); }

engine::Node* HomeBoot::HomeNode(const std::string& path) const {
  StartPanel* p = home();
  return p ? p->node()->Find(path) : nullptr;
}

// Gives the centre in pointer coordinates, where y runs down from the top, while WorldRect's y
// runs up. With a canvas height of 1920, a rect at y 100 and 50 high has its centre at 125, which
// becomes 1795. A null node or one without a RectTransform gives a default Vec2, and TapNode
// passes that on as it is.
engine::Vec2 HomeBoot::CentreOf(engine::Node* node) {
  auto* rt = node ? node->GetComponent<engine::RectTransform>() : nullptr;
  if (rt == nullptr) return {};
  const engine::Rect r = rt->WorldRect();
  return {r.x + r.w * 0.5f, engine::Input::canvasHeight() - (r.y + r.h * 0.5f)};
}

// The press lasts one whole frame so that the frame sees the pointer down; the release gets two
// more. A tap therefore moves the world on by three frames.
void HomeBoot::Tap(engine::Vec2 canvas_point) {
  engine::Input::InjectPointer(true, canvas_point);
  h_.Step();
  engine::Input::InjectPointer(false, canvas_point);
  h_.Step(2);
}

void HomeBoot::TapNode(engine::Node* node) { Tap(CentreOf(node)); }

// Adds a bare full-size panel under the "UIPanel/" path, for a screen a test needs to open but not
// use. Throws if the template is rejected.
void AddPlainPanel(const std::string& name) {
  // The name goes into the JSON unescaped, so it must not hold quotes or backslashes. Anchors from
  // 0 to 1 with size 0 stretch the panel over its parent.
  const std::string json = R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "CanvasGroup"}, {"type": "PanelBase"}]})";
  // The types have to be known when the template is checked, which may be before any boot.
  engine::ComponentRegistry::RegisterBuiltins();
  Pebblekit::RegisterFrameworkComponents();
  std::string error;
  if (!engine::Resources::AddTemplate("UIPanel/" + name, json, &error))
    throw std::runtime_error("stand-in panel " + name + ": " + error);
}

}  // namespace support
