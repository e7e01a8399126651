// Random operation sequences on Map checked against a plain model of its slot order:
// entries in slot order, and a stack of freed slots that the next insertion takes first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/Map.h"

namespace {

using Key = int16_t;
using FuzzMap = Pebblekit::Map<Key, int32_t>;

// Decodes the fuzzer's bytes into operations, applies each to both the real Map and this simple
// model, and aborts at the first difference. The model keeps entries in numbered slots, where an
// empty optional marks a removed one, and a stack of the freed slot numbers. Its own rules predict
// the outcome of an operation, and Compare then checks the whole contents, so a call that should
// change nothing is checked as well.
struct Model {
  std::vector<std::optional<std::pair<Key, int32_t>>> slots;
  std::vector<size_t> freed;

  std::optional<size_t> Find(Key k) const {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] && slots[i]->first == k) return i;
    }
    return std::nullopt;
  }
  // The caller must know that k is absent, as no duplicate check is made here. The last slot freed
  // is reused first: after removing slots 1 and then 3, the next two insertions land in 3 and then
  // 1.
  void Insert(Key k, int32_t v) {
    if (!freed.empty()) {
      slots[freed.back()] = std::make_pair(k, v);
      freed.pop_back();
    } else {
      slots.emplace_back(std::make_pair(k, v));
    }
  }
  std::vector<std::pair<Key, int32_t>> Entries() const {
    std::vector<std::pair<Key, int32_t>> out;
    for (const auto& s : slots) {
      if (s) out.push_back(*s);
    }
    return out;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void Compare(const FuzzMap& map, const Model& model) {
  const auto expected = model.Entries();
  Check(map.Count() == static_cast<int32_t>(expected.size()));
  std::vector<std::pair<Key, int32_t>> actual;
  for (const auto& [k, v] : map) actual.emplace_back(k, v);
  Check(actual == expected);
  // A map with more than one entry must not exceed its threshold; a single entry is allowed
  // whatever the threshold.
  Check(map.Count() <= map.Threshold() || map.Count() <= 1);
  std::vector<Key> keys = map.Keys().ToVector();
  Check(keys.size() == expected.size());
  for (size_t i = 0; i < keys.size(); ++i) Check(keys[i] == expected[i].first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks a starting capacity from 0 to 15, so growth from very small maps is
  // covered.
  FuzzMap map(static_cast<int32_t>(size > 0 ? data[0] % 16 : 0));
  Model model;
  size_t i = 1;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  // Each operation takes three bytes, one for the kind and two for the key; one or two left over
  // are ignored.
  while (i + 3 <= size) {
    const uint8_t op = next() % 9;
    // Keys run from -48 to 48, negatives included: two bytes of 1 give 257, 257 % 97 = 63, and the
    // key is 15.
    const Key k = static_cast<Key>((next() << 8 | next()) % 97 - 48);  // small key space: collisions
    // The read position after the operation's bytes (4, 7, 10 and so on) differs at every step, so
    // a stale value shows up.
    const int32_t v = static_cast<int32_t>(i);
    const auto slot = model.Find(k);
    switch (op) {
      case 0:
      case 1: {  // Add
        bool threw = false;
        try {
          map.Add(k, v);
        } catch (const std::invalid_argument&) {
          threw = true;
        }
        // Add must throw exactly when the key is already there, and Compare below then confirms
        // that the old value stayed.
        Check(threw == slot.has_value());
        if (!slot) model.Insert(k, v);
        break;
      }
      case 2: {  // indexer set
        map.Set(k, v);
        if (slot) {
          // Overwriting keeps the entry in its slot, so the iteration order does not change.
          model.slots[*slot]->second = v;
        } else {
          model.Insert(k, v);
        }
        break;
      }
      case 3:
      case 4: {  // Remove
        Check(map.Remove(k) == slot.has_value());
        if (slot) {
          model.slots[*slot].reset();
          model.freed.push_back(*slot);
        }
        break;
      }
      case 5: {  // lookups
        int32_t out = -1;
        Check(map.TryGetValue(k, out) == slot.has_value());
        // out starts at -1, so a miss passes only if the map has set it to 0.
        Check(slot ? out == model.slots[*slot]->second : out == 0);
        Check(map.ContainsKey(k) == slot.has_value());
        if (!slot) {
          bool threw = false;
          try {
            (void)map[k];
          } catch (const std::out_of_range&) {
            threw = true;
          }
          Check(threw);
        }
        break;
      }
      case 6:  // Clear, rarely
        // 13 of the 97 possible keys are multiples of 7, which lets maps grow between clears.
        if (k % 7 == 0) {
          map.Clear();
          model.slots.clear();
          // The freed slots are forgotten too, so insertion starts again at slot 0.
          model.freed.clear();
        }
        break;
      case 7: {  // serialised round trip keeps the order (slots compacted)
        Pebblekit::MapSerializationInfo info;
        map.GetObjectData(&info);
        FuzzMap copy(info);
        // The copy is read only after this call, which completes the deserialisation.
        copy.OnDeserialization();
        std::vector<std::pair<Key, int32_t>> pairs;
        for (const auto& [ck, cv] : copy) pairs.emplace_back(ck, cv);
        Check(pairs == model.Entries());
        // The restored map must stand exactly one generation above its source.
        Check(copy.Generation() == map.Generation() + 1);
        break;
      }
      default: {  // built-in cursor visits the same order
        std::vector<Key> seen;
        map.Begin();
        while (map.Next()) seen.push_back(map.Key());
        const auto expected = model.Entries();
        Check(seen.size() == expected.size());
        for (size_t n = 0; n < seen.size(); ++n) Check(seen[n] == expected[n].first);
        break;
      }
    }
    Compare(map, model);
  }
  return 0;
}
