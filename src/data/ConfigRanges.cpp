/*
 * Walks the loaded tables and throws on the first value that falls outside its limits. Check calls
 * NotEmpty where a table must have rows, and EachRow pairs each row with a RowCheck that carries
 * its position and id, so a failed comparison can name its place through Refuse. The ground table
 * is text, so CheckGroundItems splits it and looks up each id in the resource table. Nothing is
 * changed here, and the tables must already be loaded.
 */
#include "data/ConfigRanges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "data/ItemIds.h"
#include "data/LoadConfigData.h"
#include "engine/CharConv.h"

namespace {

// The manager type is a template argument only to supply FileName. Row counts from zero here and
// is printed one higher, so index 0 reads as "row 1".
template <typename Manager>
[[noreturn]] void Refuse(size_t row, int32_t id, const char* field, const std::string& why) {
  throw std::runtime_error(Manager::FileName() + ".xml row " + std::to_string(row + 1) + " (id " +
                           std::to_string(id) + "): " + field + " " + why);
}

// A conversion error gives "?" so that the refusal still gets its message.
std::string Shown(double v) {
  char buf[32];
  const auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "?";
}

// One row of a table, its fields checked against [lo, hi] and for being finite.
template <typename Manager>
struct RowCheck {
  size_t row;
  int32_t id;
  template <typename Value>
  void operator()(const char* field, Value v, double lo, double hi) const {
    // An int32_t converts to double exactly, so one comparison serves whole and fractional fields
    // alike.
    const double d = static_cast<double>(v);
    // This has to come before the limits: NaN compares false with both and would pass them.
    if (!std::isfinite(d)) Refuse<Manager>(row, id, field, "is not a finite number");
    if (d < lo) Refuse<Manager>(row, id, field, "is " + Shown(d) + ", below " + Shown(lo));
    if (d > hi) Refuse<Manager>(row, id, field, "is " + Shown(d) + ", above " + Shown(hi));
  }
};

template <typename Manager, typename F>
void EachRow(const Manager& m, F&& f) {
  const auto& rows = m.GetList();
  for (size_t r = 0; r < rows.size(); ++r) f(RowCheck<Manager>{r, rows[r]->id}, *rows[r]);
}

// EachRow calls nothing for an empty table, so its range checks would pass without this test.
template <typename Manager>
void NotEmpty(const Manager& m) {
  if (m.GetList().empty()) throw std::runtime_error(Manager::FileName() + ".xml: the table has no rows");
}

// The largest int32_t, 2^31 - 1. For an int32_t field only the lower limit can then fail.
constexpr double kAny = 2147483647.0;

// Rare forms are looked up through their normal item: 10001 is accepted when 10001 - 9000 = 1001
// has a row.
bool IsItem(int32_t id) {
  const auto& items = LoadConfigData::_Config_ResourcesManager;
  return items.JudgeHasData(id) || (ItemIds::IsRare(id) && items.JudgeHasData(ItemIds::NormalOf(id)));
}

void CheckGroundItems() {
  using M = decltype(LoadConfigData::_Config_GroundManager);
  const auto& rows = LoadConfigData::_Config_GroundManager.GetList();
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& text = rows[r]->items;
    size_t start = 0;
    // With <= an empty text or a trailing comma still yields an empty piece, which is refused:
    // "1001," gives "1001", then "" at start 5. After the last piece start is size + 1 and the
    // loop ends.
    while (start <= text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      const std::string piece = text.substr(start, comma - start);
      int32_t id = 0;
      const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
      // The end test refuses "12x", where parsing stops early; a leading blank or a number too
      // large for int32_t fails through ec.
      if (ec != std::errc() || end != piece.data() + piece.size())
        Refuse<M>(r, rows[r]->id, "items", "holds \"" + piece.substr(0, 20) + "\", not an item id");
      if (!IsItem(id)) Refuse<M>(r, rows[r]->id, "items", "holds " + std::to_string(id) + ", not in the item table");
      start = comma + 1;
    }
  }
}

}  // namespace

void ConfigRanges::Check() {
  using L = LoadConfigData;
  NotEmpty(L::_Config_LevelManager);
  EachRow(L::_Config_LevelManager, [](const auto& in, const Config_Level& x) {
    in("oil_capacity", x.oil_capacity, 1, kAny);
    in("loading_capacity", x.loading_capacity, 1, kAny);
    in("offline_income", x.offline_income, 0, kAny);
    in("cost", x.cost, 0, kAny);
  });
  EachRow(L::_Config_ProbabilityManager, [](const auto& in, const Config_Probability& x) {
    in("rare_probability", x.rare_probability, 0, 100);
    in("garbage_probability", x.garbage_probability, 0, 100);
    in("bottle_probability", x.bottle_probability, 0, 100);
  });
  NotEmpty(L::_Config_ResourcesManager);
  EachRow(L::_Config_ResourcesManager, [](const auto& in, const Config_Resources& x) {
    // Only the first element spells out std::pair; it fixes the element type for the braced ones
    // after it.
    for (const auto& [field, v] : {std::pair{"normal_depth", x.normal_depth}, {"normal_price", x.normal_price},
                                   {"normal_first_price", x.normal_first_price},
                                   {"normal_unlock_award", x.normal_unlock_award}, {"rare_weight", x.rare_weight},
                                   {"rare_price", x.rare_price}, {"rare_first_price", x.rare_first_price},
                                   {"rare_unlock_award", x.rare_unlock_award}})
      in(field, v, 0, kAny);
    in("award_multiple", x.award_multiple, 1, kAny);
  });
  EachRow(L::_Config_LotteryManager, [](const auto& in, const Config_Lottery& x) {
    in("first", x.first, 0, kAny);
    in("second", x.second, 0, kAny);
    in("third", x.third, 0, kAny);
  });
  EachRow(L::_Config_GameLotteryManager, [](const auto& in, const Config_GameLottery& x) {
    in("orginal", x.orginal, 0, kAny);
    in("non_orginal", x.non_orginal, 0, kAny);
  });
  EachRow(L::_Config_ValueTableManager, [](const auto& in, const Config_ValueTable& x) { in("weight", x.weight, 0, kAny); });
  // Comes after the resource table's own checks, since ground ids are looked up there.
  NotEmpty(L::_Config_GroundManager);
  CheckGroundItems();
}
