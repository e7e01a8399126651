/*
 * Stands in for the game around a dig: the code under test reaches it through DigHost and reads
 * tables, profile and controller values from its public fields. Calls going the other way are
 * counted or stored in further fields for the test to inspect. Little is computed, so a call
 * rarely changes what a later one returns; GameOver and SetRareItemCount are the exceptions.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "game/DigHost.h"

namespace support {

// A DigHost for tests: tables, profile and controller values set by the test, and a record
// of every call the ground and the driller make outwards. Item templates are the real ones.
// Installs itself while it lives.
class DigTestHost : public DigHost {
 public:
  struct ProbabilityRow {
    int rare = 0;
    int garbage = 0;
  };

  // The installed host is a single global pointer. A second instance would replace the first, and
  // destroying either leaves none installed, so keep one alive at a time.
  DigTestHost() { DigHost::Set(this); }
  ~DigTestHost() override { DigHost::Set(nullptr); }
  // A copy would not install itself, yet its destructor would still clear the installed host.
  DigTestHost(const DigTestHost&) = delete;
  DigTestHost& operator=(const DigTestHost&) = delete;

  // Tables.
  std::vector<std::vector<int32_t>> item_lists;
  std::vector<ProbabilityRow> probability;
  // Normal prices and values are keyed by item id, but rare prices by id minus 9000: the price of
  // item 10001 belongs under 1001.
  std::map<int32_t, int32_t> normal_prices, rare_prices, values;

  // Profile.
  int line_level = 1;
  int role = 1;
  bool is_dollar = false;
  bool owns_all_robots = false;
  int rare_item_process = 0;
  int teach_process = 1;
  int finished_teach = 0;

  // Controller.
  bool on_dig = false;
  int oil = 20;
  int weight = 10;
  std::vector<int32_t> judged_new;
  std::vector<int> depths;
  int game_overs = 0;
  // This and the other node pointers are borrowed: the host never deletes them, so the test must
  // keep the nodes alive while they are set.
  engine::Node* controller = nullptr;
  float screen_size = 9.6f;

  // Screen.
  std::vector<int> depth_process;
  int rare_shows = 0;
  int revive_offers = 0;
  int box_panels = 0;
  int calc_golds = 0;
  std::vector<int32_t> calc_normal, calc_rare;
  std::vector<engine::Vec3> dollars;
  std::string oil_text, weight_text;
  std::map<GameDisplay::Part, engine::Node*> panel_nodes;
  engine::Vec3 dir_btn_orginal_pos;
  bool teach_clickable = false;
  engine::Node* ui_root = nullptr;

  // Sound.
  std::vector<std::string> played;
  int vibrations = 0;

  int Count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : played) n += s == sound;
    return n;
  }

  const std::vector<int32_t>* ItemCreateList(int index) override {
    if (index < 0 || index >= static_cast<int>(item_lists.size())) return nullptr;
    // Points into item_lists, so the test must not resize that vector while a caller still holds
    // the result.
    return &item_lists[index];
  }
  int ProbabilityRowCount() override { return static_cast<int>(probability.size()); }
  int RareProbabilityAt(int position) override {
    if (position < 0 || position >= static_cast<int>(probability.size())) return 0;
    return probability[position].rare;
  }
  int GarbageProbability(int index) override {
    // Checked before the table size, so index 100 gives 20 even with an empty table, while index
    // 99 then gives 0.
    if (index >= 100) return 20;
    if (index < 0 || index >= static_cast<int>(probability.size())) return 0;
    return probability[index].garbage;
  }
  // An id without an entry gives nullopt, which callers can tell apart from a price of 0.
  std::optional<int32_t> NormalPrice(int32_t id) override { return Find(normal_prices, id); }
  std::optional<int32_t> RarePrice(int32_t id) override { return Find(rare_prices, id - 9000); }
  std::optional<int32_t> ItemValue(int32_t id) override { return Find(values, id); }
  // The number in the key picks the folder: 1 and 2 are prefabs, 101 to 999 garbage, 1001 to 10000
  // normal items. The gaps, 3 to 100 and 1000, give null. A key that does not start with a number
  // makes stoi throw.
  std::shared_ptr<const engine::Template> NormalItemTemplate(const std::string& key) override {
    const int id = std::stoi(key);
    if (id == 1 || id == 2) return engine::Resources::LoadTemplate("Prefabs/" + key);
    if (id >= 101 && id <= 999) return engine::Resources::LoadTemplate("Garbage/" + key);
    // Looks for the file first, so an id in this range without a template gives null and no load
    // is attempted.
    if (id > 1000 && id <= 10000 && engine::Resources::FindFile("normal_item/" + key + ".json"))
      return engine::Resources::LoadTemplate("normal_item/" + key);
    return nullptr;
  }
  std::shared_ptr<const engine::Template> RareItemTemplate(const std::string& key) override {
    // Takes over where the normal items stop: 10000 is refused here, and 10001 is the first id
    // that can load.
    if (std::stoi(key) <= 10000 || !engine::Resources::FindFile("rare_item/" + key + ".json")) return nullptr;
    return engine::Resources::LoadTemplate("rare_item/" + key);
  }
  std::shared_ptr<engine::Sprite> ItemIcon(int32_t id) override { return engine::Sprites::Get("art/items/" + std::to_string(id)); }

  int LineLengthLevel() override { return line_level; }
  int SelectedRole() override { return role; }
  bool IsDollar() override { return is_dollar; }
  bool OwnsAllSkillRobots() override { return owns_all_robots; }
  int RareItemProcess() override { return rare_item_process; }
  // Writes the field that RareItemProcess reads, so code under test sees its own update.
  void SetRareItemCount(int count) override { rare_item_process = count; }
  int TeachProcess() override { return teach_process; }
  // Only counts. teach_process stays where the test put it, so a test of several steps has to
  // advance it itself.
  void FinishATeach() override { ++finished_teach; }

  bool IsOnDig() override { return on_dig; }
  int GetOil() override { return oil; }
  int GetWeight() override { return weight; }
  void JudgeIsNew(int32_t id) override { judged_new.push_back(id); }
  // Records depth as ten per row, so row 7 is stored as 70, while SetDepthProcess below keeps the
  // plain 7.
  void SetDepth(int row) override { depths.push_back(row * 10); }
  void GameOver() override {
    ++game_overs;
    // IsOnDig answers false from here on, so code that polls it sees the dig end; the counter
    // shows whether the call came more than once.
    on_dig = false;
  }
  engine::Node* ControllerNode() override { return controller; }
  float ScreenSize() override { return screen_size; }

  void SetDepthProcess(int row) override { depth_process.push_back(row); }
  void ShowRareProcess() override { ++rare_shows; }
  void ShowRevive() override { ++revive_offers; }
  void ShowBoxPanel() override { ++box_panels; }
  void CalcGold(const std::vector<int32_t>& normal, const std::vector<int32_t>& rare) override {
    ++calc_golds;
    // Keeps the lists of the latest call only; calc_golds tells whether there were earlier ones.
    calc_normal = normal;
    calc_rare = rare;
  }
  void ShowDollar(engine::Vec3 at) override { dollars.push_back(at); }
  void SetGameProcessTexts(const std::string& o, const std::string& w) override {
    oil_text = o;
    weight_text = w;
  }
  engine::Node* PanelNode(GameDisplay::Part part) override {
    auto it = panel_nodes.find(part);
    // A part the test did not register gives null, as if the panel lacked it.
    return it == panel_nodes.end() ? nullptr : it->second;
  }
  engine::Vec3 DirButtonOriginalPos() override { return dir_btn_orginal_pos; }
  void SetTeachClickable(bool on) override { teach_clickable = on; }
  engine::Node* UIRoot() override { return ui_root; }

  void PlayAudio(const std::string& name) override { played.push_back(name); }
  void OnVibrate(int) override { ++vibrations; }

 private:
  // Uses find and not operator[], so asking for a missing id does not add it to the test's table.
  static std::optional<int32_t> Find(const std::map<int32_t, int32_t>& m, int32_t id) {
    auto it = m.find(id);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace support
