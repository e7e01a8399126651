/*
 * Brings the game's data up in one fixed sequence and leaves the results in static members of
 * other classes, mostly PlayerDataManager. Init loads and checks the tables first, because the
 * word map, the profile and the ground lists are built after them. LoadItemTemplates then files
 * templates by name and their icons by numeric id.
 */
#include "data/GameData.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ConfigRanges.h"
#include "data/GameLanguage.h"
#include "data/LifetimeStats.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

namespace {

using Pebblekit::Map;

// A template's name as an item id; none (and an error line) when it is not a decimal number.
std::optional<int32_t> ItemId(const std::string& name) {
  int32_t id = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, id);
  // Parsing stops at the first character that is no digit, so "12a" leaves ptr short of the end
  // and is turned down.
  if (ec != std::errc() || ptr != end || name.empty()) {
    engine::Log::Error("item template \"{}\" is not named by a decimal id", name);
    return std::nullopt;
  }
  return id;
}

// A template without a sprite path for that child gives a null icon.
std::shared_ptr<engine::Sprite> SpriteOf(const engine::Template& tpl, std::string_view child) {
  const std::string path = tpl.Sprite(child);
  return path.empty() ? nullptr : engine::Sprites::Get(path);
}

// The template is kept under its name even when that is not a number; only the icon needs the id,
// so it alone is skipped.
void AddItem(Map<std::string, std::shared_ptr<const engine::Template>>& items,
             const std::shared_ptr<const engine::Template>& tpl, std::string_view icon_child) {
  const std::string name = tpl->name();
  items.Set(name, tpl);
  if (auto id = ItemId(name)) PlayerDataManager::item_icon.Set(*id, SpriteOf(*tpl, icon_child));
}

// Turns "1001,1002" into {1001, 1002}. A piece that is not wholly a number is logged and left out,
// and the rest are kept.
std::vector<int32_t> ParseIds(const std::string& text) {
  std::vector<int32_t> ids;
  size_t start = 0;
  // start may equal the size once, for an empty text or after a trailing comma; that empty piece
  // is logged too.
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

void GameData::Init() {
  LoadConfigData::Init();
  // Throws on a bad value, so the profile and the ground lists below are not built from refused
  // tables.
  ConfigRanges::Check();
  GameLanguage::SetLanguage(GameLanguage::en);
  PlayerDataManager::InitPlayerData();
  engine::Text::SetLocaliser(&GameLanguage::Translate);
  PlayerOptions::Load();
  LifetimeStats::Load(engine::Time::unscaledTime());
  for (const auto& row : LoadConfigData::_Config_GroundManager.GetList())
    PlayerDataManager::item_create_list.push_back(ParseIds(row->items));
  LoadItemTemplates();
}

void GameData::LoadItemTemplates() {
  const auto normal = engine::Resources::LoadAllTemplates("normal_item");
  const auto rare = engine::Resources::LoadAllTemplates("rare_item");
  if (rare.size() != normal.size())
    engine::Log::Error("item templates: {} normal but {} rare", normal.size(), rare.size());
  for (size_t i = 0; i < normal.size(); ++i) {
    AddItem(PlayerDataManager::normal_items, normal[i], "item");
    // The two lists are walked by one index, and the guard keeps it inside a shorter rare list.
    if (i < rare.size()) AddItem(PlayerDataManager::rare_items, rare[i], "item");
  }
  // Cash and the box are filed under fixed names, matching ItemIds::kCash and kBox; a template
  // that does not load is passed over.
  if (auto cash = engine::Resources::LoadTemplate("Prefabs/1")) {
    PlayerDataManager::normal_items.Set("1", cash);
    PlayerDataManager::item_icon.Set(1, SpriteOf(*cash, ""));
  }
  if (auto box = engine::Resources::LoadTemplate("Prefabs/2")) {
    PlayerDataManager::normal_items.Set("2", box);
    PlayerDataManager::item_icon.Set(2, SpriteOf(*box, "item"));
  }
  // Garbage shares the map of normal items, so a lookup by name finds it there as well.
  for (const auto& garbage : engine::Resources::LoadAllTemplates("Garbage"))
    AddItem(PlayerDataManager::normal_items, garbage, "item");
}
