/*
 * Lays the grid of tiles row by row from pooled nodes and finds the tile at a given cell. Start
 * loads the templates, then launches a routine that hands old tiles back to the pool and lays
 * seven rows; OnCreateGround adds one more row at current_index. Cells count x from -2 to 2 and y
 * from 1 downwards, while ground_list and its columns count from 0, and JudgeGroundTitle converts
 * between the two. The background is picked from the line length level, and LateUpdate keeps the
 * camera's clear colour matched to it.
 */
#include "game/GroundManager.h"

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/DepthBands.h"
#include "game/DigHost.h"
#include "game/DigReplay.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/TileData.h"

namespace {
// The literal 2 used as a column offset in this file is the middle of these five, so a different
// count needs those offsets changed too.
constexpr int kColumns = 5;
}  // namespace

void GroundManager::Awake() {
  instance = this;
  color_1 = engine::Color::Rgb8(172, 44, 19);
  color_2 = engine::Color::Rgb8(139, 21, 52);
  color_3 = engine::Color::Rgb8(30, 140, 215);
  color_4 = engine::Color::Rgb8(10, 60, 86);
  color_5 = engine::Color::Rgb8(131, 26, 26);
}

void GroundManager::Start() {
  instance = this;
  ground_tile = node()->Find("ground_tile");
  if (!ground_tile) {
    engine::Log::Error("GroundManager: no child ground_tile under {}", node()->Path());
    ground_tile = node()->CreateChild("ground_tile");
  }
  // From here on tile_verb is the distance between rows: 5 - 1.4 = 3.6, the same step GetPlayerPos
  // uses. It must be worked out once only, and before any row is laid.
  tile_verb = tile_height - tile_verb;
  for (const auto& tpl : engine::Resources::LoadAllTemplates("Tiles")) tiles[tpl->name()] = tpl;
  OnRefreshGround();
  ShowBackground();
}

void GroundManager::OnDestroy() {
  // A newer manager may already have taken the slot; its pointer must survive this one's end.
  if (instance == this) instance = nullptr;
}

void GroundManager::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  // The callback may run after Load returns, so it holds its own copy of fields; ctx is held by
  // reference and must still exist then.
  ctx.Later([this, fields, &ctx] {
    const std::pair<const char*, engine::Ref<engine::Node>*> bgs[] = {{"bg_1", &bg_1}, {"bg_2", &bg_2}, {"bg_3", &bg_3}};
    for (auto [key, ref] : bgs)
      if (fields.contains(key)) *ref = ctx.Find(fields[key].get<std::string>());
  });
  if (!fields.contains("edges")) return;
  const nlohmann::json& edges = fields["edges"];
  const std::pair<const char*, std::optional<Edges>*> slots[] = {{"bg_1", &edges_1}, {"bg_2", &edges_2}, {"bg_3", &edges_3}};
  for (auto [key, slot] : slots) {
    if (!edges.contains(key)) continue;
    const nlohmann::json& pair = edges[key];
    if (!pair.is_array() || pair.size() != 2) ctx.Fail(std::string("GroundManager: edges of ") + key + " are not [sky, deep]");
    else *slot = Edges{engine::TemplateContext::ToColor(pair[0]), engine::TemplateContext::ToColor(pair[1])};
  }
}

void GroundManager::LateUpdate() { FitCameraBackground(); }

void GroundManager::FitCameraBackground() {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) return;
  // The last shown one: during a cross-fade it is the one coming in.
  const std::pair<engine::Node*, const std::optional<Edges>*> bgs[] = {
      {bg_3.get(), &edges_3}, {bg_2.get(), &edges_2}, {bg_1.get(), &edges_1}};
  for (auto [bg, edges] : bgs) {
    if (bg == nullptr || !bg->activeInHierarchy()) continue;
    if (!edges->has_value()) return;
    // A view is shorter than a picture, so it can only see past the edge on its own side.
    const bool above = cam->node()->position().y >= bg->position().y;
    cam->backgroundColor = above ? (*edges)->sky : (*edges)->deep;
    return;
  }
}

void GroundManager::ShowBackground() {
  const int level = DigHost::Get()->LineLengthLevel();
  // Level 29 shows bg_1, 30 and 69 show bg_2, 70 shows bg_3. If the chosen one is not set, the
  // others are hidden all the same.
  engine::Node* shown = level >= 70 ? bg_3.get() : level >= 30 ? bg_2.get() : bg_1.get();
  for (engine::Node* bg : {bg_1.get(), bg_2.get(), bg_3.get()})
    if (bg) bg->SetActive(bg == shown);
}

void GroundManager::OnRefreshGround() {
  if (isRefresh) return;
  StartCoroutine(RefreshGround());
}

engine::Routine GroundManager::RefreshGround() {
  current_index = 0;
  isRefresh = true;
  // Until this wait ends ground_list still holds the old rows. Nothing below suspends, so other
  // code never meets a half-laid grid.
  co_await engine::Wait(0.02f);
  engine::Node* ground = ground_tile.get();
  ObjectPool* pool = ObjectPool::instance;
  if (ground && pool) {
    // Child 0 is taken again and again, so the loop ends only if ReturnObject takes the node out
    // of its parent. A tile's own children go back first, as separate pool objects.
    while (ground->ChildCount() > 0) {
      engine::Node* t = ground->GetChild(0);
      while (t->ChildCount() > 0) pool->ReturnObject(t->GetChild(0));
      pool->ReturnObject(t);
    }
  } else {
    engine::Log::Error("GroundManager: a fresh layout needs the ground node and the object pool");
  }
  ground_list.clear();
  // A recording keeps the random state the rows come from; a playback puts the recorded one back.
  DigReplay::Get().BeforeLayout();
  CG(1, 4, 1);
  for (int i = 1; i <= 6; ++i) CG(4, 7, 1);
  isRefresh = false;
}

void GroundManager::OnCreateGround() {
  // current_index is still the 0-based number of the row to come, 7 right after a fresh layout; CG
  // advances it.
  const DepthBands::RowSpec row = DepthBands::RowFor(current_index);
  CG(row.min, row.max, row.hp);
}

void GroundManager::CG(int min, int max, int hp) {
  const int r = current_index;
  current_index += 1;
  GroundTile row;
  for (int column = 0; column < kColumns; ++column) {
    const std::string name = "tile" + std::to_string(engine::Random::Range(min, max - 1));
    // Column 0 lies at x = -7.2 and column 4 at 7.2; row 2 lies at y = -0.4 - 7.2 = -7.6.
    const engine::Vec3 pos = tile_start_pos + engine::Vec3(tile_weight * (column - 2), -tile_verb * r, 0);
    engine::Node* obj = nullptr;
    if (ObjectPool::instance) {
      auto it = tiles.find(name);
      obj = ObjectPool::instance->CreateObject(name, it == tiles.end() ? nullptr : it->second, pos, ground_tile.get());
    }
    // A tile that could not be made still gets an empty entry, which keeps the column indexes
    // right.
    row.tile.emplace_back(obj ? obj->GetComponent<TileData>() : nullptr);
  }
  // current_index has moved on by now, so the probability lookup gets the row number counted from
  // 1, while RowOrder below gets r, counted from 0.
  const int p = DepthBands::ProbabilityIndex(current_index, DigHost::Get()->ProbabilityRowCount());
  for (auto& td : row.tile) {
    if (td == nullptr) continue;
    td->depth_color = [this](int band) { return DepthColor(band); };
    td->Init(p, RowOrder(r), hp);
  }
  ground_list.push_back(std::move(row));
}

// Cell (1, 2) gives (3.6, -4.6), which is 0.6 below the origin of the tile in that cell.
engine::Vec3 GroundManager::GetPlayerPos(Pebblekit::Coordinates c) { return {3.6f * c.x, 2.6f - 3.6f * c.y, 0}; }

TileData* GroundManager::JudgeGroundTitle(int x, int y) {
  // Row 0 is the surface and has no tiles. Null also stands for a cell outside the grid or a tile
  // already broken.
  if (y <= 0 || y > static_cast<int>(ground_list.size())) return nullptr;
  const int column = x + 2;
  const auto& row = ground_list[y - 1].tile;
  if (column < 0 || column >= static_cast<int>(row.size())) return nullptr;
  return row[column].get();
}

TileData* GroundManager::JudgeGroundTitle(Pebblekit::Coordinates c) { return JudgeGroundTitle(c.x, c.y); }

void GroundManager::DestroyGroundTile(Pebblekit::Coordinates c) {
  TileData* td = JudgeGroundTitle(c);
  if (td == nullptr) return;
  if (ObjectPool::instance) ObjectPool::instance->ReturnObject(td->node());
  // A tile was found, so both indexes are in range. The entry is emptied because the pool may hand
  // the node out again elsewhere.
  ground_list[c.y - 1].tile[c.x + 2] = nullptr;
}

void GroundManager::ChangeDollar() {
  const bool cash = PlayerManager::instance && PlayerManager::instance->isHasDollar;
  TileData* td = nullptr;
  if (cash && DigHost::Get()->IsDollar()) {
    dollar_y = engine::Random::Range(1, 2);
    dollar_x = engine::Random::Range(1, 3);
    // dollar_x and dollar_y count from 0, hence the shifts: column 1, row 2 becomes cell (-1, 3).
    td = JudgeGroundTitle(dollar_x - 2, dollar_y + 1);
    if (td) td->ChangeDollar();
  } else {
    // Leaves dollar_x and dollar_y as they were and logs nothing.
    if (DigHost::Get()->OwnsAllSkillRobots()) return;
    dollar_x = 2;
    dollar_y = engine::Random::Range(4, 6);
    td = JudgeGroundTitle(dollar_x - 2, dollar_y + 1);
    if (td) td->ChangeBaoXiang();
  }
  if (td == nullptr) engine::Log::Error("GroundManager: no tile at row {} column {} for the special item", dollar_y, dollar_x);
}

void GroundManager::ChangeRareItems(int item_id, int pos_y) {
  if (pos_y <= 0 || pos_y > static_cast<int>(ground_list.size())) return;
  for (auto& td : ground_list[pos_y - 1].tile)
    if (td) td->ChangeRareItem(pos_y, item_id);
}

engine::Color GroundManager::DepthColor(int which) const {
  switch (which) {
    case 1: return color_1;
    case 2: return color_2;
    case 3: return color_3;
    case 4: return color_4;
    default: return color_5;
  }
}
