#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "framework/CameraSizes.h"
#include "game/GameDisplay.h"

namespace engine {
class Node;
class Sprite;
class Template;
}  // namespace engine

// Everything the ground and the driller ask of the rest of the game scene: tables, item
// lists and templates, the profile, the game controller, the in-game screen and the sounds.
// The scene's SceneDigHost talks to the real singletons; tests set their own. The defaults
// below answer "nothing there" so a partly wired scene still runs.
class DigHost {
 public:
  virtual ~DigHost() = default;

  // The host set with Set, else the default (the scene's), else one that answers nothing.
  static DigHost* Get();
  static void Set(DigHost* host);
  static void SetDefault(DigHost* host);
  static DigHost* Default();

  // Item lists and tables.
  virtual const std::vector<int32_t>* ItemCreateList(int index) { return nullptr; }
  virtual int ProbabilityRowCount() { return 1; }
  // By position in the probability table's row list.
  virtual int RareProbabilityAt(int position) { return 0; }
  // The game controller's garbage threshold of a depth index.
  virtual int GarbageProbability(int index) { return 0; }
  virtual std::optional<int32_t> NormalPrice(int32_t item_id) { return std::nullopt; }
  // The rare price from the row of the normal item (ItemIds::NormalOf).
  virtual std::optional<int32_t> RarePrice(int32_t rare_id) { return std::nullopt; }
  // The automatic descent's worth of an item id.
  virtual std::optional<int32_t> ItemValue(int32_t item_id) { return std::nullopt; }
  virtual std::shared_ptr<const engine::Template> NormalItemTemplate(const std::string& key) { return nullptr; }
  virtual std::shared_ptr<const engine::Template> RareItemTemplate(const std::string& key) { return nullptr; }
  virtual std::shared_ptr<engine::Sprite> ItemIcon(int32_t item_id) { return nullptr; }

  // Profile.
  virtual int LineLengthLevel() { return 1; }
  virtual int SelectedRole() { return 1; }
  virtual bool IsDollar() { return false; }
  virtual bool OwnsAllSkillRobots() { return false; }
  virtual int RareItemProcess() { return 0; }
  virtual void SetRareItemCount(int count) {}
  virtual int TeachProcess() { return 1; }
  virtual void FinishATeach() {}

  // Game controller.
  virtual bool IsOnDig() { return false; }
  virtual int GetOil() { return 0; }
  virtual int GetWeight() { return 0; }
  virtual void JudgeIsNew(int32_t item_id) {}
  virtual void SetDepth(int row) {}
  virtual void GameOver() {}
  // Parent of the blast and stone effects.
  virtual engine::Node* ControllerNode() { return nullptr; }
  virtual float ScreenSize() { return Pebblekit::CameraSizes::kReferenceClose; }

  // In-game screen.
  virtual void SetDepthProcess(int row) {}
  virtual void ShowRareProcess() {}
  virtual void ShowRevive() {}
  virtual void ShowBoxPanel() {}
  virtual void CalcGold(const std::vector<int32_t>& normal_list, const std::vector<int32_t>& rare_list) {}
  virtual void ShowDollar(engine::Vec3 world_pos) {}
  virtual void SetGameProcessTexts(const std::string& oil, const std::string& weight) {}
  // The oil gauge's warning look, on while the oil is low.
  virtual void ShowLowOil(bool on) {}
  // The panel nodes the driller moves itself; any may be null.
  virtual engine::Node* PanelNode(GameDisplay::Part part) { return nullptr; }
  virtual engine::Vec3 DirButtonOriginalPos() { return {}; }
  virtual void SetTeachClickable(bool on) {}
  // Parent of the flying icons.
  virtual engine::Node* UIRoot() { return nullptr; }

  // Sound and vibration.
  virtual void PlayAudio(const std::string& name) {}
  virtual void OnVibrate(int time) {}
};
