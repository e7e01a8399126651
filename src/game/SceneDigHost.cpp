#include "game/SceneDigHost.h"

#include <any>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "services/MediaManager.h"

void SceneDigHost::Awake() { DigHost::SetDefault(this); }

void SceneDigHost::OnDestroy() {
  if (DigHost::Default() == this) DigHost::SetDefault(nullptr);
}

// ---- Tables ----

const std::vector<int32_t>* SceneDigHost::ItemCreateList(int index) {
  const auto& lists = PlayerDataManager::item_create_list;
  if (index < 0 || index >= static_cast<int>(lists.size())) return nullptr;
  return &lists[index];
}

int SceneDigHost::ProbabilityRowCount() {
  return static_cast<int>(LoadConfigData::_Config_ProbabilityManager.GetList().size());
}

int SceneDigHost::RareProbabilityAt(int position) {
  const auto& rows = LoadConfigData::_Config_ProbabilityManager.GetList();
  if (position < 0 || position >= static_cast<int>(rows.size())) return 0;
  return rows[position]->rare_probability;
}

int SceneDigHost::GarbageProbability(int index) {
  return GameManager::instance ? GameManager::instance->GetGarbageProbability(index) : 0;
}

std::optional<int32_t> SceneDigHost::NormalPrice(int32_t item_id) {
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(item_id);
  if (row == nullptr) return std::nullopt;
  return row->normal_price;
}

std::optional<int32_t> SceneDigHost::RarePrice(int32_t rare_id) {
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(rare_id - 9000);
  if (row == nullptr) return std::nullopt;
  return row->rare_price;
}

std::optional<int32_t> SceneDigHost::ItemValue(int32_t item_id) {
  const Config_ValueTable* row = LoadConfigData::_Config_ValueTableManager.GetData(item_id);
  if (row == nullptr) return std::nullopt;
  return row->weight;
}

std::shared_ptr<const engine::Template> SceneDigHost::NormalItemTemplate(const std::string& key) {
  const auto* t = PlayerDataManager::normal_items.TryGet(key);
  return t ? *t : nullptr;
}

std::shared_ptr<const engine::Template> SceneDigHost::RareItemTemplate(const std::string& key) {
  const auto* t = PlayerDataManager::rare_items.TryGet(key);
  return t ? *t : nullptr;
}

std::shared_ptr<engine::Sprite> SceneDigHost::ItemIcon(int32_t item_id) {
  const auto* s = PlayerDataManager::item_icon.TryGet(item_id);
  return s ? *s : nullptr;
}

// ---- Profile ----

int SceneDigHost::LineLengthLevel() { return PlayerDataManager::fish_line_length_level; }
int SceneDigHost::SelectedRole() { return PlayerDataManager::current_selsetor_role; }
bool SceneDigHost::IsDollar() { return PlayerDataManager::isDollar; }

bool SceneDigHost::OwnsAllSkillRobots() {
  return PlayerDataManager::has_boom_robot && PlayerDataManager::has_golden_robot && PlayerDataManager::has_wind_robot;
}

int SceneDigHost::RareItemProcess() { return PlayerDataManager::rare_item_process; }
void SceneDigHost::SetRareItemCount(int count) { PlayerDataManager::SetRareItemCount(count); }
int SceneDigHost::TeachProcess() { return PlayerDataManager::teach_process; }
void SceneDigHost::FinishATeach() { PlayerDataManager::FinishATeach(); }

// ---- Game controller ----

bool SceneDigHost::IsOnDig() { return GameManager::instance && GameManager::instance->isOnDig; }
int SceneDigHost::GetOil() { return GameManager::instance ? GameManager::instance->GetOil() : 0; }
int SceneDigHost::GetWeight() { return GameManager::instance ? GameManager::instance->GetWeight() : 0; }

void SceneDigHost::JudgeIsNew(int32_t item_id) {
  if (GameManager::instance) GameManager::instance->JudgeIsNew(item_id);
}

void SceneDigHost::SetDepth(int row) {
  if (GameManager::instance) GameManager::instance->SetDepth(row);
}

void SceneDigHost::GameOver() {
  if (GameManager::instance) GameManager::instance->GameOver();
}

engine::Node* SceneDigHost::ControllerNode() { return GameManager::instance ? GameManager::instance->node() : nullptr; }
float SceneDigHost::ScreenSize() { return GameManager::instance ? GameManager::instance->screen_size : 9.6f; }

// ---- In-game screen ----

void SceneDigHost::SetDepthProcess(int row) {
  if (GamePanel::instance) GamePanel::instance->SetDepthProcess(row);
}

void SceneDigHost::ShowRareProcess() {
  if (GamePanel::instance) GamePanel::instance->ShowRareProcess();
}

void SceneDigHost::ShowRevive() {
  if (GamePanel::instance) GamePanel::instance->ShowRevive();
}

void SceneDigHost::ShowBoxPanel() {
  if (GamePanel::instance) GamePanel::instance->ShowBoxPanel();
}

void SceneDigHost::CalcGold(const std::vector<int32_t>& normal_list, const std::vector<int32_t>& rare_list) {
  if (Pebblekit::UICenter::instance == nullptr) {
    engine::Log::Error("SceneDigHost: no navigator for the dig results");
    return;
  }
  Pebblekit::UICenter::instance->CallPanelMethod("GamePanel", CALCGOLD, {std::any(normal_list), std::any(rare_list)});
}

void SceneDigHost::ShowDollar(engine::Vec3 world_pos) {
  if (Pebblekit::UICenter::instance)
    Pebblekit::UICenter::instance->CallPanelMethod("GamePanel", SHOWDOLLAR, {std::any(world_pos)});
}

void SceneDigHost::SetGameProcessTexts(const std::string& oil, const std::string& weight) {
  GamePanel* panel = GamePanel::instance;
  if (panel == nullptr) return;
  if (panel->game_oil) panel->game_oil->text = oil;
  if (panel->game_weight) panel->game_weight->text = weight;
}

void SceneDigHost::ShowLowOil(bool on) {
  if (GamePanel::instance) GamePanel::instance->ShowLowOil(on);
}

engine::Node* SceneDigHost::PanelNode(const std::string& field) {
  GamePanel* panel = GamePanel::instance;
  if (panel == nullptr) return nullptr;
  if (field == "game_process") return panel->game_process;
  if (field == "rare_process") return panel->rare_process;
  if (field == "btn_dir") return panel->btn_dir;
  if (field == "btn_down") return panel->btn_down;
  if (field == "btn_left") return panel->btn_left;
  if (field == "btn_right") return panel->btn_right;
  if (field == "teach1") return panel->teach1 ? panel->teach1->node() : nullptr;
  if (field == "teach1_close") return panel->teach1_close;
  return nullptr;
}

engine::Vec3 SceneDigHost::DirButtonOriginalPos() {
  return GamePanel::instance ? GamePanel::instance->dir_btn_orginal_pos : engine::Vec3{};
}

void SceneDigHost::SetTeachClickable(bool on) {
  if (GamePanel::instance && GamePanel::instance->teach1) GamePanel::instance->teach1->interactable = on;
}

engine::Node* SceneDigHost::UIRoot() {
  return GameManager::instance ? GameManager::instance->node()->Find("UIManager") : nullptr;
}

// ---- Sound ----

void SceneDigHost::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void SceneDigHost::OnVibrate(int time) {
  if (MediaManager::intance) MediaManager::intance->OnVibrate(time);
}
