#include "game/LoadingScene.h"

#include <algorithm>
#include <charconv>

#include "data/ConfigRanges.h"
#include "data/GameLanguage.h"
#include "data/LifetimeStats.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "framework/CameraSizes.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/World.h"
#include "engine/ui/Text.h"

namespace Pebblekit {
namespace {

// A template's name as an item id; none (and an error line) when it is not a decimal number.
std::optional<int32_t> ItemId(const std::string& name) {
  int32_t id = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, id);
  if (ec != std::errc() || ptr != end || name.empty()) {
    engine::Log::Error("item template \"{}\" is not named by a decimal id", name);
    return std::nullopt;
  }
  return id;
}

std::shared_ptr<engine::Sprite> SpriteOf(const engine::Template& tpl, std::string_view child) {
  const std::string path = tpl.Sprite(child);
  return path.empty() ? nullptr : engine::Sprites::Get(path);
}

void AddItem(Map<std::string, std::shared_ptr<const engine::Template>>& items,
             const std::shared_ptr<const engine::Template>& tpl, std::string_view icon_child) {
  const std::string name = tpl->name();
  items.Set(name, tpl);
  if (auto id = ItemId(name)) PlayerDataManager::item_icon.Set(*id, SpriteOf(*tpl, icon_child));
}

std::vector<int32_t> ParseIds(const std::string& text) {
  std::vector<int32_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string piece = text.substr(start, comma - start);
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (ec == std::errc() && ptr == piece.data() + piece.size())
      ids.push_back(v);
    else
      engine::Log::Error("ground items: \"{}\" is not an item id", piece);
    start = comma + 1;
  }
  return ids;
}

}  // namespace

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
  LoadConfigData::Init();
  ConfigRanges::Check();
  GameLanguage::SetLanguage(GameLanguage::en);
  PlayerDataManager::InitPlayerData();
  engine::Text::SetLocaliser(&GameLanguage::Translate);
  PlayerOptions::Load();
  LifetimeStats::Load(engine::Time::unscaledTime());
  for (const auto& row : LoadConfigData::_Config_GroundManager.GetList())
    PlayerDataManager::item_create_list.push_back(ParseIds(row->items));
  LoadItemTemplates();
  isInit = true;
}

void LoadingScene::LoadItemTemplates() {
  const auto normal = engine::Resources::LoadAllTemplates("normal_item");
  const auto rare = engine::Resources::LoadAllTemplates("rare_item");
  if (rare.size() != normal.size())
    engine::Log::Error("item templates: {} normal but {} rare", normal.size(), rare.size());
  for (size_t i = 0; i < normal.size(); ++i) {
    AddItem(PlayerDataManager::normal_items, normal[i], "item");
    if (i < rare.size()) AddItem(PlayerDataManager::rare_items, rare[i], "item");
  }
  if (auto cash = engine::Resources::LoadTemplate("Prefabs/1")) {
    PlayerDataManager::normal_items.Set("1", cash);
    PlayerDataManager::item_icon.Set(1, SpriteOf(*cash, ""));
  }
  if (auto box = engine::Resources::LoadTemplate("Prefabs/2")) {
    PlayerDataManager::normal_items.Set("2", box);
    PlayerDataManager::item_icon.Set(2, SpriteOf(*box, "item"));
  }
  for (const auto& garbage : engine::Resources::LoadAllTemplates("Garbage"))
    AddItem(PlayerDataManager::normal_items, garbage, "item");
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
  while (virtualProgress < 100) {
    ++virtualProgress;
    SetLoadingPercentage(virtualProgress);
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
