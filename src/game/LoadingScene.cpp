#include "game/LoadingScene.h"

#include <algorithm>

#include "data/GameData.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/GlyphWarmer.h"
#include "engine/ui/Image.h"
#include "engine/World.h"
#include "framework/CameraSizes.h"

namespace Pebblekit {

void LoadingScene::Awake() {
  engine::Time::SetTargetFrameRate(60);
  at = std::make_unique<AndroidTools>();
  at->ShowSplash("title_logo.png");
}

void LoadingScene::Start() {
  if (engine::Node* bar = node()->Find("ProgressBar")) progressBar = bar->GetComponent<engine::Image>();
  if (progressBar == nullptr) engine::Log::Error("LoadingScene: no ProgressBar image under {}", node()->name());
  node()->DontDestroyOnLoad();
  StartCoroutine(LoadScene());
  InitGame();
}

void LoadingScene::InitGame() {
  if (isInit) return;
  GameData::Init();
  isInit = true;
}

void LoadingScene::PrewarmWorld(engine::RenderSystem& rs) {
  const engine::Renderer* r = rs.renderer();
  if (r == nullptr || r->OutputWidth() <= 0 || r->OutputHeight() <= 0) return;
  // The camera runs from the far view (the lottery) in to the landing after the drop; only
  // the ground and the robot show under the logo, at half the close view.
  const auto sizes = CameraSizes::For(float(r->OutputWidth()), float(r->OutputHeight()));
  const float oh = float(r->OutputHeight());
  const float far_ppu = oh / (2.f * sizes.far);
  const float near_ppu = oh / (2.f * std::max(sizes.close - CameraSizes::kLandingCloser, sizes.close * 0.5f));
  const float logo_ppu = oh / sizes.close;
  if (auto scene = engine::Resources::LoadTemplate(ScenePath(sceneID))) rs.PrewarmWorld(*scene, far_ppu, logo_ppu);
  for (const char* folder : {"Tiles", "Heros"})
    for (const auto& tpl : engine::Resources::LoadAllTemplates(folder)) rs.PrewarmWorld(*tpl, far_ppu, logo_ppu);
  for (const char* folder : {"normal_item", "rare_item", "Garbage", "Prefabs"})
    for (const auto& tpl : engine::Resources::LoadAllTemplates(folder)) rs.PrewarmWorld(*tpl, far_ppu, near_ppu);
}

void LoadingScene::SetLoadingPercentage(int virtualProgress) {
  if (virtualProgress > 100 || progressBar == nullptr) return;
  progressBar->fillAmount = static_cast<float>(virtualProgress) / 100.f;
}

engine::Routine LoadingScene::LoadScene() {
  int virtualProgress = 80;
  int realProgress = 0;
  co_await engine::Wait(0.03f);
  async = engine::SceneLoader::LoadSceneAsync(ScenePath(sceneID));
  async->allowSceneActivation = false;
  while (async->progress() < 0.8f && !async->failed()) {
    realProgress = static_cast<int>(async->progress() * 100.f);
    SetLoadingPercentage(realProgress);
    co_await engine::NextFrame();
  }
  // The panels opened later: their images rasterise on the workers while the bar runs.
  // A window resized later wants each of them again at its new size classes.
  if (engine::World* w = engine::World::Current())
    if (auto* rs = w->FindService<engine::RenderSystem>()) {
      // Prefabs made under the canvas too (the flying pick-up icon); world ones have no images.
      for (const char* folder : {"UIPanel", "Prefabs"})
        for (const auto& panel : engine::Resources::LoadAllTemplates(folder)) {
          auto walk = [panel](engine::RenderSystem& r) { r.Prewarm(*panel); };
          walk(*rs);
          rs->AddResizePrewarm(panel->path(), walk);
        }
      PrewarmWorld(*rs);
      rs->AddResizePrewarm("LoadingScene/world", &PrewarmWorld);
    }
  // Every sound is read and decoded behind the bar, one a frame, so no first play waits for a
  // file (a phone's browser takes tens of ms for the longer ones); the labels' fonts are opened
  // and their glyphs drawn once, a slice a frame, so no screen's first labels wait for them.
  std::vector<std::string> sounds = engine::Resources::ListFolder("audio");
  for (const std::string& music : engine::Resources::ListFolder("music")) sounds.push_back(music);
  size_t next_sound = 0;
  engine::GlyphWarmer glyphs;
  engine::World* world = engine::World::Current();
  auto* rs = world ? world->FindService<engine::RenderSystem>() : nullptr;
  // A backend that draws nothing rasterises no label either.
  if (rs && rs->renderer() && rs->renderer()->Draws()) {
    if (auto scene = engine::Resources::LoadTemplate(ScenePath(sceneID))) glyphs.Add(*scene);
    // The screens every session passes through; an open font costs memory (some 0.3 MB, its
    // glyphs more at a phone's size), so the others open theirs when they first show.
    for (const char* panel : {"UIPanel/LogoPanel", "UIPanel/StartPanel", "UIPanel/GamePanel"})
      if (auto tpl = engine::Resources::LoadTemplate(panel)) glyphs.Add(*tpl);
    // And what a dig pops up over them.
    for (const auto& tpl : engine::Resources::LoadAllTemplates("Prefabs")) glyphs.Add(*tpl);
  }
  auto more = [&] { return next_sound < sounds.size() || !glyphs.done(); };
  while (virtualProgress < 100 || more()) {
    if (virtualProgress < 100) SetLoadingPercentage(++virtualProgress);
    if (next_sound < sounds.size()) engine::AudioSystem::Get().Preload(sounds[next_sound++]);
    glyphs.Run(kGlyphSliceMs);
    co_await engine::EndOfFrame();
    co_await engine::Wait(0.01f);
  }
  while (!isInit) co_await engine::Wait(0.02f);
  at->HideSplash();
  async->allowSceneActivation = true;
  // The load dies with its handle: keep this object until the switch has happened.
  std::shared_ptr<engine::SceneLoader> op = async;
  auto switched = [op] { return op->isDone(); };
  co_await engine::Until(switched);
  if (op->failed()) engine::Log::Error("LoadingScene: {}", op->error());
  engine::Node::Destroy(node());
}

}  // namespace Pebblekit
