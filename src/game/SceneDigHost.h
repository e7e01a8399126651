#pragma once

#include "engine/Component.h"
#include "game/DigHost.h"

// The game scene's DigHost: answers from the tables, the profile and the scene's singletons
// (game controller, navigator, audio manager) and the in-game screen (GameDisplay). Lives on the game controller's
// node and is the default host while it exists; a host set with DigHost::Set still wins.
class SceneDigHost : public engine::Component, public DigHost {
 public:
  void Awake() override;
  void OnDestroy() override;

  const std::vector<int32_t>* ItemCreateList(int index) override;
  int ProbabilityRowCount() override;
  int RareProbabilityAt(int position) override;
  int GarbageProbability(int index) override;
  std::optional<int32_t> NormalPrice(int32_t item_id) override;
  std::optional<int32_t> RarePrice(int32_t rare_id) override;
  std::optional<int32_t> ItemValue(int32_t item_id) override;
  std::shared_ptr<const engine::Template> NormalItemTemplate(const std::string& key) override;
  std::shared_ptr<const engine::Template> RareItemTemplate(const std::string& key) override;
  std::shared_ptr<engine::Sprite> ItemIcon(int32_t item_id) override;

  int LineLengthLevel() override;
  int SelectedRole() override;
  bool IsDollar() override;
  bool OwnsAllSkillRobots() override;
  int RareItemProcess() override;
  void SetRareItemCount(int count) override;
  int TeachProcess() override;
  void FinishATeach() override;

  bool IsOnDig() override;
  int GetOil() override;
  int GetWeight() override;
  void JudgeIsNew(int32_t item_id) override;
  void SetDepth(int row) override;
  void GameOver() override;
  engine::Node* ControllerNode() override;
  float ScreenSize() override;

  void SetDepthProcess(int row) override;
  void ShowRareProcess() override;
  void ShowRevive() override;
  void ShowBoxPanel() override;
  void CalcGold(const std::vector<int32_t>& normal_list, const std::vector<int32_t>& rare_list) override;
  void ShowDollar(engine::Vec3 world_pos) override;
  void SetGameProcessTexts(const std::string& oil, const std::string& weight) override;
  void ShowLowOil(bool on) override;
  engine::Node* PanelNode(GameDisplay::Part part) override;
  engine::Vec3 DirButtonOriginalPos() override;
  void SetTeachClickable(bool on) override;
  engine::Node* UIRoot() override;

  void PlayAudio(const std::string& name) override;
  void OnVibrate(int time) override;
};
