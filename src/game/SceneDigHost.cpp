/*
 * Feeds the digging code by forwarding its questions and commands to static player data, config
 * tables and the scene's singletons. The class adds no fields: Awake registers the object as the
 * default DigHost, later calls read or change the current globals, and OnDestroy withdraws it.
 * Game state goes through GameManager, the in-game display through GameDisplay, dig results
 * through the UICenter navigator, and sound and vibration through MediaManager. These singletons
 * are looked up at call time and may be absent; queries then give a neutral value and commands do
 * nothing, except that CalcGold logs an error.
 */
#include "game/SceneDigHost.h"

#include <any>

#include "data/ItemIds.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "framework/CameraSizes.h"
#include "framework/UICenter.h"
#include "data/PanelMethods.h"
#include "game/GameDisplay.h"
#include "game/GameManager.h"
#include "services/MediaManager.h"

void SceneDigHost::Awake() { DigHost::SetDefault(this); }

void SceneDigHost::OnDestroy() {
  // Withdraws only its own registration: if another host has become the default in the meantime,
  // clearing it here would leave the digging code without that host.
  if (DigHost::Default() == this) DigHost::SetDefault(nullptr);
}

// The pointer refers into PlayerDataManager's own list and is not a copy, so use it at once rather
// than keep it. An index outside the lists gives null, while an existing but empty list gives a
// valid pointer.
const std::vector<int32_t>* SceneDigHost::ItemCreateList(int index) {
  const auto& lists = PlayerDataManager::item_create_list;
  if (index < 0 || index >= static_cast<int>(lists.size())) return nullptr;
  return &lists[index];
}

int SceneDigHost::ProbabilityRowCount() {
  return static_cast<int>(LoadConfigData::_Config_ProbabilityManager.GetList().size());
}

// Takes a position in the table's row order, not a row id. With 5 rows, positions 0 to 4 are read
// and 5 or -1 gives 0.
int SceneDigHost::RareProbabilityAt(int position) {
  const auto& rows = LoadConfigData::_Config_ProbabilityManager.GetList();
  if (position < 0 || position >= static_cast<int>(rows.size())) return 0;
  return rows[position]->rare_probability;
}

int SceneDigHost::GarbageProbability(int index) {
  return GameManager::instance ? GameManager::instance->GetGarbageProbability(index) : 0;
}

// An empty optional means the table has no such row, which keeps a missing item distinct from one
// priced at 0.
std::optional<int32_t> SceneDigHost::NormalPrice(int32_t item_id) {
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(item_id);
  if (row == nullptr) return std::nullopt;
  return row->normal_price;
}

// Both prices sit in one row under the normal item's id, so the rare id is mapped back before the
// lookup. Passing a normal price's row id is the job of NormalPrice.
std::optional<int32_t> SceneDigHost::RarePrice(int32_t rare_id) {
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(ItemIds::NormalOf(rare_id));
  if (row == nullptr) return std::nullopt;
  return row->rare_price;
}

std::optional<int32_t> SceneDigHost::ItemValue(int32_t item_id) {
  const Config_ValueTable* row = LoadConfigData::_Config_ValueTableManager.GetData(item_id);
  if (row == nullptr) return std::nullopt;
  return row->weight;
}

// TryGet yields a pointer to the stored shared_ptr, or null for an unknown key; returning the
// shared_ptr by value gives the caller its own share of the template.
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

bool SceneDigHost::IsOnDig() { return GameManager::instance && GameManager::instance->isOnDig; }
// A result of 0 can mean an amount of 0 or that there is no game controller; IsOnDig is likewise
// false in both cases.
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
float SceneDigHost::ScreenSize() {
  // Without a controller the reference size stands in, so callers that scale by this value still
  // get a usable camera size.
  return GameManager::instance ? GameManager::instance->screen_size : Pebblekit::CameraSizes::kReferenceClose;
}

void SceneDigHost::SetDepthProcess(int row) {
  if (GameDisplay* d = GameDisplay::Current()) d->SetDepthProcess(row);
}

void SceneDigHost::ShowRareProcess() {
  if (GameDisplay* d = GameDisplay::Current()) d->ShowRareProcess();
}

void SceneDigHost::ShowRevive() {
  if (GameDisplay* d = GameDisplay::Current()) d->ShowRevive();
}

void SceneDigHost::ShowBoxPanel() {
  if (GameDisplay* d = GameDisplay::Current()) d->ShowBoxPanel();
}

void SceneDigHost::CalcGold(const std::vector<int32_t>& normal_list, const std::vector<int32_t>& rare_list) {
  // Losing this call would lose the results of a whole dig, so a missing navigator is logged here
  // instead of being passed over.
  if (Pebblekit::UICenter::instance == nullptr) {
    engine::Log::Error("SceneDigHost: no navigator for the dig results");
    return;
  }
  // The receiver gets the normal list first and the rare list second. Each any holds a copy of a
  // std::vector<int32_t>, and any_cast must name that exact type.
  Pebblekit::UICenter::instance->CallPanelMethod("GamePanel", CALCGOLD, {std::any(normal_list), std::any(rare_list)});
}

void SceneDigHost::ShowDollar(engine::Vec3 world_pos) {
  if (Pebblekit::UICenter::instance)
    Pebblekit::UICenter::instance->CallPanelMethod("GamePanel", SHOWDOLLAR, {std::any(world_pos)});
}

void SceneDigHost::SetGameProcessTexts(const std::string& oil, const std::string& weight) {
  if (GameDisplay* d = GameDisplay::Current()) d->SetGameProcessTexts(oil, weight);
}

void SceneDigHost::ShowLowOil(bool on) {
  if (GameDisplay* d = GameDisplay::Current()) d->ShowLowOil(on);
}

engine::Node* SceneDigHost::PanelNode(GameDisplay::Part part) {
  GameDisplay* d = GameDisplay::Current();
  // Null when no display is current, so callers must check before using the node.
  return d ? d->PartNode(part) : nullptr;
}

engine::Vec3 SceneDigHost::DirButtonOriginalPos() {
  GameDisplay* d = GameDisplay::Current();
  return d ? d->DirButtonOriginalPos() : engine::Vec3{};
}

void SceneDigHost::SetTeachClickable(bool on) {
  if (GameDisplay* d = GameDisplay::Current()) d->SetTeachClickable(on);
}

engine::Node* SceneDigHost::UIRoot() {
  // The lookup starts at the controller's node, so the result depends on the name "UIManager"
  // being found from there.
  return GameManager::instance ? GameManager::instance->node()->Find("UIManager") : nullptr;
}

void SceneDigHost::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void SceneDigHost::OnVibrate(int time) {
  if (MediaManager::intance) MediaManager::intance->OnVibrate(time);
}
