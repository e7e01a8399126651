#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save on disk: one SQLite table of (key, value) in WAL mode with synchronous=FULL, so a
// SetString that returned true survives a killed process and a power cut. Reads come from a
// copy of the table taken at open and kept in step with every committed write. The WAL is
// checkpointed as it grows, so it stays small beside the save; a write that finds the disk full
// truncates the WAL and is tried once more.
class SqlitePrefStore final : public PrefStore {
 public:
  enum class State {
    WRITABLE,
    // Every saved value is readable but nothing can be written (file or folder read-only).
    READ_ONLY,
    // Something is at the path but it is not a readable store (damaged, not SQLite, a folder).
    BROKEN,
    // Nothing could be opened or created at the path (its folder is missing or closed).
    FAILED,
  };

  // Checkpoints run once the WAL holds this many pages, and the WAL is cut back to this many
  // bytes after one.
  static constexpr int kCheckpointPages = 32;
  static constexpr int kWalBytesKept = 128 << 10;

  // vfs: an SQLite VFS by name (tests put a full disk under the store); null for the default.
  explicit SqlitePrefStore(const std::filesystem::path& file,
                           std::chrono::milliseconds busy_timeout = std::chrono::milliseconds(1000),
                           const char* vfs = nullptr);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  // False when the file could not be opened as a writable store (every write will fail).
  bool ok() const { return state_ == State::WRITABLE; }
  bool Writable() const override { return ok(); }
  State state() const { return state_; }
  const std::filesystem::path& file() const { return file_; }
  // Why the store is not writable (SQLite's or the system's words); empty when it is.
  const std::string& open_error() const { return open_error_; }
  // Not writable because its disk has no room left (not even for the WAL's shared memory).
  bool disk_full() const { return disk_full_; }

  bool HasKey(const std::string& key) const override;
  std::string GetString(const std::string& key, const std::string& def = "") const override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool SetStringRelaxed(const std::string& key, const std::string& value) override;
  bool DeleteKey(const std::string& key) override;
  std::vector<std::string> Keys() const override;
  const std::map<std::string, std::string>& Values() const { return values_; }
  // SQLite's synchronous level the next SetString commits with (2: FULL); -1 without a connection.
  int SyncLevel() const;

  // Writes every row in one transaction (a salvaged profile lands whole or not at all).
  bool Import(const std::map<std::string, std::string>& rows);
  // A consistent copy of the whole store into a new file (SQLite's online backup).
  bool BackupTo(const std::filesystem::path& copy);

  // Every row that can still be read from a store file, damaged or not: the table is walked
  // from both ends, so one bad page loses only the rows on it.
  static std::map<std::string, std::string> Salvage(const std::filesystem::path& file);

 private:
  using Rows = std::map<std::string, std::optional<std::string>>;

  bool Open(std::chrono::milliseconds busy_timeout);
  void MendSideFiles() const;
  bool SideFilesWritable();
  // One transaction of upserts (and deletions, for none); on a full disk the WAL is truncated
  // and the transaction tried once more. Leaves values_ alone.
  bool WriteRows(const Rows& rows);
  int TryWriteRows(const Rows& rows);
  bool Write(const std::string& key, const std::optional<std::string>& value);
  bool CommitTransaction() override;
  void RollbackTransaction() override;
  bool SetUpWritable();
  bool OpenReadOnly();
  bool HasPrefsTable();
  bool Exec(const char* sql);
  bool QuickCheck();
  bool LoadAll();
  void Close();
  void Fail(const char* what);

  std::filesystem::path file_;
  std::string vfs_;
  std::string open_error_;
  bool disk_full_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::map<std::string, std::string> values_;
  // A transaction's writes, and the values they replaced (none: absent) for a rollback.
  Rows staged_;
  Rows before_;
  State state_ = State::FAILED;
};

}  // namespace engine
