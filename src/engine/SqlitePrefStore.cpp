#include "engine/SqlitePrefStore.h"

#include <sqlite3.h>

#include "engine/Log.h"

namespace engine {
namespace {

// Resets a statement after use so it releases its read/write locks.
struct StmtReset {
  sqlite3_stmt* s;
  ~StmtReset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

SqlitePrefStore::SqlitePrefStore(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : file_(file) {
  if (!Open(busy_timeout)) {
    Close();
    values_.clear();
  }
}

SqlitePrefStore::~SqlitePrefStore() { Close(); }

void SqlitePrefStore::Fail(const char* what) {
  Log::Error("preference store {}: {}: {}", file_.string(), what, db_ ? sqlite3_errmsg(db_) : "no connection");
}

bool SqlitePrefStore::Exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  Log::Error("preference store {}: {}: {}", file_.string(), sql, msg ? msg : "failed");
  sqlite3_free(msg);
  return false;
}

bool SqlitePrefStore::Open(std::chrono::milliseconds busy_timeout) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    Fail("cannot open");
    return false;
  }
  sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout.count()));
  // A file we may read but not write: keep the saved values readable, refuse every write.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Log::Error("preference store {}: the file is read-only, nothing will be saved", file_.string());
    LoadAll();
    return true;
  }
  // synchronous is per connection and not stored in the file: set it on every open.
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL")) return false;
  if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT)")) return false;
  if (sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove_,
                         nullptr) != SQLITE_OK) {
    Fail("cannot prepare statements");
    return false;
  }
  if (!LoadAll()) return false;
  writable_ = true;
  return true;
}

bool SqlitePrefStore::LoadAll() {
  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
    Fail("cannot read");
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
    const int vn = sqlite3_column_bytes(all, 1);
    if (k) values_[k] = v ? std::string(v, static_cast<size_t>(vn)) : std::string();
  }
  sqlite3_finalize(all);
  if (rc != SQLITE_DONE) {
    Fail("cannot read");
    values_.clear();
    return false;
  }
  return true;
}

void SqlitePrefStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  writable_ = false;
}

bool SqlitePrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string SqlitePrefStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

bool SqlitePrefStore::SetString(const std::string& key, const std::string& value) {
  if (!writable_) {
    Log::Error("preference store {}: not writable, {} not saved", file_.string(), key);
    return false;
  }
  StmtReset reset{upsert_};
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  // Autocommit: the statement is its own transaction, committed (and synced) when step returns.
  if (sqlite3_step(upsert_) != SQLITE_DONE) {
    Fail(("cannot save " + key).c_str());
    return false;
  }
  values_[key] = value;
  return true;
}

bool SqlitePrefStore::DeleteKey(const std::string& key) {
  if (!writable_) {
    Log::Error("preference store {}: not writable, {} not deleted", file_.string(), key);
    return false;
  }
  StmtReset reset{remove_};
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (sqlite3_step(remove_) != SQLITE_DONE) {
    Fail(("cannot delete " + key).c_str());
    return false;
  }
  return values_.erase(key) != 0;
}

}  // namespace engine
