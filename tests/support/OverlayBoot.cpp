/*
 * Drives a booted game by panel name and node path, and reads back the events it logged and the
 * frames it drew. Home comes first, since lookups and taps need the panels it brings up. Lookups
 * go through the UICenter singleton, while stepping and tapping pass to the owned HomeBoot.
 */
#include "support/OverlayBoot.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/World.h"
#include "framework/UICenter.h"
#include "platform/AnalyticsFile.h"
#include "platform/DesktopHost.h"

namespace support {

OverlayBoot::OverlayBoot(HomeBoot::Options options) : boot_(std::make_unique<HomeBoot>(options)) {}

OverlayBoot::~OverlayBoot() = default;

bool OverlayBoot::Home(const std::function<void()>& prepare) {
  if (!boot_->BootToTitle()) return false;
  if (prepare) prepare();
  return boot_->TitleToHome();
}

std::string OverlayBoot::Current() const {
  auto* ui = Pebblekit::UICenter::instance;
  return ui ? ui->GetCurrentPanel().value_or("") : "";
}

engine::Node* OverlayBoot::Find(const std::string& panel, const std::string& path) const {
  auto* ui = Pebblekit::UICenter::instance;
  engine::Node* p = ui ? ui->node()->Find(panel) : nullptr;
  if (p == nullptr) return nullptr;
  // An empty path means the panel's own node, which is how callers reach its component.
  return path.empty() ? p : p->Find(path);
}

bool OverlayBoot::Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

bool OverlayBoot::Tap(const std::string& panel, const std::string& path) {
  engine::Node* n = Find(panel, path);
  // A failed lookup ends here too, as Shown is false for null. True means only that the tap was
  // sent.
  if (!Shown(n)) return false;
  boot_->TapNode(n);
  return true;
}

bool OverlayBoot::StepUntil(const std::function<bool()>& pred, int max_frames) {
  return boot_->StepUntil(pred, max_frames);
}

std::vector<std::string> OverlayBoot::Events() const {
  std::vector<std::string> out;
  auto* file = dynamic_cast<AnalyticsFile*>(&boot_->host().Analytics());
  if (file == nullptr) return out;
  std::ifstream in(file->path());
  std::string line;
  while (std::getline(in, line)) {
    // Parsing without exceptions turns a malformed line into a discarded value, which is_object
    // rejects, so that line is skipped.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("type", "") == "event") out.push_back(j.value("event", ""));
  }
  return out;
}

std::string OverlayBoot::Shot(const std::string& name) {
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
  if (renderer == nullptr) return "";
  auto& rs = boot_->h().world().Service<engine::RenderSystem>();
  rs.SetRenderer(renderer);
  boot_->h().Step();
  // A raster the workers had not made by that frame (a loaded machine) would leave its sprite
  // out of the picture: every one under way is taken in, and the frame drawn again.
  rs.sprites().FinishPending();
  // A shot therefore moves the game on by two frames, and the saved picture is of the second.
  boot_->h().Step();
  const auto dir = std::filesystem::temp_directory_path() / "delvora-screens";
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  const bool ok = renderer->SaveFrame(path);
  rs.SetRenderer(nullptr);
  return ok ? path.string() : "";
}

}  // namespace support
