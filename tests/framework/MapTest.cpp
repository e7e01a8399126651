/*
 * Fixes the observable behaviour of Map, a hash map that enumerates its entries in slot order: new
 * entries go to the end unless a removed slot is free for reuse. The tests pin bucket counts,
 * growth steps and exception messages exactly, so a change to any of these is a visible one. A
 * generation counter links changes to enumerators, which stop with "out of sync" once the map has
 * changed under them. The cursor built into the map (Begin, Next, Key, Value) is a separate
 * mechanism without that check. Serialised state is restored in two steps, by a constructor and
 * then OnDeserialization.
 */
#include "framework/Map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Pebblekit::Map;
using Pebblekit::MapSerializationInfo;

namespace {

// Collects keys through the range-for form, so checks of order also exercise begin, end and the
// enumerator behind them.
template <typename K, typename V>
std::vector<K> KeysInOrder(const Map<K, V>& map) {
  std::vector<K> out;
  for (auto [k, v] : map) out.push_back(k);
  return out;
}

// Returns the message of the expected exception. The two fallback texts turn a wrong type or a
// missing throw into an ordinary string mismatch instead of an aborted test. Types derived from Ex
// are accepted too.
template <typename Ex, typename F>
std::string ThrownMessage(F&& f) {
  try {
    f();
  } catch (const Ex& e) {
    return e.what();
  } catch (...) {
    return "wrong exception type";
  }
  return "nothing thrown";
}

using StrMap = Map<std::string, int>;

}  // namespace

// The numbers fit a fill limit of 0.9, cut to a whole number: 12 buckets give 10.8, so 10 entries,
// and 37 give 33.3, so 33. The tenth entry still fits and the eleventh makes the map grow.
TEST(MapTest, DefaultMapHoldsTenEntriesInTwelveBucketsAndGrowsTo37) {
  Map<int, int> map;
  EXPECT_EQ(map.HashSize(), 12);
  EXPECT_EQ(map.Threshold(), 10);
  for (int i = 0; i < 10; ++i) map.Add(i, i);
  EXPECT_EQ(map.HashSize(), 12);
  map.Add(10, 10);
  EXPECT_EQ(map.HashSize(), 37);
  EXPECT_EQ(map.Threshold(), 33);
}

TEST(MapTest, MovedFromMapIsAnEmptyWorkingMap) {
  // Moved by construction and by assignment, from small and grown maps.
  for (const int entries : {0, 3, 50}) {
    for (const bool by_assignment : {false, true}) {
      SCOPED_TRACE(std::to_string(entries) + (by_assignment ? " assigned" : " constructed"));
      StrMap from;
      for (int i = 0; i < entries; ++i) from.Add("k" + std::to_string(i), i);
      StrMap to;
      // Gives the target an entry of its own; the count below would be one too high if the move
      // kept it.
      to.Add("old", -1);
      if (by_assignment) to = std::move(from);
      else to = StrMap(std::move(from));
      EXPECT_EQ(to.Count(), entries);
      // With no entries the key would be "k-1", and the indexer throws for an absent key.
      if (entries) {
        EXPECT_EQ(to["k" + std::to_string(entries - 1)], entries - 1);
      }
      // The moved-from map: nothing found, no divide by zero, inserts and growth work.
      EXPECT_EQ(from.Count(), 0);
      EXPECT_GT(from.HashSize(), 0);
      EXPECT_FALSE(from.ContainsKey("k0"));
      EXPECT_EQ(from.TryGet("k1"), nullptr);
      EXPECT_TRUE(KeysInOrder(from).empty());
      for (int i = 0; i < 40; ++i) from.Add("n" + std::to_string(i), i);
      EXPECT_EQ(from.Count(), 40);
      EXPECT_EQ(from["n39"], 39);
      EXPECT_TRUE(from.Remove("n0"));
      from.Set("n1", 7);
      EXPECT_EQ(from["n1"], 7);
    }
  }
}

TEST(MapTest, GrowthRunsThroughThePrimeTable) {
  Map<int, int> map;
  // Records the bucket count whenever an insert changes it, beginning with the size of an empty
  // map.
  std::vector<int> sizes{map.HashSize()};
  for (int i = 0; i < 1100; ++i) {
    map.Add(i * 7919, i);
    if (map.HashSize() != sizes.back()) sizes.push_back(map.HashSize());
  }
  // With a fill limit of 0.9, 557 buckets hold 501 entries and 1237 hold 1113, so 1100 inserts
  // reach the last size and stay there.
  EXPECT_EQ(sizes, (std::vector<int>{12, 37, 109, 251, 557, 1237}));
  for (int i = 0; i < 1100; ++i) ASSERT_EQ(map[i * 7919], i);
  // Growth keeps the order.
  EXPECT_EQ(KeysInOrder(map).front(), 0);
  EXPECT_EQ(KeysInOrder(map).back(), 1099 * 7919);
}

TEST(MapTest, CapacityGivesBucketCount) {
  struct Case {
    int capacity, buckets, threshold, grown;
  };
  // The bucket counts fit capacity / 0.9 cut to a whole number, plus one: 9 gives 10 + 1 = 11, and
  // 100 gives 111 + 1 = 112. The threshold is never below 1, even for capacity 0, where 0.9 would
  // be cut to 0.
  for (const Case& c : {Case{0, 1, 1, 11}, Case{1, 2, 1, 11}, Case{9, 11, 9, 37}, Case{100, 112, 100, 251}}) {
    Map<int, int> map(c.capacity);
    EXPECT_EQ(map.HashSize(), c.buckets) << c.capacity;
    EXPECT_EQ(map.Threshold(), c.threshold) << c.capacity;
    // The <= adds one entry more than the threshold, just enough for a single growth step.
    for (int i = 0; i <= c.threshold; ++i) map.Add(i, i);
    EXPECT_EQ(map.HashSize(), c.grown) << c.capacity;
  }
  EXPECT_EQ(ThrownMessage<std::out_of_range>([] { Map<int, int> m(-1); }),
            "Specified argument was out of the range of valid values. (Parameter 'capacity')");
}

TEST(MapTest, PrimeTableLookup) {
  using Pebblekit::HashPrimeNumbers;
  // Gives the smallest listed prime that is not below the argument: 11 stays 11, and 12 moves up
  // to 19.
  EXPECT_EQ(HashPrimeNumbers::ToPrime(3), 11);
  EXPECT_EQ(HashPrimeNumbers::ToPrime(11), 11);
  EXPECT_EQ(HashPrimeNumbers::ToPrime(12), 19);
  EXPECT_EQ(HashPrimeNumbers::ToPrime(13845163), 13845163);
  // Past 13845163 no exact result is pinned, just that it is prime and large enough.
  const int beyond = HashPrimeNumbers::ToPrime(13845164);
  EXPECT_GE(beyond, 13845164);
  EXPECT_TRUE(HashPrimeNumbers::TestPrime(beyond));
}

// Removing "b" frees slot 1, and "d" moves into it. Order is therefore insertion order only as
// long as nothing has been removed.
TEST(MapTest, RemovedSlotIsReusedFirst) {
  StrMap map;
  map.Add("a", 1);
  map.Add("b", 2);
  map.Add("c", 3);
  map.Remove("b");
  map.Add("d", 4);
  EXPECT_EQ(KeysInOrder(map), (std::vector<std::string>{"a", "d", "c"}));
}

TEST(MapTest, MostRecentlyFreedSlotIsReusedFirst) {
  StrMap map;
  map.Add("a", 1);
  map.Add("b", 2);
  map.Add("c", 3);
  // Slot 0 is freed first and slot 2 second, and free slots are taken last in, first out: "d" gets
  // slot 2 and "e" gets slot 0, giving e, b, d.
  map.Remove("a");
  map.Remove("c");
  map.Add("d", 4);
  map.Add("e", 5);
  EXPECT_EQ(KeysInOrder(map), (std::vector<std::string>{"e", "b", "d"}));
  // Every enumeration form agrees.
  EXPECT_EQ(map.Keys().ToVector(), (std::vector<std::string>{"e", "b", "d"}));
  EXPECT_EQ(map.Values().ToVector(), (std::vector<int>{5, 2, 4}));
  std::vector<std::string> cursor;
  map.Begin();
  while (map.Next()) cursor.push_back(map.Key());
  EXPECT_EQ(cursor, (std::vector<std::string>{"e", "b", "d"}));
  std::vector<std::pair<std::string, int>> copied(3);
  map.CopyTo(&copied, 0);
  EXPECT_EQ(copied[0].first, "e");
  EXPECT_EQ(copied[2].second, 4);
}

// Setting an existing key replaces the value in its slot, so 2 keeps its place; a new key is added
// at the end, as Add would do.
TEST(MapTest, IndexerSetKeepsPlaceAndReplaces) {
  Map<int, int> map;
  for (int i = 0; i < 5; ++i) map.Add(i, i * 10);
  map.Set(2, 99);
  map.Set(7, 70);
  EXPECT_EQ(map[2], 99);
  EXPECT_EQ(map.Count(), 6);
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{0, 1, 2, 3, 4, 7}));
}

TEST(MapTest, CollidingKeysStayReachableAfterReplaceAndRemove) {
  // 1, 13 and 25 share a bucket of a 12-bucket map.
  Map<int, int> map;
  for (int k : {1, 13, 25}) map.Add(k, k);
  map.Set(1, 100);  // last in its chain, moved to the front
  EXPECT_EQ(map[1], 100);
  EXPECT_EQ(map[13], 13);
  EXPECT_EQ(map[25], 25);
  // The chain now runs 1, 25, 13, so this removes its tail. The entries before it must stay
  // linked, and a second removal must report false.
  EXPECT_TRUE(map.Remove(13));
  EXPECT_FALSE(map.Remove(13));
  EXPECT_FALSE(map.ContainsKey(13));
  EXPECT_EQ(map[1], 100);
  EXPECT_EQ(map[25], 25);
  // Moving an entry within its bucket chain does not move its slot, so enumeration still starts
  // with 1.
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{1, 25}));
}

TEST(MapTest, DuplicateAddAndMissingKeyFail) {
  Map<int, std::string> map;
  map.Add(1, "one");
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.Add(1, "again"); }),
            "An element with the same key already exists in the mapContainer.");
  EXPECT_EQ(map[1], "one");
  // Reading an absent key throws and, unlike std::map, does not insert it.
  EXPECT_THROW(map[2], std::out_of_range);
  std::string out = "x";
  // On a miss the output is overwritten with a default value, so the old "x" does not survive.
  EXPECT_FALSE(map.TryGetValue(2, out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(map.TryGetValue(1, out));
  EXPECT_EQ(out, "one");
  EXPECT_TRUE(map.ContainsValue("one"));
  EXPECT_FALSE(map.ContainsValue("two"));
}

TEST(MapTest, ClearStartsAFreshOrderWithSameBuckets) {
  Map<int, int> map;
  for (int i = 0; i < 20; ++i) map.Add(i, i);
  const int buckets = map.HashSize();
  // Clear counts as one change whatever the number of entries, so the generation goes up by 1 and
  // not by 20.
  const int gen = map.Generation();
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.HashSize(), buckets);
  EXPECT_EQ(map.Generation(), gen + 1);
  // Slots are handed out from the start again, so the order after Clear is that of the new
  // inserts, not of freed slots.
  map.Add(5, 5);
  map.Add(3, 3);
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{5, 3}));
}

TEST(MapTest, GenerationCountsEveryChange) {
  Map<int, int> map;
  EXPECT_EQ(map.Generation(), 0);
  map.Add(1, 1);
  map.Set(1, 2);
  map.Set(2, 2);
  map.Remove(1);
  map.Remove(9);  // no change
  // Four changes: the Add, the Set that replaces, the Set that inserts and the Remove that found
  // its key.
  EXPECT_EQ(map.Generation(), 4);
}

TEST(MapTest, EnumeratorFailsOutOfSyncAfterAChange) {
  Map<int, int> map;
  for (int i = 0; i < 3; ++i) map.Add(i, i);
  auto e = map.GetEnumerator();
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { e.Current(); }), "Current is not valid");
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current().first, 0);
  EXPECT_EQ(std::any_cast<int>(e.Entry().first), 0);
  EXPECT_EQ((std::any_cast<std::pair<int, int>>(e.ObjectCurrent()).second), 0);
  // The enumerator stands on key 0, which is still there. Current fails all the same, as any
  // change to the map since the enumerator was made invalidates it, not just one to its own entry.
  map.Remove(2);
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { e.MoveNext(); }), "out of sync");
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { e.Current(); }), "out of sync");

  auto f = map.GetEnumerator();
  while (f.MoveNext()) {
  }
  // Current is invalid before the first MoveNext and again after the last. Reset makes the
  // enumerator usable once more, while Dispose ends it.
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { f.Current(); }), "Current is not valid");
  f.Reset();
  EXPECT_TRUE(f.MoveNext());
  f.Dispose();
  EXPECT_THROW(f.MoveNext(), std::logic_error);

  EXPECT_EQ(ThrownMessage<std::logic_error>([&] {
              // Key 0 is removed in the first pass and the throw comes when the loop steps on.
              // Entries to be removed have to be collected first and removed after the loop.
              for (auto [k, v] : map) map.Remove(k);
            }),
            "out of sync");
}

TEST(MapTest, ViewsAreLiveAndReadOnly) {
  Map<int, std::string> map;
  // Both views are taken while the map is empty and still see the later Add. They refer to the map
  // instead of copying it, so they must not outlive it.
  auto keys = map.Keys();
  auto values = map.Values();
  map.Add(4, "four");
  EXPECT_EQ(keys.Count(), 1);
  EXPECT_TRUE(keys.Contains(4));
  EXPECT_TRUE(values.Contains("four"));
  EXPECT_FALSE(values.Contains("five"));
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { keys.Add(1); }), "this is a read-only collection");
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { keys.Remove(4); }), "this is a read-only collection");
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { values.Clear(); }), "this is a read-only collection");
  // An enumerator from a view follows the same generation check as one from the map.
  auto e = keys.GetEnumerator();
  map.Add(5, "five");
  EXPECT_EQ(ThrownMessage<std::logic_error>([&] { e.MoveNext(); }), "out of sync");
}

TEST(MapTest, CopyToChecksItsArguments) {
  Map<int, int> map;
  map.Add(1, 1);
  map.Add(2, 2);
  std::vector<std::pair<int, int>> three(3);
  struct Case {
    std::vector<std::pair<int, int>>* array;
    int index;
    std::string message;
  };
  // The checks tell apart a null array, a negative index, an index past the end and too little
  // room. Index 2 in an array of three is valid but leaves one place for two entries.
  for (const Case& c : {Case{nullptr, 0, "Value cannot be null. (Parameter 'array')"},
                        Case{&three, -1, "Specified argument was out of the range of valid values. (Parameter 'index')"},
                        Case{&three, 4, "index larger than largest valid index of array"},
                        Case{&three, 2, "Destination array cannot hold the requested elements!"}}) {
    // The cases throw different types, so the common base class is caught and the message alone
    // decides.
    EXPECT_EQ(ThrownMessage<std::exception>([&] { map.CopyTo(c.array, c.index); }), c.message) << c.index;
  }
  map.CopyTo(&three, 1);
  EXPECT_EQ(three[1], std::make_pair(1, 1));
  EXPECT_EQ(three[2], std::make_pair(2, 2));
  // A view makes the same check for room: one place for two keys.
  std::vector<int> keys(1);
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.Keys().CopyTo(&keys, 0); }),
            "Destination array cannot hold the requested elements!");
}

TEST(MapTest, BuiltInCursorErrors) {
  Map<int, int> map;
  map.Add(1, 10);
  map.Add(2, 20);
  EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { map.Key(); }), "Key must access in iterator");
  EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { map.Value(); }), "Value must access in iterator");
  // Begin puts the cursor in front of the first entry, so Key fails until Next is called. The
  // exception is out_of_range here, but runtime_error when no iteration is under way.
  map.Begin();
  EXPECT_EQ(ThrownMessage<std::out_of_range>([&] { map.Key(); }), "iterator invalid");
  ASSERT_TRUE(map.Next());
  EXPECT_EQ(map.Key(), 1);
  EXPECT_EQ(map.Value(), 10);
  map.Remove(1);  // the cursor is not tied to changes
  // The cursor still points at the freed slot, whose key has been reset to 0, so the result looks
  // like a real key. Next then goes on to the following entry.
  EXPECT_EQ(map.Key(), 0);
  ASSERT_TRUE(map.Next());
  EXPECT_EQ(map.Value(), 20);
  EXPECT_FALSE(map.Next());
  // Running off the end closes the iteration, so Key fails as it did before Begin, and another
  // Next just returns false.
  EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { map.Key(); }), "Key must access in iterator");
  EXPECT_FALSE(map.Next());
}

TEST(MapTest, ConstructionFromListsAndOtherMaps) {
  Map<int, std::string> zipped(std::vector<int>{3, 1, 2}, std::vector<std::string>{"c", "a", "b"});
  EXPECT_EQ(KeysInOrder(zipped), (std::vector<int>{3, 1, 2}));
  // The list length serves as the capacity: 3 / 0.9 is cut to 3, plus one makes 4 buckets.
  EXPECT_EQ(zipped.HashSize(), 4);
  EXPECT_EQ(ThrownMessage<std::runtime_error>([] {
              Map<int, int> m(std::vector<int>{1, 2}, std::vector<int>{1});
            }),
            "Key of the number not equal to value of the number");
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([] {
              Map<int, int> m(std::vector<int>{1, 1}, std::vector<int>{1, 2});
            }),
            "An element with the same key already exists in the mapContainer.");

  zipped.Remove(3);
  zipped.Set(9, "i");  // takes slot 0
  // The copy is filled in enumeration order, so it begins with 9, the key that reused slot 0. A
  // std::map source delivers its keys sorted.
  Map<int, std::string> copy(&zipped);
  EXPECT_EQ(KeysInOrder(copy), (std::vector<int>{9, 1, 2}));
  std::map<int, int> ordered{{5, 1}, {4, 2}};
  Map<int, int> fromStd(&ordered);
  EXPECT_EQ(KeysInOrder(fromStd), (std::vector<int>{4, 5}));
  // The null pointer needs a type, or the compiler could not tell which pointer constructor is
  // meant.
  const Map<int, int>* missing = nullptr;
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { Map<int, int> m(missing); }),
            "Value cannot be null. (Parameter 'mapContainer')");
}

TEST(MapTest, UntypedAccessChecksTypes) {
  Map<int, std::string> map;
  map.ObjectAdd(std::any(1), std::any(std::string("one")));
  EXPECT_EQ(std::any_cast<std::string>(map.ObjectGet(std::any(1))), "one");
  // An absent key gives an empty std::any here, where the typed indexer would throw.
  EXPECT_FALSE(map.ObjectGet(std::any(2)).has_value());
  EXPECT_TRUE(map.ObjectContains(std::any(1)));
  // The contained type must match exactly; a double is not converted to an int key. An empty any
  // is refused as a value for std::string, and as a key it is reported as null.
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.ObjectAdd(std::any(2.5), std::any(std::string())); }),
            "not of type: int");
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.ObjectSet(std::any(2), std::any(7)); }),
            "not of type: std::string");
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.ObjectSet(std::any(2), std::any()); }),
            "not of type: std::string");
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.ObjectGet(std::any()); }),
            "Value cannot be null. (Parameter 'key')");
  map.ObjectRemove(std::any(1));
  EXPECT_EQ(map.Count(), 0);

  // Reference-typed values accept null; reference-typed keys refuse it.
  Map<const char*, std::shared_ptr<int>> refs;
  // An empty any is stored as a null shared_ptr, since that value type can be null.
  refs.ObjectSet(std::any(static_cast<const char*>("k")), std::any());
  EXPECT_EQ(refs.Count(), 1);
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { refs.Add(nullptr, nullptr); }),
            "Value cannot be null. (Parameter 'key')");
  EXPECT_THROW(refs.ContainsKey(nullptr), std::invalid_argument);
}

TEST(MapTest, SerialisedFormRoundTrips) {
  StrMap map;
  map.Add("x", 1);
  map.Add("y", 2);
  map.Add("z", 3);
  map.Remove("x");
  map.Add("w", 4);  // slot 0
  EXPECT_EQ(ThrownMessage<std::invalid_argument>([&] { map.GetObjectData(nullptr); }),
            "Value cannot be null. (Parameter 'info')");
  MapSerializationInfo info;
  map.GetObjectData(&info);
  EXPECT_EQ(info.GetValue<int32_t>("Version"), map.Generation());
  EXPECT_EQ(info.GetValue<int32_t>("HashSize"), 12);
  EXPECT_EQ((info.GetValue<std::vector<std::pair<std::string, int>>>("KeyValuePairs").front().first), "w");
  info.AddValue("Extra", std::string("ignored"));

  // The constructor just keeps the saved state, so the map stays empty until OnDeserialization
  // rebuilds it.
  StrMap restored(info);
  EXPECT_EQ(restored.Count(), 0);
  restored.OnDeserialization();
  EXPECT_EQ(KeysInOrder(restored), (std::vector<std::string>{"w", "y", "z"}));
  // The generation is the saved version plus one, regardless of how many entries were put back.
  EXPECT_EQ(restored.Generation(), map.Generation() + 1);
  EXPECT_EQ(restored.HashSize(), 12);
  restored.OnDeserialization();  // state already dropped: nothing happens
  EXPECT_EQ(restored.Count(), 3);

  // A state without KeyValuePairs restores to an empty map, and a saved HashSize of 3 is raised to
  // 10. Version 7 becomes generation 8.
  MapSerializationInfo small;
  small.AddValue("Version", int32_t{7});
  small.AddValue("HashSize", int32_t{3});
  StrMap fromSmall(small);
  fromSmall.OnDeserialization();
  EXPECT_EQ(fromSmall.HashSize(), 10);
  EXPECT_EQ(fromSmall.Generation(), 8);
  EXPECT_EQ(fromSmall.Count(), 0);

  Map<int, int> plain;
  plain.OnDeserialization();  // no saved state
  EXPECT_EQ(plain.HashSize(), 12);
}

TEST(MapTest, MetaMembers) {
  Map<int, int> map;
  EXPECT_FALSE(map.IsSynchronized());
  EXPECT_EQ(map.SyncRoot(), &map);
  EXPECT_FALSE(map.IsReadOnly());
}
