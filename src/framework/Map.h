/*
 * Implements a chained hash map on parallel arrays: a bucket in table leads to a slot, and the
 * slot number indexes the link, key and value arrays. Lookups, Set, Add and Remove all hash the
 * key, pick a bucket and follow Next from slot to slot. Removed slots go onto a free list threaded
 * through the same Next fields, and new entries take from it before touching fresh slots.
 * Enumeration scans slots in number order. Insertions, removals and replacements through Set raise
 * generation, which enumerators and iterators compare with their own stamp to detect a change.
 */
#pragma once

#include <cxxabi.h>

#include <any>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/MapEqualityComparer.h"
#include "framework/MapSerializationInfo.h"

namespace Pebblekit {

// Bucket counts a map grows through.
class HashPrimeNumbers {
 public:
  // The entries must stay in ascending order, because ToPrime returns the first one that is large
  // enough.
  static constexpr std::array<int32_t, 34> primeTbl = {
      11,     19,     37,     73,     109,     163,     251,     367,     557,     823,     1237,    1861,
      2777,   4177,   6247,   9371,   14057,   21089,   31627,   47431,   71143,   106721,  160073,  240101,
      360163, 540217, 810343, 1215497, 1823231, 2734867, 4102283, 6153409, 9230113, 13845163};

  // Trial division by odd numbers up to the square root: 49 fails at n = 7, while 53 passes since
  // 9 * 9 exceeds it. The 64-bit n keeps n * n from overflowing when x is near INT32_MAX.
  static bool TestPrime(int32_t x) {
    if ((x & 1) == 0) return x == 2;
    for (int64_t n = 3; n * n <= x; n += 2) {
      if (x % n == 0) return false;
    }
    return x > 1;
  }

  // The first table entry that is at least x; past the table, the next prime.
  static int32_t ToPrime(int32_t x) {
    for (int32_t p : primeTbl) {
      if (x <= p) return p;
    }
    // Setting the low bit starts the search at an odd number, and steps of two then skip the even
    // ones.
    for (int32_t i = x | 1; i < INT32_MAX; i += 2) {
      if (TestPrime(i)) return i;
    }
    return x;
  }
};

// A hash map whose enumeration follows slot order: insertion order, except that an insertion
// after removals takes the most recently freed slot. Errors are thrown as standard exceptions.
template <typename TKey, typename TValue, typename TComparer = MapEqualityComparer<TKey>>
class Map {
 public:
  // One slot's place in a chain. HashCode is the key's hash with HASH_FLAG set, or 0 when the slot
  // is free. Next is a slot number, or NO_SLOT at the end, and links either a bucket's chain or
  // the free list.
  struct Link {
    int32_t HashCode = 0;
    int32_t Next = 0;
  };

  using KeyValuePair = std::pair<TKey, TValue>;

  static constexpr int32_t INITIAL_SIZE = 10;
  static constexpr float DEFAULT_LOAD_FACTOR = 0.9f;
  static constexpr int32_t NO_SLOT = -1;
  // The sign bit alone. It is set in each stored hash, so even a key that hashes to 0 is stored as
  // a nonzero value and cannot be mistaken for a free slot.
  static constexpr int32_t HASH_FLAG = INT32_MIN;

  class Enumerator;
  class KeyCollection;
  class ValueCollection;
  template <bool Const>
  class Iterator;

  Map() { Init(INITIAL_SIZE, TComparer{}); }
  explicit Map(TComparer comparer) { Init(INITIAL_SIZE, std::move(comparer)); }
  explicit Map(int32_t capacity) { Init(capacity, TComparer{}); }
  Map(int32_t capacity, TComparer comparer) { Init(capacity, std::move(comparer)); }

  // Copies another dictionary in its enumeration order; a missing source fails.
  template <typename Source>
  explicit Map(const Source* source, TComparer comparer = TComparer{}) {
    // The null test must come before Init, which already reads the source's size.
    if (source == nullptr) throw std::invalid_argument(NullMessage("mapContainer"));
    Init(static_cast<int32_t>(source->size()), std::move(comparer));
    for (const auto& [k, v] : *source) Add(k, v);
  }

  // Pairs keys and values by position. A key that occurs twice makes Add throw, so the
  // construction fails.
  Map(const std::vector<TKey>& keyList, const std::vector<TValue>& valList) {
    if (keyList.size() != valList.size()) {
      throw std::runtime_error("Key of the number not equal to value of the number");
    }
    Init(static_cast<int32_t>(keyList.size()), TComparer{});
    for (size_t i = 0; i < keyList.size(); ++i) Add(keyList[i], valList[i]);
  }

  // Holds the saved state until OnDeserialization; until then the map is empty.
  explicit Map(MapSerializationInfo info) {
    // The arrays are built even though the data is still pending; lookups take a remainder by the
    // table size, which must not be zero.
    Init(INITIAL_SIZE, TComparer{});
    serialization_info = std::move(info);
  }

  Map(const Map&) = default;
  // A moved-from map is an empty map of the initial size: lookups find nothing, inserts work.
  Map(Map&& o) noexcept { TakeFrom(o); }
  Map& operator=(const Map&) = default;
  Map& operator=(Map&& o) noexcept {
    if (this != &o) TakeFrom(o);
    return *this;
  }

  int32_t Count() const { return count; }
  int32_t size() const { return count; }
  bool IsReadOnly() const { return false; }
  bool IsSynchronized() const { return false; }
  const Map* SyncRoot() const { return this; }
  const TComparer& Comparer() const { return hcp; }
  // Bucket count, the length of each of the four slot arrays.
  int32_t HashSize() const { return static_cast<int32_t>(table.size()); }
  int32_t Threshold() const { return threshold; }
  int32_t Generation() const { return generation; }

  // Indexer get: a missing key fails.
  TValue& operator[](const TKey& key) { return valueSlots[FindExisting(key)]; }
  // Writing through the reference that the non-const form returns does not raise generation, so it
  // is allowed during an enumeration. Set raises it even when it only replaces a value.
  const TValue& operator[](const TKey& key) const { return valueSlots[FindExisting(key)]; }

  // Indexer set: replaces the value of a present key (moving it to the front of its chain), else adds.
  void Set(const TKey& key, TValue value) {
    CheckKey(key);
    const int32_t hashCode = hcp.GetHashCode(key) | HASH_FLAG;
    // Masking off the flag makes the hash non-negative, so the remainder is a valid bucket number.
    int32_t index = (hashCode & INT32_MAX) % HashSize();
    int32_t cur = table[index] - 1;
    int32_t prev = NO_SLOT;
    while (cur != NO_SLOT) {
      if (linkSlots[cur].HashCode == hashCode && hcp.Equals(keySlots[cur], key)) {
        // Moves the entry to the head of its chain so the next lookup finds it first. With the
        // chain 4, 7, 2 and a match at 7, slot 4 is linked to 2, slot 7 to 4, and the bucket then
        // holds 8, which means slot 7. Slot numbers do not change, so neither does the enumeration
        // order.
        if (prev != NO_SLOT) {
          linkSlots[prev].Next = linkSlots[cur].Next;
          linkSlots[cur].Next = table[index] - 1;
          table[index] = cur + 1;
        }
        valueSlots[cur] = std::move(value);
        ++generation;
        return;
      }
      prev = cur;
      cur = linkSlots[cur].Next;
    }
    Insert(hashCode, index, key, std::move(value));
  }

  void Add(const TKey& key, TValue value) {
    CheckKey(key);
    const int32_t hashCode = hcp.GetHashCode(key) | HASH_FLAG;
    const int32_t index = (hashCode & INT32_MAX) % HashSize();
    // The search runs before anything is written, so a rejected duplicate leaves the map as it
    // was.
    if (FindSlot(hashCode, index, key) != NO_SLOT) {
      throw std::invalid_argument("An element with the same key already exists in the mapContainer.");
    }
    Insert(hashCode, index, key, std::move(value));
  }

  bool TryGetValue(const TKey& key, TValue& value) const {
    const int32_t slot = Find(key);
    if (slot == NO_SLOT) {
      // A miss overwrites the caller's variable with a default value; whatever it held before is
      // lost.
      value = TValue{};
      return false;
    }
    value = valueSlots[slot];
    return true;
  }

  // The value of a present key, or nullptr; no copy.
  const TValue* TryGet(const TKey& key) const {
    // The pointer leads into valueSlots. An insertion that grows the map may move that array, so
    // do not keep the pointer across insertions.
    const int32_t slot = Find(key);
    return slot == NO_SLOT ? nullptr : &valueSlots[slot];
  }
  TValue* TryGet(const TKey& key) {
    const int32_t slot = Find(key);
    return slot == NO_SLOT ? nullptr : &valueSlots[slot];
  }

  bool ContainsKey(const TKey& key) const { return Find(key) != NO_SLOT; }

  // Values are not indexed, so this scans the used slots one by one. The flag test keeps the
  // default values left in freed slots from matching.
  bool ContainsValue(const TValue& value) const {
    for (int32_t i = 0; i < touchedSlots; ++i) {
      if ((linkSlots[i].HashCode & HASH_FLAG) != 0 && valueSlots[i] == value) return true;
    }
    return false;
  }

  bool Remove(const TKey& key) {
    CheckKey(key);
    const int32_t hashCode = hcp.GetHashCode(key) | HASH_FLAG;
    const int32_t index = (hashCode & INT32_MAX) % HashSize();
    int32_t cur = table[index] - 1;
    if (cur == NO_SLOT) return false;
    int32_t prev = NO_SLOT;
    do {
      if (linkSlots[cur].HashCode == hashCode && hcp.Equals(keySlots[cur], key)) break;
      prev = cur;
      cur = linkSlots[cur].Next;
    } while (cur != NO_SLOT);
    if (cur == NO_SLOT) return false;

    --count;
    if (prev == NO_SLOT) {
      // Next is a slot number and the bucket holds slot number plus one. When the entry was the
      // last of its chain, NO_SLOT + 1 gives 0, the mark of an empty bucket.
      table[index] = linkSlots[cur].Next + 1;
    } else {
      linkSlots[prev].Next = linkSlots[cur].Next;
    }
    // Pushes the slot onto the front of the free list. After removing slot 2 and then slot 5, the
    // next insertion takes 5 and the one after it takes 2. The chain must be relinked first, since
    // this overwrites Next.
    linkSlots[cur].Next = emptySlot;
    emptySlot = cur;
    linkSlots[cur].HashCode = 0;
    // Default values replace the old contents so that a freed slot does not keep strings or shared
    // objects alive.
    keySlots[cur] = TKey{};
    valueSlots[cur] = TValue{};
    ++generation;
    return true;
  }

  // Empties the map but keeps the array sizes and the threshold, so refilling it to the same size
  // needs no growth. Slots are handed out from 0 again.
  void Clear() {
    count = 0;
    std::fill(table.begin(), table.end(), 0);
    std::fill(linkSlots.begin(), linkSlots.end(), Link{});
    std::fill(keySlots.begin(), keySlots.end(), TKey{});
    std::fill(valueSlots.begin(), valueSlots.end(), TValue{});
    touchedSlots = 0;
    emptySlot = NO_SLOT;
    ++generation;
  }

  KeyCollection Keys() const { return KeyCollection(this); }
  ValueCollection Values() const { return ValueCollection(this); }

  Enumerator GetEnumerator() const { return Enumerator(this); }

  // Range-for over (key, value) references; a change of the map fails the next step with "out of sync".
  Iterator<false> begin() { return Iterator<false>(this, 0); }
  // Slot -1 stands for the end. An iterator that runs out of occupied slots is set to the same
  // number, which is what makes the comparison with end() true.
  Iterator<false> end() { return Iterator<false>(this, -1); }
  Iterator<true> begin() const { return Iterator<true>(this, 0); }
  Iterator<true> end() const { return Iterator<true>(this, -1); }

  void CopyTo(std::vector<KeyValuePair>* array, int32_t index) const {
    // Checks the room for all entries before the first write, so a target that is too small is
    // left unchanged.
    CopyToCheck(array, index);
    for (int32_t i = 0; i < touchedSlots; ++i) {
      if ((linkSlots[i].HashCode & HASH_FLAG) != 0) (*array)[index++] = {keySlots[i], valueSlots[i]};
    }
  }

  // Untyped access: keys and values checked against the map's types.
  std::any ObjectGet(const std::any& key) const {
    // The key must be held as exactly TKey, with no conversion: an int inside the any is refused
    // when TKey is int64_t. A key of the right type that is missing gives an empty any.
    const TKey k = ToTKey(key);
    const int32_t slot = Find(k);
    return slot == NO_SLOT ? std::any{} : std::any(valueSlots[slot]);
  }
  void ObjectSet(const std::any& key, const std::any& value) { Set(ToTKey(key), ToTValue(value)); }
  void ObjectAdd(const std::any& key, const std::any& value) { Add(ToTKey(key), ToTValue(value)); }
  bool ObjectContains(const std::any& key) const { return ContainsKey(ToTKey(key)); }
  void ObjectRemove(const std::any& key) { Remove(ToTKey(key)); }

  // The built-in cursor; independent of the change stamp.
  void Begin() {
    iteratorIndex = NO_SLOT;
    iteratorState = true;
  }
  bool Next() {
    // Without a call to Begin, or once the walk has ended, this returns false until Begin is
    // called again.
    if (!iteratorState) return false;
    while (++iteratorIndex < touchedSlots) {
      // Since generation is not checked, entries may be removed during the walk, and an entry
      // inserted into a later slot is still visited.
      if ((linkSlots[iteratorIndex].HashCode & HASH_FLAG) != 0) return true;
    }
    iteratorIndex = NO_SLOT;
    iteratorState = false;
    return false;
  }
  const TKey& Key() const {
    if (!iteratorState) throw std::runtime_error("Key must access in iterator");
    // Between Begin and the first Next the index is still -1, which this test catches.
    if (iteratorIndex < 0 || iteratorIndex >= touchedSlots) throw std::out_of_range("iterator invalid");
    return keySlots[iteratorIndex];
  }
  const TValue& Value() const {
    if (!iteratorState) throw std::runtime_error("Value must access in iterator");
    if (iteratorIndex < 0 || iteratorIndex >= touchedSlots) throw std::out_of_range("iterator invalid");
    return valueSlots[iteratorIndex];
  }

  void GetObjectData(MapSerializationInfo* info) const {
    if (info == nullptr) throw std::invalid_argument(NullMessage("info"));
    info->AddValue("Version", generation);
    info->AddValue("Comparer", hcp);
    info->AddValue("HashSize", HashSize());
    // CopyTo assigns to existing elements and does not append, so the vector is given its full
    // length first.
    std::vector<KeyValuePair> pairs(static_cast<size_t>(count));
    CopyTo(&pairs, 0);
    info->AddValue("KeyValuePairs", std::move(pairs));
  }

  void OnDeserialization(const void* sender = nullptr) {
    if (!serialization_info) return;
    int32_t hashSize = 0;
    int32_t version = 0;
    std::optional<TComparer> comparer;
    const std::vector<KeyValuePair>* data = nullptr;
    // The entries are collected before anything is rebuilt, because the arrays need the size and
    // Add needs the comparer, and this loop accepts the names in whatever order they come.
    for (const auto& [name, value] : serialization_info->Entries()) {
      if (name == "Version") {
        version = std::any_cast<int32_t>(value);
      } else if (name == "Comparer") {
        if (value.has_value()) comparer = std::any_cast<TComparer>(value);
      } else if (name == "HashSize") {
        hashSize = std::any_cast<int32_t>(value);
      } else if (name == "KeyValuePairs") {
        data = &std::any_cast<const std::vector<KeyValuePair>&>(value);
      }
    }
    hcp = comparer ? *comparer : TComparer{};
    // The saved size is used directly as the array length, not as a capacity, with INITIAL_SIZE as
    // the lower limit. This also discards entries added before the call.
    InitArrays(std::max(hashSize, INITIAL_SIZE));
    count = 0;
    if (data) {
      for (const auto& [k, v] : *data) Add(k, v);
    }
    // Each Add above has raised generation, so it is set last, to one past the saved number.
    generation = version + 1;
    // Dropping the saved state makes a second call return at once.
    serialization_info.reset();
  }

  // Enumerators and views

  // Walks the occupied slots; fails with "out of sync" once the map has changed since it was made.
  class Enumerator {
   public:
    explicit Enumerator(const Map* map) : map_(map), stamp_(map->generation) {}

    bool MoveNext() {
      VerifyState();
      if (next_ < 0) return false;
      while (next_ < map_->touchedSlots) {
        // next_ moves past the slot before it is tested, so it is at least 1 whenever an entry is
        // current. It is 0 before the first step and -1 after the last, and VerifyCurrent relies
        // on that to refuse both.
        const int32_t cur = next_++;
        if ((map_->linkSlots[cur].HashCode & HASH_FLAG) != 0) {
          current_ = cur;
          return true;
        }
      }
      next_ = -1;
      return false;
    }
    KeyValuePair Current() const {
      VerifyCurrent();
      return {map_->keySlots[current_], map_->valueSlots[current_]};
    }
    const TKey& CurrentKey() const {
      VerifyCurrent();
      return map_->keySlots[current_];
    }
    const TValue& CurrentValue() const {
      VerifyCurrent();
      return map_->valueSlots[current_];
    }
    // Untyped form: the pair as an object.
    std::any ObjectCurrent() const { return std::any(Current()); }
    // Dictionary-entry form.
    std::pair<std::any, std::any> Entry() const { return {std::any(CurrentKey()), std::any(CurrentValue())}; }
    void Reset() {
      VerifyState();
      next_ = 0;
    }
    // After this, each call that checks the state throws the disposed error.
    void Dispose() { map_ = nullptr; }

   private:
    void VerifyState() const {
      if (map_ == nullptr) throw std::logic_error("Cannot access a disposed object. Object name: 'Enumerator'.");
      if (map_->generation != stamp_) throw std::logic_error("out of sync");
    }
    void VerifyCurrent() const {
      VerifyState();
      if (next_ <= 0) throw std::logic_error("Current is not valid");
    }

    const Map* map_;
    int32_t stamp_;
    int32_t next_ = 0;
    int32_t current_ = -1;
  };

  template <bool Const>
  class Iterator {
   public:
    using MapPtr = std::conditional_t<Const, const Map*, Map*>;
    using ValueRef = std::conditional_t<Const, const TValue&, TValue&>;
    using value_type = std::pair<const TKey&, ValueRef>;

    Iterator(MapPtr map, int32_t slot) : map_(map), slot_(slot), stamp_(map->generation) {
      // Moves to the first occupied slot at once, so begin() equals end() on an empty map. The end
      // marker -1 must not go through Skip.
      if (slot_ >= 0) Skip();
    }
    value_type operator*() const {
      Verify();
      return {map_->keySlots[slot_], map_->valueSlots[slot_]};
    }
    Iterator& operator++() {
      Verify();
      ++slot_;
      Skip();
      return *this;
    }
    // Only slots are compared, so a change to the map shows up in the next dereference or
    // increment and not in the loop's comparison.
    bool operator==(const Iterator& o) const { return slot_ == o.slot_; }
    bool operator!=(const Iterator& o) const { return slot_ != o.slot_; }

   private:
    void Verify() const {
      if (map_->generation != stamp_) throw std::logic_error("out of sync");
    }
    void Skip() {
      while (slot_ < map_->touchedSlots && (map_->linkSlots[slot_].HashCode & HASH_FLAG) == 0) ++slot_;
      if (slot_ >= map_->touchedSlots) slot_ = -1;
    }

    MapPtr map_;
    int32_t slot_;
    int32_t stamp_;
  };

  // A live read-only view of the keys.
  class KeyCollection {
   public:
    explicit KeyCollection(const Map* map) : map_(map) {}
    int32_t Count() const { return map_->count; }
    bool Contains(const TKey& key) const { return map_->ContainsKey(key); }
    void CopyTo(std::vector<TKey>* array, int32_t index) const {
      map_->CopyToCheck(array, index);
      for (int32_t i = 0; i < map_->touchedSlots; ++i) {
        if ((map_->linkSlots[i].HashCode & HASH_FLAG) != 0) (*array)[index++] = map_->keySlots[i];
      }
    }
    [[noreturn]] void Add(const TKey&) const { ReadOnly(); }
    [[noreturn]] void Clear() const { ReadOnly(); }
    [[noreturn]] bool Remove(const TKey&) const { ReadOnly(); }
    // This enumerator walks whole entries, not bare keys; read the key through CurrentKey.
    Enumerator GetEnumerator() const { return Enumerator(map_); }
    std::vector<TKey> ToVector() const {
      std::vector<TKey> out(static_cast<size_t>(map_->count));
      CopyTo(&out, 0);
      return out;
    }

   private:
    const Map* map_;
  };

  // A live read-only view of the values.
  class ValueCollection {
   public:
    explicit ValueCollection(const Map* map) : map_(map) {}
    int32_t Count() const { return map_->count; }
    bool Contains(const TValue& value) const { return map_->ContainsValue(value); }
    void CopyTo(std::vector<TValue>* array, int32_t index) const {
      map_->CopyToCheck(array, index);
      for (int32_t i = 0; i < map_->touchedSlots; ++i) {
        if ((map_->linkSlots[i].HashCode & HASH_FLAG) != 0) (*array)[index++] = map_->valueSlots[i];
      }
    }
    [[noreturn]] void Add(const TValue&) const { ReadOnly(); }
    [[noreturn]] void Clear() const { ReadOnly(); }
    [[noreturn]] bool Remove(const TValue&) const { ReadOnly(); }
    Enumerator GetEnumerator() const { return Enumerator(map_); }
    std::vector<TValue> ToVector() const {
      std::vector<TValue> out(static_cast<size_t>(map_->count));
      CopyTo(&out, 0);
      return out;
    }

   private:
    const Map* map_;
  };

  // The full name of a type as the untyped access reports it.
  template <typename T>
  static std::string TypeName() {
    // The demangled form of std::string is a long basic_string name, so it is given by hand to
    // keep error messages readable.
    if constexpr (std::is_same_v<T, std::string>) {
      return "std::string";
    } else {
      int status = 0;
      std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                 std::free);
      return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }
  }

 private:
  // These traits find the types that have a null state. CheckKey uses them to refuse null keys,
  // and ToTValue to decide whether an empty any may become a null value.
  template <typename T>
  static constexpr bool IsNullable = std::is_pointer_v<T> || std::is_null_pointer_v<T>;
  template <typename T>
  struct IsSmartPointer : std::false_type {};
  template <typename T>
  struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
  template <typename T, typename D>
  struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
  template <typename T>
  static constexpr bool IsReference = IsNullable<T> || IsSmartPointer<T>::value;

  static std::string NullMessage(const char* param) {
    return std::string("Value cannot be null. (Parameter '") + param + "')";
  }

  [[noreturn]] static void ReadOnly() { throw std::logic_error("this is a read-only collection"); }

  void Init(int32_t capacity, TComparer comparer) {
    if (capacity < 0) {
      throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'capacity')");
    }
    hcp = std::move(comparer);
    // Turns a number of entries into an array length whose threshold holds them. A capacity of 100
    // gives 111 + 1 = 112 slots and a threshold of 100; the initial 10 gives 12 slots and a
    // threshold of 10.
    InitArrays(static_cast<int32_t>(static_cast<float>(capacity) / DEFAULT_LOAD_FACTOR) + 1);
    generation = 0;
  }

  void TakeFrom(Map& o) {
    table = std::move(o.table);
    linkSlots = std::move(o.linkSlots);
    keySlots = std::move(o.keySlots);
    valueSlots = std::move(o.valueSlots);
    // The comparer is copied, not moved, because the source stays usable and still has to hash
    // keys.
    hcp = o.hcp;
    serialization_info = std::move(o.serialization_info);
    // A moved-from optional still counts as filled. Without the reset, a later OnDeserialization
    // on the source would run on emptied data.
    o.serialization_info.reset();
    touchedSlots = o.touchedSlots;
    emptySlot = o.emptySlot;
    count = o.count;
    threshold = o.threshold;
    generation = o.generation;
    iteratorIndex = o.iteratorIndex;
    iteratorState = o.iteratorState;
    o.iteratorIndex = NO_SLOT;
    o.iteratorState = false;
    // The moved-from table has no buckets, and a lookup would divide by zero; fresh arrays keep
    // the source working.
    o.InitArrays(static_cast<int32_t>(static_cast<float>(INITIAL_SIZE) / DEFAULT_LOAD_FACTOR) + 1);
    // Makes enumerators still open on the source fail with "out of sync".
    ++o.generation;
  }

  void InitArrays(int32_t size) {
    table.assign(static_cast<size_t>(size), 0);
    linkSlots.assign(static_cast<size_t>(size), Link{});
    keySlots.assign(static_cast<size_t>(size), TKey{});
    valueSlots.assign(static_cast<size_t>(size), TValue{});
    emptySlot = NO_SLOT;
    touchedSlots = 0;
    count = 0;
    threshold = static_cast<int32_t>(static_cast<float>(size) * DEFAULT_LOAD_FACTOR);
    // A one-slot map (capacity 0) would round its threshold down to 0; with 1 the single slot is
    // used before the map grows.
    if (threshold == 0 && size > 0) threshold = 1;
  }

  void CheckKey(const TKey& key) const {
    if constexpr (IsReference<TKey>) {
      if (key == nullptr) throw std::invalid_argument(NullMessage("key"));
    }
  }

  int32_t FindSlot(int32_t hashCode, int32_t index, const TKey& key) const {
    for (int32_t cur = table[index] - 1; cur != NO_SLOT; cur = linkSlots[cur].Next) {
      // Comparing the stored hashes first spares most calls to Equals. Equals still decides, since
      // different keys can share a hash.
      if (linkSlots[cur].HashCode == hashCode && hcp.Equals(keySlots[cur], key)) return cur;
    }
    return NO_SLOT;
  }

  int32_t Find(const TKey& key) const {
    CheckKey(key);
    const int32_t hashCode = hcp.GetHashCode(key) | HASH_FLAG;
    return FindSlot(hashCode, (hashCode & INT32_MAX) % HashSize(), key);
  }

  int32_t FindExisting(const TKey& key) const {
    const int32_t slot = Find(key);
    if (slot == NO_SLOT) throw std::out_of_range("The given key was not present in the mapContainer.");
    return slot;
  }

  void Insert(int32_t hashCode, int32_t index, const TKey& key, TValue value) {
    // Growth must happen before a slot is taken, and the bucket must then be computed again
    // because it depends on the table size. In a map of 12 slots the eleventh entry passes the
    // threshold of 10 and triggers it.
    if (++count > threshold) {
      Resize();
      index = (hashCode & INT32_MAX) % HashSize();
    }
    int32_t cur = emptySlot;
    if (cur == NO_SLOT) {
      // The free list is empty here, so the touched slots are all in use and the next one is
      // within the arrays.
      cur = touchedSlots++;
    } else {
      emptySlot = linkSlots[cur].Next;
    }
    linkSlots[cur].HashCode = hashCode;
    linkSlots[cur].Next = table[index] - 1;
    table[index] = cur + 1;
    keySlots[cur] = key;
    valueSlots[cur] = std::move(value);
    ++generation;
  }

  void Resize() {
    // Doubles the length, makes it odd and rounds it up to a prime: 12 gives 25 and then 37, with
    // a new threshold of 33.
    const int32_t newSize = HashPrimeNumbers::ToPrime((HashSize() << 1) | 1);
    std::vector<int32_t> newTable(static_cast<size_t>(newSize), 0);
    std::vector<Link> newLinkSlots(static_cast<size_t>(newSize), Link{});
    for (size_t i = 0; i < table.size(); ++i) {
      for (int32_t cur = table[i] - 1; cur != NO_SLOT; cur = linkSlots[cur].Next) {
        const int32_t hashCode = linkSlots[cur].HashCode;
        newLinkSlots[cur].HashCode = hashCode;
        // Entries keep their slot numbers and only the chains are rebuilt, from the stored hashes.
        // The comparer is not called, and the enumeration order survives the growth.
        const int32_t index = (hashCode & INT32_MAX) % newSize;
        newLinkSlots[cur].Next = newTable[index] - 1;
        newTable[index] = cur + 1;
      }
    }
    // Freed slots keep their free-list links.
    for (int32_t cur = emptySlot; cur != NO_SLOT; cur = linkSlots[cur].Next) newLinkSlots[cur].Next = linkSlots[cur].Next;
    table = std::move(newTable);
    linkSlots = std::move(newLinkSlots);
    keySlots.resize(static_cast<size_t>(newSize));
    valueSlots.resize(static_cast<size_t>(newSize));
    threshold = static_cast<int32_t>(static_cast<float>(newSize) * DEFAULT_LOAD_FACTOR);
  }

  template <typename T>
  void CopyToCheck(const std::vector<T>* array, int32_t index) const {
    if (array == nullptr) throw std::invalid_argument(NullMessage("array"));
    // A negative index must be refused before the casts below, which would turn it into a huge
    // unsigned number.
    if (index < 0) {
      throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'index')");
    }
    // This has to come before the subtraction, which would wrap around for an index past the end.
    // An array of 5 with index 3 leaves room for 2 entries, so a map of 3 is refused.
    if (static_cast<size_t>(index) > array->size()) {
      throw std::invalid_argument("index larger than largest valid index of array");
    }
    if (array->size() - static_cast<size_t>(index) < static_cast<size_t>(count)) {
      throw std::invalid_argument("Destination array cannot hold the requested elements!");
    }
  }

  static TKey ToTKey(const std::any& key) {
    if (!key.has_value() || key.type() == typeid(std::nullptr_t)) {
      throw std::invalid_argument(NullMessage("key"));
    }
    if (key.type() != typeid(TKey)) throw std::invalid_argument("not of type: " + TypeName<TKey>());
    return std::any_cast<TKey>(key);
  }

  static TValue ToTValue(const std::any& value) {
    if (!value.has_value() || value.type() == typeid(std::nullptr_t)) {
      // An empty any stands for null, which only pointer-like value types can hold; other types
      // fall through to the error.
      if constexpr (IsReference<TValue>) return TValue{};
      throw std::invalid_argument("not of type: " + TypeName<TValue>());
    }
    if (value.type() != typeid(TValue)) throw std::invalid_argument("not of type: " + TypeName<TValue>());
    return std::any_cast<TValue>(value);
  }

  // Holds a slot number plus one for each bucket, so that zero-filled memory means an empty table.
  std::vector<int32_t> table;
  std::vector<Link> linkSlots;
  std::vector<TKey> keySlots;
  std::vector<TValue> valueSlots;
  TComparer hcp{};
  std::optional<MapSerializationInfo> serialization_info;
  // Slots below this number have been used at least once, and scans stop here. It does not shrink
  // on removal; only a clear or rebuild sets it back.
  int32_t touchedSlots = 0;
  // Head of the list of freed slots, or NO_SLOT when there are none.
  int32_t emptySlot = NO_SLOT;
  int32_t count = 0;
  // The highest count the present arrays accept before an insertion makes them grow.
  int32_t threshold = 0;
  int32_t generation = 0;
  // Position of the built-in cursor, which belongs to the map itself; two nested walks with Begin
  // and Next would disturb each other.
  int32_t iteratorIndex = NO_SLOT;
  bool iteratorState = false;
};

}  // namespace Pebblekit
