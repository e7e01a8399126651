#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SqlitePrefStore;
}

// The save in the data dir as start-up finds it: a writable store; a read-only one (every
// saved value kept, nothing written, the player told); or a damaged one, moved aside to a
// dated file (never deleted) with its readable rows, and the newest backup's for the rest,
// in a fresh store. Also the rolling backups in backups/ from which a store can be restored.
class SaveFile {
 public:
  static constexpr const char* kFile = "prefs.db";
  static constexpr const char* kBackupDir = "backups";
  static constexpr int kKeepBackups = 5;

  // One sentence of a notice: a word and the figures it takes, put in the player's language
  // only when it shows (the language is in the save, read after it is opened).
  struct Sentence {
    int32_t word = 0;
    std::vector<std::string> args;
  };

  struct Opened {
    std::shared_ptr<engine::SqlitePrefStore> store;
    // For the log and the console when the save is not as it was left; empty otherwise.
    std::string notice;
    // The same for the screen.
    std::vector<Sentence> says;
    // Start-up must stop with this message (store is then null).
    std::string error;
  };
  static Opened Open(const std::filesystem::path& dir);
  // The sentences in the current language, one after the other (in English, the notice).
  static std::string Say(const std::vector<Sentence>& says);
  // The whole start-up of the save: the key setting checked, the store opened as above, the
  // key checked against it, damaged values restored from the backups, a backup made. Nothing is written before the key is known good.
  // backup: false for a run that plays a recording, which leaves the backups as they are.
  static Opened Start(const std::filesystem::path& dir, bool backup = true);

  // A copy of the store as backups/prefs-s<sequence>-<UTC time>.db, keeping the newest
  // kKeepBackups, and past them the newest one that holds more than a fresh profile while none
  // of those does. An empty store is not copied; a backups that is not a folder (a link) is
  // left alone.
  static bool Backup(engine::SqlitePrefStore& store, const std::filesystem::path& dir);
  // Newest first: by sequence number, then (older builds' names) by the UTC time in the name.
  // The clock only names them: one set back would otherwise put new backups last.
  static std::vector<std::filesystem::path> Backups(const std::filesystem::path& dir);
  // Rows that hold more than a fresh profile does (coins, levels, records, a dig...).
  static bool HoldsProgress(const std::map<std::string, std::string>& rows);
  // Values that no longer decipher (a flipped bit) taken back from the newest backup that
  // holds them whole; the notice for the log, empty when nothing was restored (and its
  // sentence for the screen added to says).
  static std::string RepairFromBackups(engine::SqlitePrefStore& store, const std::filesystem::path& dir,
                                       std::vector<Sentence>* says = nullptr);

 private:
  static std::string Stamp();
  // A store found empty (missing, zero-length, or killed before a salvage had written it)
  // beside backups or a damaged store: the rows it should hold come back from them.
  static void RecoverEmpty(engine::SqlitePrefStore& store, const std::filesystem::path& dir, Opened& r);
};
