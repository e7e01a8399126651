#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // Durable before it returns; false (and an error line) when the write failed. Inside a
  // Transaction the value is read back at once but lands only with the transaction's commit.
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

  // Every write from its start to Commit lands in one commit or not at all: a kill or a failed
  // write in between leaves the store as it was before the start, and the values read back are
  // put back too. Scopes nest; only the outermost one commits. One not committed rolls back.
  class Transaction {
   public:
    explicit Transaction(PrefStore& store = Current());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // True when every write of the scope is on the disk (for a nested scope: still pending).
    bool Commit();

   private:
    PrefStore& store_;
    bool open_ = true;
  };
  bool InTransaction() const { return depth_ > 0; }
  // False for a store that cannot be written at all (read-only): not for one whose writes fail
  // for a while (a full disk).
  virtual bool Writable() const { return true; }

  // Called after every commit that reached the storage: a write outside a transaction, or an
  // outermost transaction's commit. A shell that must flush its storage (the browser's) does it
  // here, before the next frame.
  std::function<void()> on_commit;
  // Empty while writes work; the last failure's reason since the last write that failed (a full
  // disk...). The shell shows it and clears it when a write works again.
  const std::string& write_error() const { return write_error_; }

  // The store the game uses; set once by main (or a test fixture).
  static PrefStore& Current();
  static void Install(std::shared_ptr<PrefStore> store);

 protected:
  void Changed() { ++revision_; }
  // Every commit that worked goes through here, and every write that failed through WriteFailed.
  void Committed();
  void WriteFailed(const std::string& error);

  // The outermost scope's start, commit and rollback. A write inside a scope that failed makes
  // its commit fail (FailTransaction).
  virtual void BeginTransaction() {}
  virtual bool CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
  void FailTransaction() { transaction_failed_ = true; }
  bool TransactionFailed() const { return transaction_failed_; }

 private:
  uint64_t revision_ = 0;
  int depth_ = 0;
  bool transaction_failed_ = false;
  std::string write_error_;
};

class MemoryPrefStore final : public PrefStore {
 public:
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& def) const override {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
  }
  bool SetString(const std::string& key, const std::string& value) override;
  bool DeleteKey(const std::string& key) override;
  std::vector<std::string> Keys() const override {
    std::vector<std::string> out;
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
  }
  const std::map<std::string, std::string>& Values() const { return values_; }
  bool Writable() const override { return !fail_writes_; }
  // Tests: simulate a store that cannot be written.
  void FailWrites(bool on) { fail_writes_ = on; }
  // Tests: the nth write from now (1: the next) fails, as a disk that fills up would.
  void FailWriteAfter(int n) { fail_in_ = n; }

 private:
  bool WriteRefused();
  void Remember(const std::string& key);
  bool CommitTransaction() override;
  void RollbackTransaction() override;

  std::map<std::string, std::string> values_;
  // The values a transaction changed, as they were at its start (none: absent).
  std::map<std::string, std::optional<std::string>> before_;
  bool fail_writes_ = false;
  int fail_in_ = 0;
};

}  // namespace engine
