#include "shell/SaveFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <system_error>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/ProfileKeys.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"
#include "framework/ArchivingBase.h"
#include "framework/DataEncryption.h"
#include "framework/KeyCheck.h"
#include "replay/DigRecording.h"

namespace fs = std::filesystem;

namespace {

void MoveIfThere(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
}

// A stored value that still deciphers to the text a save holds (printable ASCII: numbers, lists,
// markers). A flipped bit fails the padding or turns a block into noise.
bool Whole(const std::string& value) {
  try {
    for (const unsigned char c : Pebblekit::DataEncryption::Decipher(value))
      if (c < 0x20 || c > 0x7e) return false;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsBackupName(const std::string& name) {
  return name.rfind("prefs-", 0) == 0 && name.size() > 9 && name.compare(name.size() - 3, 3, ".db") == 0;
}

// The sequence number of a backup named prefs-s<digits>-...; 0 for the older, time-named ones.
uint64_t SequenceOf(const std::string& name) {
  if (name.size() < 8 || name.compare(0, 7, "prefs-s") != 0) return 0;
  uint64_t n = 0;
  size_t i = 7;
  for (; i < name.size() && i < 7 + 18 && name[i] >= '0' && name[i] <= '9'; ++i) n = n * 10 + uint64_t(name[i] - '0');
  return i > 7 && i < name.size() && name[i] == '-' ? n : 0;
}

// A real folder, not a link to one: what is in it may be deleted by the rotation.
bool IsOwnFolder(const fs::path& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Damaged stores moved aside, newest first (the names hold the UTC time of the move).
std::vector<fs::path> DamagedStores(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  const std::string prefix = std::string(SaveFile::kFile) + ".damaged-";
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const bool side = name.size() > 4 && (name.compare(name.size() - 4, 4, "-wal") == 0 ||
                                          name.compare(name.size() - 4, 4, "-shm") == 0);
    if (name.rfind(prefix, 0) == 0 && !side && e.is_regular_file(ec)) out.push_back(e.path());
  }
  std::sort(out.rbegin(), out.rend());
  return out;
}

// A key with the text its first read stores.
template <typename T>
std::pair<const std::string, std::string> Fresh(const SavedValue<T>& value) {
  return {value.key, Pebblekit::ArchivingBase::ValueText(value.fallback)};
}

// The WAL and shared memory of a damaged store, once its rows are in the new one.
void RemoveSideFiles(const fs::path& aside) {
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(fs::path(aside.string() + suffix), ec);
}

}  // namespace

bool SaveFile::HoldsProgress(const std::map<std::string, std::string>& rows) {
  // What a first start stores, for the values that only go up or away from it with play.
  using K = ProfileKeys;
  static const std::map<std::string, std::string> fresh = {
      Fresh(K::coin),
      Fresh(K::teach_process),
      Fresh(K::best_depth),
      Fresh(K::best_coin),
      Fresh(K::fish_line_strength_level),
      Fresh(K::fish_line_length_level),
      Fresh(K::offline_income_level),
      Fresh(K::golden_robot_count),
      Fresh(K::boom_robot_count),
      Fresh(K::wind_robot_count)};
  if (rows.count(DigRecording::kKey) || rows.count(K::dollar_marker.key)) return true;
  for (const auto& [key, value] : fresh) {
    const auto it = rows.find(key);
    if (it == rows.end()) continue;
    try {
      if (Pebblekit::DataEncryption::Decipher(it->second) != value) return true;
    } catch (const std::exception&) {
      // Undecipherable: not a fresh value either, but nothing to keep a backup for.
    }
  }
  return false;
}

std::string SaveFile::Stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s-%03d", buf, static_cast<int>(ms));
  return out;
}

std::vector<fs::path> SaveFile::Backups(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!IsOwnFolder(dir / kBackupDir)) return out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / kBackupDir, ec))
    if (e.is_regular_file(ec) && IsBackupName(e.path().filename().string())) out.push_back(e.path());
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
    const std::string na = a.filename().string(), nb = b.filename().string();
    const uint64_t sa = SequenceOf(na), sb = SequenceOf(nb);
    if (sa != sb) return sa > sb;
    return na > nb;
  });
  return out;
}

SaveFile::Opened SaveFile::Open(const fs::path& dir) {
  Opened r;
  const fs::path file = dir / kFile;
  std::error_code ec;
  // A salvage killed after the store was moved aside left its WAL behind: it belongs to the
  // damaged store, and would be replayed into a new one.
  if (!fs::exists(fs::symlink_status(file, ec))) {
    const auto damaged = DamagedStores(dir);
    if (!damaged.empty() && !fs::exists(fs::symlink_status(damaged.front().string() + "-wal", ec))) {
      MoveIfThere(fs::path(file.string() + "-wal"), fs::path(damaged.front().string() + "-wal"));
      MoveIfThere(fs::path(file.string() + "-shm"), fs::path(damaged.front().string() + "-shm"));
    }
  }
  auto store = std::make_shared<engine::SqlitePrefStore>(file);
  switch (store->state()) {
    case engine::SqlitePrefStore::State::WRITABLE:
      // A save an earlier build left readable by everyone is the player's alone from now on.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        fs::permissions(file.string() + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
      }
      if (store->Values().empty()) RecoverEmpty(*store, dir, r);
      r.store = std::move(store);
      return r;
    case engine::SqlitePrefStore::State::READ_ONLY:
      if (store->disk_full()) {
        r.store = std::move(store);
        r.notice = "Progress will not be saved in this run: the disk that holds the save " + file.string() +
                   " is full. Free some space on it and start the game again; everything saved before is kept.";
        r.says.push_back({SAVE_DISK_FULL, {file.string()}});
        engine::Log::Error(r.notice);
        return r;
      }
      r.store = std::move(store);
      r.notice = "Progress will not be saved: the save " + file.string() +
                 " cannot be written. Everything saved before is kept.";
      r.says.push_back({SAVE_READ_ONLY, {file.string()}});
      engine::Log::Error(r.notice);
      return r;
    case engine::SqlitePrefStore::State::FAILED:
      r.error = "cannot open or create the save " + file.string() + " (" + store->open_error() +
                "); free some space on its disk, or make its folder writable, and start again";
      return r;
    case engine::SqlitePrefStore::State::BROKEN:
      break;
  }
  store.reset();
  const fs::path aside = dir / (std::string(kFile) + ".damaged-" + Stamp());
  fs::rename(file, aside, ec);
  if (ec) {
    r.error = "the save " + file.string() + " cannot be read and cannot be moved aside (" + ec.message() + ")";
    return r;
  }
  // The WAL belongs to the file it was written for: it moves with it and is read with it.
  MoveIfThere(fs::path(file.string() + "-wal"), fs::path(aside.string() + "-wal"));
  MoveIfThere(fs::path(file.string() + "-shm"), fs::path(aside.string() + "-shm"));
  std::map<std::string, std::string> rows = engine::SqlitePrefStore::Salvage(aside);
  const size_t from_damaged = rows.size();
  std::string backup_name;
  std::map<std::string, std::string> first_kept;
  for (const fs::path& b : Backups(dir)) {
    auto kept = engine::SqlitePrefStore::Salvage(b);
    if (kept.empty()) continue;
    // A backup of a fresh profile is passed over for an older one that holds the progress.
    if (!HoldsProgress(kept)) {
      if (first_kept.empty()) {
        first_kept = std::move(kept);
        backup_name = b.filename().string();
      }
      continue;
    }
    first_kept = std::move(kept);
    backup_name = b.filename().string();
    break;
  }
  for (const auto& kv : first_kept) rows.insert(kv);
  auto fresh = std::make_shared<engine::SqlitePrefStore>(file);
  if (!fresh->ok() || !fresh->Import(rows)) {
    r.error = "the save " + file.string() + " was damaged (kept as " + aside.filename().string() +
              ") and no new save can be made there (" + (fresh->ok() ? fresh->write_error() : fresh->open_error()) +
              "); free some space on its disk and start again";
    return r;
  }
  RemoveSideFiles(aside);
  r.store = std::move(fresh);
  r.notice = "The save was damaged and has been kept as " + aside.filename().string() + ". " +
             std::to_string(from_damaged) + " saved values were recovered from it";
  if (!backup_name.empty())
    r.notice += " and " + std::to_string(rows.size() - from_damaged) + " from the backup " + backup_name;
  r.notice += ".";
  if (backup_name.empty())
    r.says.push_back({SAVE_DAMAGED, {aside.filename().string(), std::to_string(from_damaged)}});
  else
    r.says.push_back({SAVE_DAMAGED_AND_BACKUP, {aside.filename().string(), std::to_string(from_damaged),
                                               std::to_string(rows.size() - from_damaged), backup_name}});
  engine::Log::Error(r.notice);
  return r;
}

std::string SaveFile::Say(const std::vector<Sentence>& says) {
  std::string text;
  for (const Sentence& s : says) {
    if (!text.empty()) text += ' ';
    text += GameLanguage::Format(s.word, s.args);
  }
  return text;
}

void SaveFile::RecoverEmpty(engine::SqlitePrefStore& store, const fs::path& dir, Opened& r) {
  const auto damaged = DamagedStores(dir);
  const auto backups = Backups(dir);
  if (damaged.empty() && backups.empty()) return;
  // The newest backup that holds progress, else the newest that holds anything.
  fs::path backup;
  std::map<std::string, std::string> from_backup;
  for (const fs::path& b : backups) {
    auto rows = engine::SqlitePrefStore::Salvage(b);
    if (rows.empty()) continue;
    const bool progress = HoldsProgress(rows);
    if (backup.empty() || progress) {
      backup = b;
      from_backup = std::move(rows);
    }
    if (progress) break;
  }
  // A damaged store written after that backup was made (a salvage killed half way) is the
  // newer of the two; its rows win, and the backup fills in the rest.
  std::map<std::string, std::string> rows;
  std::vector<std::string> sources;
  std::error_code ec;
  bool took_damaged = false;
  if (!damaged.empty()) {
    const bool newer = backup.empty() || fs::last_write_time(damaged.front(), ec) >= fs::last_write_time(backup, ec);
    if (newer) {
      took_damaged = true;
      rows = engine::SqlitePrefStore::Salvage(damaged.front());
      if (!rows.empty()) sources.push_back(damaged.front().filename().string());
    }
  }
  const size_t before = rows.size();
  for (const auto& kv : from_backup) rows.insert(kv);
  if (rows.size() > before) sources.push_back(backup.filename().string());
  // Nothing there beyond what a first start writes: a fresh profile is what it was.
  if (rows.empty() || !HoldsProgress(rows)) return;
  std::string names;
  for (const std::string& n : sources) names += (names.empty() ? "" : " and ") + n;
  if (!store.Import(rows)) {
    r.notice = "The save " + store.file().string() + " was empty; its values could not be taken back from " + names +
               " (" + store.write_error() + "), which are kept.";
    engine::Log::Error(r.notice);
    return;
  }
  if (took_damaged) RemoveSideFiles(damaged.front());
  r.notice = "The save was empty or missing; " + std::to_string(rows.size()) + " saved values were restored from " +
             names + ".";
  r.says.push_back({SAVE_EMPTY_RESTORED, {std::to_string(rows.size()), names}});
  engine::Log::Error(r.notice);
}

SaveFile::Opened SaveFile::Start(const fs::path& dir, bool backup) {
  Opened r;
  r.error = Pebblekit::KeyCheck::KeySettingError();
  if (!r.error.empty()) return r;
  r = Open(dir);
  if (!r.store) return r;
  if (std::string e = Pebblekit::KeyCheck::Verify(*r.store); !e.empty()) {
    r.store.reset();
    r.error = e + ": " + (dir / kFile).string();
    return r;
  }
  if (r.store->ok()) {
    const std::string repaired = RepairFromBackups(*r.store, dir, &r.says);
    if (!repaired.empty()) r.notice += (r.notice.empty() ? "" : " ") + repaired;
    if (backup) Backup(*r.store, dir);
  }
  return r;
}

std::string SaveFile::RepairFromBackups(engine::SqlitePrefStore& store, const fs::path& dir,
                                           std::vector<Sentence>* says) {
  std::vector<std::string> broken;
  for (const auto& [key, value] : store.Values())
    if (!Whole(value)) broken.push_back(key);
  if (broken.empty()) return "";
  std::vector<std::string> restored;
  std::string from;
  for (const fs::path& b : Backups(dir)) {
    const auto rows = engine::SqlitePrefStore::Salvage(b);
    for (auto it = broken.begin(); it != broken.end();) {
      const auto row = rows.find(*it);
      if (row != rows.end() && Whole(row->second) && store.SetString(*it, row->second)) {
        restored.push_back(*it);
        if (from.empty()) from = b.filename().string();
        it = broken.erase(it);
      } else {
        ++it;
      }
    }
    if (broken.empty()) break;
  }
  for (const std::string& key : broken) engine::Log::Error("the saved value {} is damaged and no backup holds it whole", key);
  if (restored.empty()) return "";
  std::string keys;
  for (const std::string& k : restored) keys += (keys.empty() ? "" : ", ") + k;
  const std::string notice = std::to_string(restored.size()) + " damaged saved values (" + keys +
                             ") were restored from the backup " + from + ".";
  engine::Log::Error(notice);
  if (says) says->push_back({SAVE_RESTORED, {std::to_string(restored.size()), keys, from}});
  return notice;
}

bool SaveFile::Backup(engine::SqlitePrefStore& store, const fs::path& dir) {
  if (store.Values().empty()) return true;
  std::error_code ec;
  const fs::path backups = dir / kBackupDir;
  fs::create_directories(backups, ec);
  if (!IsOwnFolder(backups)) {
    engine::Log::Error("{} is not a folder (a link?): no backup made, nothing in it touched", backups.string());
    return false;
  }
  const auto existing = Backups(dir);
  uint64_t seq = 0;
  for (const fs::path& b : existing) seq = std::max(seq, SequenceOf(b.filename().string()));
  char number[24];
  std::snprintf(number, sizeof number, "%010llu", static_cast<unsigned long long>(seq + 1));
  const fs::path final_name = backups / ("prefs-s" + std::string(number) + "-" + Stamp() + ".db");
  const fs::path part = fs::path(final_name.string() + ".part");
  // What killed backups left: the part file and its journal.
  for (const auto& e : fs::directory_iterator(backups, ec))
    if (e.path().filename().string().find(".db.part") != std::string::npos) fs::remove(e.path(), ec);
  // Made under another name and renamed once whole: a kill mid-copy leaves no half backup.
  bool ok = store.BackupTo(part);
  if (ok) {
    fs::rename(part, final_name, ec);
    ok = !ec;
  }
  for (const char* suffix : {"", "-journal"}) fs::remove(fs::path(part.string() + suffix), ec);
  const auto all = Backups(dir);
  // The newest ones are kept; past them, one that holds progress while none of those does (a
  // save that went empty unnoticed must not rotate its last good copy out).
  bool kept_progress = false;
  for (size_t i = 0; i < all.size() && i < size_t(kKeepBackups) && !kept_progress; ++i)
    kept_progress = HoldsProgress(engine::SqlitePrefStore::Salvage(all[i]));
  for (size_t i = kKeepBackups; i < all.size(); ++i) {
    if (!kept_progress && HoldsProgress(engine::SqlitePrefStore::Salvage(all[i]))) {
      kept_progress = true;
      continue;
    }
    fs::remove(all[i], ec);
  }
  if (!ok) engine::Log::Error("cannot make a backup of the save in {}", backups.string());
  return ok;
}
