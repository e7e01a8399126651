/*
 * Loads templates up front so that a bad one throws here rather than when the game first needs it.
 * Check goes through the fixed list from Required, then through what the folders hold.
 */
#include "game/StartFiles.h"

#include "engine/Resources.h"
#include "engine/Template.h"

const std::vector<std::string>& StartFiles::Required() {
  static const std::vector<std::string> files = {
      "scenes/gate",          "scenes/game",          "UIPanel/loading",          "UIPanel/mask",
      "UIPanel/LogoPanel",    "UIPanel/StartPanel",   "UIPanel/GamePanel",        "UIPanel/CollectionPanel",
      "UIPanel/NewFishPanel", "UIPanel/ShopPanel",    "UIPanel/TurntablePanel",   "UIPanel/TreasureChestPanel",
      "UIPanel/OptionPanel",  "UIPanel/DollarPanel",  "UIPanel/GetDollarPanel",   "UIPanel/EvaluationPanel",
      "Heros/hero1",          "Heros/hero2",          "Heros/hero3",              "Heros/hero4",
      "Heros/hero5",          "Prefabs/1",            "Prefabs/2",                "Prefabs/MediaManager",
      "Prefabs/line",
  };
  return files;
}

// Both passes are needed: a folder listing cannot reveal that a file is absent, and the fixed list
// does not name the items and garbage. The first failure ends the check by exception.
void StartFiles::Check() {
  for (const std::string& path : Required()) engine::Resources::LoadTemplateOrThrow(path);
  for (const char* folder : {"UIPanel", "Heros", "Prefabs", "normal_item", "rare_item", "Garbage"})
    for (const std::string& path : engine::Resources::ListFolder(folder)) engine::Resources::LoadTemplateOrThrow(path);
}
