#include "engine/SqlitePrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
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

SqlitePrefStore::SqlitePrefStore(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout,
                                 const char* vfs)
    : file_(file), vfs_(vfs ? vfs : "") {
  std::error_code ec;
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
  if (!Open(busy_timeout)) {
    Close();
    values_.clear();
  }
  if (state_ != State::WRITABLE && open_error_.empty()) open_error_ = "cannot be opened";
  // A first start that could not make the store (a full disk) leaves no empty file behind.
  if (!existed && state_ == State::FAILED && std::filesystem::file_size(file_, ec) == 0 && !ec) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix, ec);
  }
}

SqlitePrefStore::~SqlitePrefStore() { Close(); }

void SqlitePrefStore::Fail(const char* what) {
  const char* why = db_ ? sqlite3_errmsg(db_) : "no connection";
  if (state_ != State::WRITABLE) open_error_ = why;
  Log::Error("preference store {}: {}: {}", file_.string(), what, why);
}

bool SqlitePrefStore::Exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (state_ != State::WRITABLE) open_error_ = msg ? msg : "failed";
  Log::Error("preference store {}: {}: {}", file_.string(), sql, msg ? msg : "failed");
  sqlite3_free(msg);
  return false;
}

// A run that found the save read-only may have left its WAL and shared-memory files without
// write permission: when the save itself may be written again, they may be too.
void SqlitePrefStore::MendSideFiles() const {
  struct stat main {};
  if (::stat(file_.c_str(), &main) != 0 || (main.st_mode & S_IWUSR) == 0 || main.st_uid != ::geteuid()) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = file_.string() + suffix;
    struct stat st {};
    if (::lstat(side.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if ((st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR)) continue;
    if (::chmod(side.c_str(), S_IRUSR | S_IWUSR) == 0)
      Log::Info("preference store {}: {} made writable again", file_.string(), side);
  }
}

// SQLite counts a store writable by its main file alone; a WAL or shared-memory file it may not
// write fails every commit later.
bool SqlitePrefStore::SideFilesWritable() {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = file_.string() + suffix;
    if (::access(side.c_str(), F_OK) != 0) continue;
    const int fd = ::open(side.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      open_error_ = side + ": " + std::strerror(errno);
      Log::Error("preference store {}: {} cannot be written: {}", file_.string(), side, std::strerror(errno));
      return false;
    }
    ::close(fd);
  }
  return true;
}

bool SqlitePrefStore::Open(std::chrono::milliseconds busy_timeout) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
  state_ = exists ? State::BROKEN : State::FAILED;
  if (exists && !std::filesystem::is_regular_file(file_, ec)) {
    Log::Error("preference store {}: not a file", file_.string());
    return false;
  }
  if (exists) MendSideFiles();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, vfs_.empty() ? nullptr : vfs_.c_str()) != SQLITE_OK) {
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
  if (sqlite3_db_readonly(db_, "main") == 1 || !SetUpWritable() || !SideFilesWritable()) {
    Close();
    values_.clear();
    // A file we may not write but may read still gives the player every saved value.
    return exists && OpenReadOnly();
  }
  state_ = State::WRITABLE;
  open_error_.clear();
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
  // Left to SQLite the WAL grows to 4 MB beside a save of tens of KB before it is checkpointed:
  // space a nearly full disk does not have.
  sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
  if (!Exec(("PRAGMA journal_size_limit=" + std::to_string(kWalBytesKept)).c_str())) return false;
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
  // A full disk fails the writable open before any write (the WAL's shared memory needs room).
  struct statvfs fs {};
  const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  if (::statvfs(dir.c_str(), &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < kWalBytesKept) {
    disk_full_ = true;
    open_error_ = "the disk is full";
  }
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

int SqlitePrefStore::TryWriteRows(const Rows& rows) {
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = rows.begin(); rc == SQLITE_OK && it != rows.end(); ++it) {
    const auto& [key, value] = *it;
    sqlite3_stmt* s = value ? upsert_ : remove_;
    StmtReset reset{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) sqlite3_bind_text(s, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
    rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const int code = sqlite3_extended_errcode(db_);
    const std::string why = sqlite3_errmsg(db_);
    // Some errors end the transaction themselves; the others leave it to us.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    const std::string what = rows.size() == 1 ? rows.begin()->first : std::to_string(rows.size()) + " values";
    Log::Error("preference store {}: cannot save {}: {} ({})", file_.string(), what, why, code);
    WriteFailed(why);
    return code;
  }
  return SQLITE_OK;
}

bool SqlitePrefStore::WriteRows(const Rows& rows) {
  const std::string what = rows.size() == 1 ? rows.begin()->first : std::to_string(rows.size()) + " values";
  FrameProfile::Scope timing(FrameProfile::STORE_WRITE, what);
  const int rc = TryWriteRows(rows);
  if (rc == SQLITE_OK) return true;
  if ((rc & 0xff) != SQLITE_FULL) return false;
  // The WAL may hold most of the space the disk had: fold it into the save and cut it to
  // nothing, then try once more.
  int log = 0, done = 0;
  const int ck = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
  Log::Info("preference store {}: the disk is full; WAL truncated ({}), trying again", file_.string(),
            ck == SQLITE_OK ? "done" : sqlite3_errmsg(db_));
  return TryWriteRows(rows) == SQLITE_OK;
}

bool SqlitePrefStore::Write(const std::string& key, const std::optional<std::string>& value) {
  if (!ok()) {
    Log::Error("preference store {}: not writable, {} not {}", file_.string(), key, value ? "saved" : "deleted");
    if (InTransaction()) FailTransaction();
    return false;
  }
  if (InTransaction()) {
    if (!before_.count(key)) {
      const auto it = values_.find(key);
      before_[key] = it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    staged_[key] = value;
  } else if (!WriteRows({{key, value}})) {
    return false;
  }
  if (value)
    values_[key] = *value;
  else
    values_.erase(key);
  Changed();
  if (!InTransaction()) Committed();
  return true;
}

bool SqlitePrefStore::SetString(const std::string& key, const std::string& value) { return Write(key, value); }

bool SqlitePrefStore::CommitTransaction() {
  if (staged_.empty()) {
    before_.clear();
    return true;
  }
  if (!ok() || !WriteRows(staged_)) {
    RollbackTransaction();
    return false;
  }
  staged_.clear();
  before_.clear();
  Committed();
  return true;
}

void SqlitePrefStore::RollbackTransaction() {
  for (const auto& [key, old] : before_) {
    if (old)
      values_[key] = *old;
    else
      values_.erase(key);
  }
  if (!before_.empty()) Changed();
  staged_.clear();
  before_.clear();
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
  // Inside a transaction it lands with the others, synced like them.
  if (!ok() || InTransaction()) return SetString(key, value);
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
  const bool had = values_.count(key) != 0;
  return Write(key, std::nullopt) && had;
}

std::vector<std::string> SqlitePrefStore::Keys() const {
  std::vector<std::string> out;
  for (const auto& kv : values_) out.push_back(kv.first);
  return out;
}

bool SqlitePrefStore::Import(const std::map<std::string, std::string>& rows) {
  if (!ok()) return false;
  Rows all;
  for (const auto& [key, value] : rows) all.emplace(key, value);
  if (InTransaction()) {
    for (const auto& [key, value] : rows) Write(key, value);
    return true;
  }
  if (!WriteRows(all)) return false;
  for (const auto& [key, value] : rows) values_[key] = value;
  Changed();
  Committed();
  return true;
}

bool SqlitePrefStore::BackupTo(const std::filesystem::path& copy) {
  if (db_ == nullptr) return false;
  sqlite3* out = nullptr;
  // A link planted at the copy's name is not followed.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  bool ok = sqlite3_open_v2(copy.c_str(), &out, flags, nullptr) == SQLITE_OK;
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
