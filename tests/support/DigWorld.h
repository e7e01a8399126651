#pragma once

#include <cstdint>

#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "game/DigComponents.h"
#include "game/GroundManager.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/return1.h"
#include "support/DigTestHost.h"
#include "support/Harness.h"

namespace support {

// The ground, the pool, the driller and a camera in a headless world, wired to a DigTestHost.
// Ten probability rows; item list k holds 1001 + k twice, so an item's id tells its depth index.
class DigWorld {
 public:
  explicit DigWorld(uint64_t seed = 1) : h(Harness::Options{.seed = seed}) {
    RegisterDigComponents();
    engine::Input::Reset();
    engine::Input::Install(h.world());
    for (int k = 0; k < 10; ++k) {
      host.item_lists.push_back({1001 + k, 1001 + k});
      host.probability.push_back({10, 30});
    }
    for (int id = 1001; id <= 1036; ++id) {
      host.normal_prices[id] = id - 1000;
      host.rare_prices[id] = 10 * (id - 1000);
    }
    root = h.world().CreateRoot("GameManager");
    host.controller = root;
    camera = root->CreateChild("Main Camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 16;
    ui = root->CreateChild("UIManager");
    host.ui_root = ui;
    pool = root->CreateChild("ObjectPool")->AddComponent<ObjectPool>();
    engine::Node* g = root->CreateChild("Ground");
    g->CreateChild("ground_tile");
    ground = g->AddComponent<GroundManager>();
    player_node = root->CreateChild("Player");
    player_node->SetPosition({0, 2.2f, 0});
    for (const char* name : {"down_particle", "left_particle", "right_particle"}) {
      engine::Node* n = player_node->CreateChild(name);
      n->AddComponent<engine::SpriteRenderer>();
      n->SetActive(false);
    }
    player_node->CreateChild("yingzi");
    for (const char* name : {"returnup", "return1", "return2", "s_p"}) {
      engine::Node* n = player_node->CreateChild(name);
      n->SetActive(false);
      if (std::string(name) == "return1") n->AddComponent<return1>();
    }
    player = player_node->AddComponent<PlayerManager>();
    pad = ui->CreateChild("btn_dir");
    using Part = GameDisplay::Part;
    const std::pair<Part, const char*> buttons[] = {
        {Part::BTN_DOWN, "btn_down"}, {Part::BTN_LEFT, "btn_left"}, {Part::BTN_RIGHT, "btn_right"}};
    for (const auto& [part, name] : buttons) host.panel_nodes[part] = pad->CreateChild(name);
    host.panel_nodes[GameDisplay::Part::BTN_DIR] = pad;
    host.panel_nodes[GameDisplay::Part::GAME_PROCESS] = ui->CreateChild("hook_process");
    host.panel_nodes[GameDisplay::Part::RARE_PROCESS] = ui->CreateChild("gold_process");
    pad->SetLocalPosition({0, -570, 0});
    host.dir_btn_orginal_pos = {0, 0, 0};
  }

  ~DigWorld() { engine::Input::Reset(); }

  // Starts a dig the way the game controller does.
  void StartDig() {
    host.on_dig = true;
    player->StartGame();
  }

  // Runs the first frames: every Start, then the fresh layout after its short wait.
  void Settle() { h.Step(3); }

  // Steps frames until pred holds or the frame budget runs out; the frames used.
  template <typename Pred>
  int StepUntil(Pred pred, int max_frames = 60 * 600) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return i;
      h.Step();
    }
    return -1;
  }

  Harness h;
  DigTestHost host;
  engine::Node* root = nullptr;
  engine::Camera* camera = nullptr;
  engine::Node* ui = nullptr;
  ObjectPool* pool = nullptr;
  GroundManager* ground = nullptr;
  engine::Node* player_node = nullptr;
  PlayerManager* player = nullptr;
  engine::Node* pad = nullptr;
};

}  // namespace support
