#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "engine/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save on disk: one SQLite table of (key, value) in WAL mode with synchronous=FULL, so a
// SetString that returned true survives a killed process and a power cut. Reads come from a
// copy of the table taken at open and kept in step with every committed write.
class SqlitePrefStore final : public PrefStore {
 public:
  explicit SqlitePrefStore(const std::filesystem::path& file,
                           std::chrono::milliseconds busy_timeout = std::chrono::milliseconds(1000));
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  // False when the file could not be opened as a writable store (every write will fail).
  bool ok() const { return writable_; }
  const std::filesystem::path& file() const { return file_; }

  bool HasKey(const std::string& key) const override;
  std::string GetString(const std::string& key, const std::string& def = "") const override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool DeleteKey(const std::string& key) override;

 private:
  bool Open(std::chrono::milliseconds busy_timeout);
  bool Exec(const char* sql);
  bool LoadAll();
  void Close();
  void Fail(const char* what);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::map<std::string, std::string> values_;
  bool writable_ = false;
};

}  // namespace engine
