/*
 * Fills the album's two pages of cards, normal and golden, and keeps them in step with the
 * player's picture states. InitNormal takes fish_count and line_count from the item table and
 * InitGolden reuses them, so the normal page has to be set up first. BuildPage turns each row
 * template into a Collect of cached pointers, and the later updates find a card there by index / 2
 * for the row and by parity for the side. A state of 0 shows as unknown, 1 as found with the new
 * mark, and higher values as found without it.
 */
#include <algorithm>
#include <any>
#include <string>

#include "data/ExtraWords.h"
#include "data/ItemIds.h"
#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/CollectionPanel.h"
#include "screens/ItemCues.h"

using PD = PlayerDataManager;

namespace {

constexpr int32_t kFirstNormal = ItemIds::kFirstNormal;
constexpr int32_t kFirstRare = ItemIds::kFirstRare;
constexpr int32_t kRareOffset = ItemIds::kRareOffset;
constexpr int32_t kWordMetres = 56;
constexpr int32_t kWordGrams = 57;

// The album state of entry index of a list; 0 outside it.
uint8_t StateOf(const std::vector<uint8_t>& list, int32_t index) {
  // A state list shorter than the item table reads as "not found" for the missing entries instead
  // of being indexed past its end.
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0;
}

const Config_Resources* RowOf(int32_t base_id) { return LoadConfigData::_Config_ResourcesManager.GetData(base_id); }

// An id out of a message's data: the controller sends int32_t; other integer widths are taken too.
std::optional<int32_t> IdOf(const Pebblekit::PanelArgs& data) {
  if (data.empty()) return std::nullopt;
  // The pointer form of any_cast gives null on another type instead of throwing, so each width can
  // be tried in turn.
  if (const auto* v = std::any_cast<int32_t>(&data[0])) return *v;
  if (const auto* v = std::any_cast<int64_t>(&data[0])) return static_cast<int32_t>(*v);
  return std::nullopt;
}

}  // namespace

// Only the right id is checked against fish_count, so the caller must keep row below the line
// count. With 5 items, row 2 has offsets 4 and 5; 5 is not below 5, so the last row has a left
// card only.
std::pair<int32_t, std::optional<int32_t>> CollectionPanel::RowIds(int32_t row, int32_t fish_count) {
  const int32_t left = kFirstNormal + 2 * row;
  const int32_t right = left + 1;
  if (right - kFirstNormal < fish_count) return {left, right};
  return {left, std::nullopt};
}

void CollectionPanel::InitNormal() {
  fish_count = static_cast<int32_t>(LoadConfigData::_Config_ResourcesManager.GetList().size());
  line_count = LineCount(fish_count);
  normal_max_y = MaxY(fish_count);
  BuildPage(normal, false, normal_collect_list);
}

void CollectionPanel::InitGolden() { BuildPage(golden, true, rare_collect_list); }

void CollectionPanel::BuildPage(engine::Node* grid, bool rare, std::vector<Collect>& list) {
  std::vector<engine::Node*>& rows = rare ? golden_rows_ : normal_rows_;
  // A second initialisation builds the page afresh instead of stacking a copy on it.
  for (engine::Node* old : rows) engine::Node::Destroy(old);
  // Both lists are emptied before the early returns below, so that no Collect keeps pointers into
  // a destroyed row.
  rows.clear();
  list.clear();
  if (grid == nullptr) return;
  auto line = engine::Resources::LoadTemplate("Prefabs/line");
  if (line == nullptr) return;
  for (int32_t i = 0; i < line_count; ++i) {
    engine::Node* row = line->Instantiate(grid);
    // Stopping here leaves a list shorter than line_count, which is why the card lookups test its
    // size as well as fish_count.
    if (row == nullptr) break;
    row->SetName("line" + std::to_string(i));
    row->SetLocalPosition({0, RowY(i), 0});
    const auto [left_id, right_id] = RowIds(i, fish_count);
    Collect c;
    c.left = row->Find("Left");
    if (c.left) FillCard(c.left, left_id, rare, c.left_icon, c.left_name, c.left_new);
    engine::Node* right = row->Find("Right");
    if (right && right_id) {
      c.right = right;
      FillCard(right, *right_id, rare, c.right_icon, c.right_name, c.right_new);
    } else if (right) {
      right->SetActive(false);
    }
    // The entry is stored even if a side is missing, because a position in list must stay equal to
    // its row number.
    list.push_back(c);
    rows.push_back(row);
  }
}

// The id is the normal item's on both pages; rare only selects the golden icon, price, weight and
// state. The three references are filled before the table row is tested, so the caller has its
// pointers even when the card stays as the template drew it, without a click handler.
void CollectionPanel::FillCard(engine::Node* card, int32_t id, bool rare, engine::Image*& icon, engine::Text*& name,
                               engine::Node*& mark) {
  const Config_Resources* row = RowOf(id);
  icon = BindImage(card, "icon");
  name = BindText(card, "name/Text");
  mark = card->Find("new");
  if (row == nullptr) {
    engine::Log::Error("CollectionPanel: no item row {}", id);
    return;
  }
  if (icon) icon->sprite = PD::GetItemIcon(rare ? id + kRareOffset : id);
  BindText(card, "new/Text", std::to_string(rare ? row->rare_first_price : row->normal_first_price));
  BindText(card, "content",
           std::to_string(rare ? row->rare_weight : row->normal_depth) + " " +
               GameLanguage::GetWords(rare ? kWordGrams : kWordMetres));
  // Both state lists start at 0 for the first item, so one offset from the normal id serves either
  // page.
  const uint8_t s = StateOf(rare ? PD::rare_item_picture : PD::normal_item_picture, id - kFirstNormal);
  if (s != 0) {
    ShowFound(card, icon, name, id, rare);
  } else {
    if (name) name->text = "???";
    MarkCard(card, rare, false);
  }
  // Only state 1 shows the mark. GetCoin passes on 2 once the reward is taken, which keeps the
  // card found but unmarked.
  if (mark) mark->SetActive(s == 1);
  BindButton(card, nullptr, [this, id, rare] { ShowContentPanel(id, rare); });
}

// Shared by FillCard and ShowNewPicture, so a card found while the album exists ends up looking
// like one built as found. The new mark is left to the callers, since only they know whether it
// applies.
void CollectionPanel::ShowFound(engine::Node* card, engine::Image* icon, engine::Text* name, int32_t id, bool rare) {
  if (icon) {
    icon->grey = false;
    icon->color = engine::Color::White();
  }
  if (auto* frame = card->GetComponent<engine::Image>()) frame->sprite = rare ? frame_golden_ : frame_normal_;
  MarkCard(card, rare, true);
  const Config_Resources* row = RowOf(id);
  if (name && row) name->text = GameLanguage::GetWords(row->name);
}

// Clear of the price, the badge and the depth.
void CollectionPanel::MarkCard(engine::Node* card, bool rare, bool found) {
  ItemCues::GoldenMark(card, rare && found, kMarkAt, kMarkSide);
}

engine::Node* CollectionPanel::CardOf(int32_t id) const {
  const bool rare = id >= kFirstRare;
  const int32_t index = id - (rare ? kFirstRare : kFirstNormal);
  const std::vector<Collect>& list = rare ? rare_collect_list : normal_collect_list;
  // The sign test is needed: -1 / 2 truncates to 0 and would otherwise pick the first row. A valid
  // index of 5 gives row 2, right side.
  if (index < 0 || index >= fish_count || static_cast<size_t>(index / 2) >= list.size()) return nullptr;
  const Collect& c = list[static_cast<size_t>(index / 2)];
  return index % 2 == 0 ? c.left : c.right;
}

void CollectionPanel::ShowNewPicture(const Pebblekit::PanelArgs& data) {
  const std::optional<int32_t> id = IdOf(data);
  if (!id) return;
  const bool rare = ItemIds::IsRare(*id);
  // Golden ids are brought back to the normal range, because the cards and the item table are both
  // addressed by the normal id.
  const int32_t base = rare ? *id - kRareOffset : *id;
  const int32_t index = base - kFirstNormal;
  const std::vector<Collect>& list = rare ? rare_collect_list : normal_collect_list;
  if (index < 0 || index >= fish_count || static_cast<size_t>(index / 2) >= list.size()) {
    engine::Log::Error("CollectionPanel: no card for item {}", *id);
    return;
  }
  const Collect& c = list[static_cast<size_t>(index / 2)];
  const bool left = index % 2 == 0;
  engine::Node* card = left ? c.left : c.right;
  if (card == nullptr) return;
  ShowFound(card, left ? c.left_icon : c.right_icon, left ? c.left_name : c.right_name, base, rare);
  if (engine::Node* mark = left ? c.left_new : c.right_new) mark->SetActive(true);
  ShowProgress();
}

// Any state above 0 counts, marked as new or not. With states 1, 0, 2, 1 and 3 items, only the
// first three are read and the result is 2.
int32_t CollectionPanel::FoundCount(const std::vector<uint8_t>& states, int32_t items) {
  // A list may be longer than the table (a profile from a build with more items).
  const auto end = states.begin() + std::clamp<std::ptrdiff_t>(items, 0, std::ptrdiff_t(states.size()));
  return static_cast<int32_t>(std::count_if(states.begin(), end, [](uint8_t s) { return s > 0; }));
}

void CollectionPanel::ShowProgress() {
  if (progress == nullptr) return;
  // The count follows the page on screen, so a find on the other page leaves the text's numbers
  // unchanged.
  const std::vector<uint8_t>& states = golden_shown() ? PD::rare_item_picture : PD::normal_item_picture;
  progress->text =
      GameLanguage::Format(ALBUM_FOUND, {std::to_string(FoundCount(states, fish_count)), std::to_string(fish_count)});
}

// Expects the normal id even on the golden page; current_is_rare alone decides which state list
// and which card are updated.
void CollectionPanel::GetCoin(int32_t id) {
  // Entries still new from an earlier run are not counted in this run's total.
  if (PD::new_fish_count > 0) PD::new_fish_count -= 1;
  PlayAudio("gold");
  const int32_t index = id - kFirstNormal;
  if (current_is_rare)
    PD::RefreshGoldenPicture(index, 2);
  else
    PD::RefreshNormalPicture(index, 2);
  const std::vector<Collect>& list = current_is_rare ? rare_collect_list : normal_collect_list;
  if (index >= 0 && static_cast<size_t>(index / 2) < list.size()) {
    const Collect& c = list[static_cast<size_t>(index / 2)];
    // The side comes from the id here and not from the index, which agrees with RowIds only while
    // kFirstNormal is odd.
    engine::Node* mark = id % 2 == 1 ? c.left_new : c.right_new;
    if (mark) mark->SetActive(false);
  }
  OpenClick();
}
