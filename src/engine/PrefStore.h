#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The per-app key-value preference store that holds the save.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  // def when the key is absent (or the store cannot be read).
  virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
  // Durable before it returns; false (and an error line) when the write failed.
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  // For a value that is not progress (a recording): committed before it returns, so it survives
  // a killed process, but not waited onto the disk, so a power cut may lose it (never a value
  // written durably, before or after). Stores with nothing to wait for write as SetString.
  virtual bool SetStringRelaxed(const std::string& key, const std::string& value) { return SetString(key, value); }
  virtual bool DeleteKey(const std::string& key) = 0;
  // Every key held, in order.
  virtual std::vector<std::string> Keys() const = 0;
  // Goes up with every change of a value: equal numbers, the same values.
  uint64_t revision() const { return revision_; }

  // The store the game uses; set once by main (or a test fixture).
  static PrefStore& Current();
  static void Install(std::shared_ptr<PrefStore> store);

 protected:
  void Changed() { ++revision_; }

 private:
  uint64_t revision_ = 0;
};

class MemoryPrefStore final : public PrefStore {
 public:
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& def) const override {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
  }
  bool SetString(const std::string& key, const std::string& value) override {
    if (fail_writes_) return false;
    values_[key] = value;
    Changed();
    return true;
  }
  bool DeleteKey(const std::string& key) override {
    Changed();
    return values_.erase(key) != 0;
  }
  std::vector<std::string> Keys() const override {
    std::vector<std::string> out;
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
  }
  const std::map<std::string, std::string>& Values() const { return values_; }
  // Tests: simulate a store that cannot be written.
  void FailWrites(bool on) { fail_writes_ = on; }

 private:
  std::map<std::string, std::string> values_;
  bool fail_writes_ = false;
};

}  // namespace engine
