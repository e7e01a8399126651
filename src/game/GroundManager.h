#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "framework/Coordinates.h"
#include "game/GroundTile.h"

namespace engine {
class Template;
}
class TileData;

// The grid of ground tiles below the surface, five columns wide, made row by row.
class GroundManager : public engine::Component {
 public:
  static inline GroundManager* instance = nullptr;

  engine::Vec3 tile_start_pos{0, -0.4f, 0};
  float tile_weight = 3.6f;
  float tile_height = 5;
  float tile_verb = 1.4f;
  bool isRefresh = false;
  int32_t current_index = 0;
  engine::Ref<engine::Node> ground_tile;
  std::vector<GroundTile> ground_list;
  std::map<std::string, std::shared_ptr<const engine::Template>> tiles;
  engine::Color color_1, color_2, color_3, color_4, color_5;
  engine::Ref<engine::Node> bg_1, bg_2, bg_3;
  // The colours along the top and the bottom edge of each background picture. The pictures
  // stop a little below the surface; past them the camera clears to the edge it looks out
  // of (the sky above, the dark of a shaft dug deeper). None: the camera's own colour stays.
  struct Edges {
    engine::Color sky, deep;
  };
  std::optional<Edges> edges_1, edges_2, edges_3;
  int32_t dollar_x = 0;
  int32_t dollar_y = 0;

  void OnRefreshGround();
  void OnCreateGround();
  void CG(int min, int max, int hp);
  static engine::Vec3 GetPlayerPos(Pebblekit::Coordinates c);
  TileData* JudgeGroundTitle(Pebblekit::Coordinates c);
  TileData* JudgeGroundTitle(int x, int y);
  void DestroyGroundTile(Pebblekit::Coordinates c);
  void ChangeDollar();
  void ChangeRareItems(int item_id, int pos_y);

  // Outline colour 1 to 5.
  engine::Color DepthColor(int which) const;
  // Drawing order of the tiles of a row (0-based).
  static int RowOrder(int row) { return 5000 - 2 * row; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;
  // The scene names its backgrounds and their edge colours:
  // {"type": "GroundManager", "bg_1": "path", ..., "edges": {"bg_1": ["#sky", "#deep"], ...}}.
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

 private:
  engine::Routine RefreshGround();
  void ShowBackground();
  // Clears the main camera to the shown background's edge on the side the camera is on.
  void FitCameraBackground();
};
