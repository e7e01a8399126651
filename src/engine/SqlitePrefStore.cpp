#include "engine/SqlitePrefStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/FrameProfile.h"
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

// A file: URI for the path; the characters a URI gives a meaning to are escaped.
std::string FileUri(const std::filesystem::path& file, const char* query) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + query;
}

// A read-only connection: the normal one first, then one that ignores the WAL index, which
// a read-only folder cannot hold.
sqlite3* OpenForReading(const std::filesystem::path& file, bool immutable) {
  sqlite3* db = nullptr;
  const std::string uri = FileUri(file, immutable ? "immutable=1" : "mode=ro");
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK)
    return db;
  sqlite3_close_v2(db);
  return nullptr;
}

// Adds every row the statement yields until it ends or hits damage; rows already held win.
void CollectRows(sqlite3* db, const char* sql, std::map<std::string, std::string>& rows) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    if (k && v) rows.emplace(k, std::string(v, static_cast<size_t>(sqlite3_column_bytes(s, 1))));
  }
  sqlite3_finalize(s);
}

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
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
  state_ = exists ? State::BROKEN : State::FAILED;
  if (exists && !std::filesystem::is_regular_file(file_, ec)) {
    Log::Error("preference store {}: not a file", file_.string());
    return false;
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    Fail("cannot open");
    Close();
    // A file we may not write but may read still gives the player every saved value.
    return exists && OpenReadOnly();
  }
  sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout.count()));
#ifdef __EMSCRIPTEN__
  // One tab holds the store (the page takes the browser's lock), and the browser has no shared
  // memory between files: an exclusive lock keeps the WAL index in this connection's memory.
  Exec("PRAGMA locking_mode=EXCLUSIVE");
#endif
  if (sqlite3_db_readonly(db_, "main") == 1 || !SetUpWritable()) {
    Close();
    values_.clear();
    // A file we may not write but may read still gives the player every saved value.
    return exists && OpenReadOnly();
  }
  state_ = State::WRITABLE;
  return true;
}

// Nothing is written until the file is known to be a sound store of ours (or empty).
bool SqlitePrefStore::SetUpWritable() {
  const bool has_table = HasPrefsTable();
  if (!has_table) {
    // Only an empty file becomes a new store; tables of something else are not ours to extend.
    sqlite3_stmt* s = nullptr;
    const bool empty = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr) == SQLITE_OK &&
                       sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 0;
    sqlite3_finalize(s);
    if (!empty) {
      Log::Error("preference store {}: the file holds no readable table of preferences", file_.string());
      return false;
    }
  } else if (!QuickCheck()) {
    return false;
  }
  // synchronous is per connection and not stored in the file: set it on every open.
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL")) return false;
  if (!has_table && !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT)")) return false;
  if (sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove_,
                         nullptr) != SQLITE_OK) {
    Fail("cannot prepare statements");
    return false;
  }
  return LoadAll();
}

bool SqlitePrefStore::OpenReadOnly() {
  for (const bool immutable : {false, true}) {
    db_ = OpenForReading(file_, immutable);
    if (db_ && HasPrefsTable() && QuickCheck() && LoadAll()) {
      Log::Error("preference store {}: the file cannot be written, nothing will be saved", file_.string());
      state_ = State::READ_ONLY;
      return true;
    }
    Close();
    values_.clear();
  }
  state_ = State::BROKEN;
  return false;
}

bool SqlitePrefStore::HasPrefsTable() {
  sqlite3_stmt* s = nullptr;
  const bool ok = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs LIMIT 0", -1, &s, nullptr) == SQLITE_OK;
  sqlite3_finalize(s);
  return ok;
}

bool SqlitePrefStore::QuickCheck() {
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW;
  if (ok) {
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    ok = first && std::string_view(first) == "ok";
    if (!ok) Log::Error("preference store {}: damaged: {}", file_.string(), first ? first : "?");
  } else {
    Fail("cannot check");
  }
  sqlite3_finalize(s);
  return ok;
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
  if (state_ == State::WRITABLE) state_ = State::FAILED;
}

bool SqlitePrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string SqlitePrefStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

bool SqlitePrefStore::SetString(const std::string& key, const std::string& value) {
  if (!ok()) {
    Log::Error("preference store {}: not writable, {} not saved", file_.string(), key);
    return false;
  }
  FrameProfile::Scope timing(FrameProfile::STORE_WRITE);
  StmtReset reset{upsert_};
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  // Autocommit: the statement is its own transaction, committed (and synced) when step returns.
  if (sqlite3_step(upsert_) != SQLITE_DONE) {
    Fail(("cannot save " + key).c_str());
    return false;
  }
  values_[key] = value;
  Changed();
  return true;
}

int SqlitePrefStore::SyncLevel() const {
  sqlite3_stmt* s = nullptr;
  int level = -1;
  if (db_ && sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    level = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return level;
}

bool SqlitePrefStore::SetStringRelaxed(const std::string& key, const std::string& value) {
  if (!ok()) return SetString(key, value);
  // In WAL mode a commit without the sync is still whole or absent after a crash, and the next
  // synced commit syncs it too: only this value can be lost, and only to a power cut.
  if (!Exec("PRAGMA synchronous=NORMAL")) return SetString(key, value);
  const bool written = SetString(key, value);
  if (!Exec("PRAGMA synchronous=FULL") && !Exec("PRAGMA synchronous=FULL")) {
    // Better no more writes than writes that a power cut could take back.
    Fail("cannot go back to synced writes; nothing more is written");
    state_ = State::READ_ONLY;
    return false;
  }
  return written;
}

bool SqlitePrefStore::DeleteKey(const std::string& key) {
  if (!ok()) {
    Log::Error("preference store {}: not writable, {} not deleted", file_.string(), key);
    return false;
  }
  StmtReset reset{remove_};
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (sqlite3_step(remove_) != SQLITE_DONE) {
    Fail(("cannot delete " + key).c_str());
    return false;
  }
  Changed();
  return values_.erase(key) != 0;
}

std::vector<std::string> SqlitePrefStore::Keys() const {
  std::vector<std::string> out;
  for (const auto& kv : values_) out.push_back(kv.first);
  return out;
}

bool SqlitePrefStore::Import(const std::map<std::string, std::string>& rows) {
  if (!ok() || !Exec("BEGIN IMMEDIATE")) return false;
  for (const auto& [key, value] : rows) {
    StmtReset reset{upsert_};
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
      Fail(("cannot save " + key).c_str());
      Exec("ROLLBACK");
      return false;
    }
  }
  if (!Exec("COMMIT")) {
    Exec("ROLLBACK");
    return false;
  }
  for (const auto& [key, value] : rows) values_[key] = value;
  Changed();
  return true;
}

bool SqlitePrefStore::BackupTo(const std::filesystem::path& copy) {
  if (db_ == nullptr) return false;
  sqlite3* out = nullptr;
  bool ok = sqlite3_open_v2(copy.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* b = sqlite3_backup_init(out, "main", db_, "main");
    ok = b != nullptr && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
  }
  if (!ok) Log::Error("preference store {}: cannot back up to {}: {}", file_.string(), copy.string(),
                      out ? sqlite3_errmsg(out) : "cannot open");
  sqlite3_close_v2(out);
  return ok;
}

std::map<std::string, std::string> SqlitePrefStore::Salvage(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> rows;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return rows;
  // Worked on a copy: a truncated file is padded back to the size its header gives, or SQLite
  // refuses its schema (an index past the end) and with it the rows that are still there.
  const fs::path work = fs::path(file.string() + ".salvage");
  const fs::path wal = fs::path(file.string() + "-wal"), work_wal = fs::path(work.string() + "-wal");
  fs::copy_file(file, work, fs::copy_options::overwrite_existing, ec);
  const fs::path& read = ec ? file : work;
  if (!ec) {
    if (fs::exists(wal, ec)) fs::copy_file(wal, work_wal, fs::copy_options::overwrite_existing, ec);
    unsigned char header[100] = {};
    if (std::FILE* f = std::fopen(work.c_str(), "rb")) {
      const size_t n = std::fread(header, 1, sizeof header, f);
      std::fclose(f);
      const uintmax_t page = header[16] << 8 | header[17];
      const uintmax_t pages = uintmax_t{header[28]} << 24 | header[29] << 16 | header[30] << 8 | header[31];
      const uintmax_t want = (page == 1 ? 65536 : page) * pages;
      if (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 && want > fs::file_size(work, ec) &&
          want <= (uintmax_t{1} << 30))
        fs::resize_file(work, want, ec);
    }
  }
  for (const bool immutable : {false, true}) {
    sqlite3* db = OpenForReading(read, immutable);
    if (db == nullptr) continue;
    CollectRows(db, "SELECT key, value FROM prefs NOT INDEXED ORDER BY rowid", rows);
    CollectRows(db, "SELECT key, value FROM prefs NOT INDEXED ORDER BY rowid DESC", rows);
    sqlite3_close_v2(db);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(work.string() + suffix), ec);
  return rows;
}

}  // namespace engine
