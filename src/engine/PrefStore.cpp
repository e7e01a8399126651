/*
 * Holds the process-wide store, counts nested transaction scopes, and implements a store kept in a
 * map. Scopes share one depth counter on the store: the first begins the transaction, and the one
 * that brings the count back to zero commits or rolls back. In the map store a write changes the
 * values at once, and rollback restores what was saved before each key's first change.
 */
#include "engine/PrefStore.h"

namespace engine {
namespace {
std::shared_ptr<PrefStore>& Installed() {
  static std::shared_ptr<PrefStore> store = std::make_shared<MemoryPrefStore>();
  return store;
}
}  // namespace

PrefStore& PrefStore::Current() { return *Installed(); }
void PrefStore::Install(std::shared_ptr<PrefStore> store) {
  // A null store is replaced by an empty in-memory one, so Current() can dereference without a
  // check.
  Installed() = store ? std::move(store) : std::make_shared<MemoryPrefStore>();
}

PrefStore::Transaction::Transaction(PrefStore& store) : store_(store) {
  if (store_.depth_++ == 0) {
    store_.transaction_failed_ = false;
    store_.BeginTransaction();
  }
}

PrefStore::Transaction::~Transaction() {
  if (!open_) return;
  // Left without a commit (an early return): an inner scope's writes go with the outer one.
  if (--store_.depth_ == 0) store_.RollbackTransaction();
}

bool PrefStore::Transaction::Commit() {
  if (!open_) return false;
  open_ = false;
  // A nested commit writes nothing itself; it only reports whether a write has failed so far in
  // the whole transaction.
  if (--store_.depth_ > 0) return !store_.transaction_failed_;
  if (store_.transaction_failed_) {
    store_.RollbackTransaction();
    return false;
  }
  return store_.CommitTransaction();
}

void PrefStore::Committed() {
  write_error_.clear();
  if (on_commit) on_commit();
}

void PrefStore::WriteFailed(const std::string& error) { write_error_ = error.empty() ? "cannot write" : error; }

bool MemoryPrefStore::WriteRefused() {
  // With fail_in_ at 2, the first write lowers it to 1 and passes, the second reaches 0 and is
  // refused; it then stays 0 and later writes pass.
  if (fail_in_ > 0 && --fail_in_ == 0) return true;
  return fail_writes_;
}

void MemoryPrefStore::Remember(const std::string& key) {
  // Only the value from the transaction's start counts: a key going a, b, c must roll back to a,
  // not b.
  if (before_.count(key)) return;
  auto it = values_.find(key);
  before_[key] = it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool MemoryPrefStore::SetString(const std::string& key, const std::string& value) {
  if (WriteRefused()) {
    WriteFailed("the store refused the write");
    if (InTransaction()) FailTransaction();
    return false;
  }
  if (InTransaction()) Remember(key);
  values_[key] = value;
  Changed();
  if (!InTransaction()) Committed();
  return true;
}

bool MemoryPrefStore::DeleteKey(const std::string& key) {
  if (InTransaction()) Remember(key);
  Changed();
  const bool had = values_.erase(key) != 0;
  if (!InTransaction()) Committed();
  return had;
}

bool MemoryPrefStore::CommitTransaction() {
  before_.clear();
  Committed();
  return true;
}

void MemoryPrefStore::RollbackTransaction() {
  for (auto& [key, old] : before_) {
    if (old)
      values_[key] = *old;
    else
      values_.erase(key);
  }
  if (!before_.empty()) Changed();
  before_.clear();
}

}  // namespace engine
