/*
 * Opens the save at startup, mends it from its own backups and then makes a new backup. Start is
 * the full path: key setting, Open, key check against the store, repair, backup. Open deals with a
 * database that is broken as a whole, by moving it aside and filling a new one with salvaged rows;
 * RepairFromBackups deals with a readable database in which single values are damaged. The result
 * carries a store or an error, with a notice for the log and the same facts as word ids in says,
 * which Say turns into the player's language.
 */
#include "desktop/DesktopSave.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <system_error>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"
#include "framework/DataEncryption.h"
#include "framework/KeyCheck.h"

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a link whose target is gone is moved too. Errors are
// dropped, as the side files need not exist.
void MoveIfThere(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
}

// A stored value that still deciphers to the text a save holds (printable ASCII: numbers, lists,
// markers). A flipped bit fails the padding or turns a block into noise.
bool Whole(const std::string& value) {
  // A throw from Decipher and a byte outside 0x20 to 0x7e both mean damaged; the throw must not
  // get out, since callers test many values in a row.
  try {
    for (const unsigned char c : Pebblekit::DataEncryption::Decipher(value))
      if (c < 0x20 || c > 0x7e) return false;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// More than 9 characters means at least one between "prefs-" and ".db". Testing the size first
// also keeps size() - 3 from wrapping on a short name. A ".part" file fails the ending, so an
// unfinished copy is not taken for a backup.
bool IsBackupName(const std::string& name) {
  return name.rfind("prefs-", 0) == 0 && name.size() > 9 && name.compare(name.size() - 3, 3, ".db") == 0;
}

}  // namespace

// The fields are zero-padded to a fixed width so that text order is time order: 7 ms is written
// 007, where a bare 7 would sort after 12.
std::string DesktopSave::Stamp() {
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

// Newest first: the readers take the first backup that helps, and Backup deletes from the tail.
std::vector<fs::path> DesktopSave::Backups(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With ec passed, a missing backup dir gives an empty range instead of a throw.
  for (const auto& e : fs::directory_iterator(dir / kBackupDir, ec))
    if (e.is_regular_file(ec) && IsBackupName(e.path().filename().string())) out.push_back(e.path());
  // The names hold the UTC time, so their order is the order they were made in.
  std::sort(out.rbegin(), out.rend());
  return out;
}

DesktopSave::Opened DesktopSave::Open(const fs::path& dir) {
  Opened r;
  const fs::path file = dir / kFile;
  auto store = std::make_shared<engine::SqlitePrefStore>(file);
  switch (store->state()) {
    case engine::SqlitePrefStore::State::WRITABLE:
      // A save an earlier build left readable by everyone is the player's alone from now on.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        fs::permissions(file.string() + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
      }
      r.store = std::move(store);
      return r;
    case engine::SqlitePrefStore::State::READ_ONLY:
      r.store = std::move(store);
      r.notice = "Progress will not be saved: the save " + file.string() +
                 " cannot be written. Everything saved before is kept.";
      r.says.push_back({SAVE_READ_ONLY, {file.string()}});
      engine::Log::Error(r.notice);
      return r;
    case engine::SqlitePrefStore::State::FAILED:
      r.error = "cannot open or create the save " + file.string();
      return r;
    case engine::SqlitePrefStore::State::BROKEN:
      break;
  }
  // This is the sole reference, so the store is destroyed and has let go of the file before it is
  // renamed.
  store.reset();
  const fs::path aside = dir / (std::string(kFile) + ".damaged-" + Stamp());
  std::error_code ec;
  fs::rename(file, aside, ec);
  // Without the move a new store would open the same damaged file again, so this ends the attempt.
  if (ec) {
    r.error = "the save " + file.string() + " cannot be read and cannot be moved aside (" + ec.message() + ")";
    return r;
  }
  // The WAL belongs to the file it was written for: it moves with it and is read with it.
  MoveIfThere(fs::path(file.string() + "-wal"), fs::path(aside.string() + "-wal"));
  MoveIfThere(fs::path(file.string() + "-shm"), fs::path(aside.string() + "-shm"));
  std::map<std::string, std::string> rows = engine::SqlitePrefStore::Salvage(aside);
  // Counted before the backup is merged in, so the difference later is what the backup added: 40
  // salvaged rows and a backup of 45 sharing 38 of them give 40 and 7.
  const size_t from_damaged = rows.size();
  std::string backup_name;
  for (const fs::path& b : Backups(dir)) {
    const auto kept = engine::SqlitePrefStore::Salvage(b);
    if (kept.empty()) continue;
    // insert leaves a key that is already there alone, so a value salvaged from the damaged save
    // wins over the older one in the backup.
    for (const auto& kv : kept) rows.insert(kv);
    backup_name = b.filename().string();
    // Backups are not mixed here: the newest one that yields rows is the one used.
    break;
  }
  auto fresh = std::make_shared<engine::SqlitePrefStore>(file);
  if (!fresh->ok() || !fresh->Import(rows)) {
    r.error = "the save " + file.string() + " was damaged (kept as " + aside.filename().string() +
              ") and no new save can be made there";
    return r;
  }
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

std::string DesktopSave::Say(const std::vector<Sentence>& says) {
  std::string text;
  for (const Sentence& s : says) {
    if (!text.empty()) text += ' ';
    text += GameLanguage::Format(s.word, s.args);
  }
  return text;
}

DesktopSave::Opened DesktopSave::Start(const fs::path& dir) {
  Opened r;
  r.error = Pebblekit::KeyCheck::KeySettingError();
  // A bad key setting ends the start before the save is opened.
  if (!r.error.empty()) return r;
  r = Open(dir);
  if (!r.store) return r;
  // A store that fails the check is dropped ahead of the repair and the backup, so it is not
  // rewritten from old values and pushes no older backup out.
  if (std::string e = Pebblekit::KeyCheck::Verify(*r.store); !e.empty()) {
    r.store.reset();
    r.error = e + ": " + (dir / kFile).string();
    return r;
  }
  if (r.store->ok()) {
    const std::string repaired = RepairFromBackups(*r.store, dir, &r.says);
    if (!repaired.empty()) r.notice += (r.notice.empty() ? "" : " ") + repaired;
    // After the repair, so that the new backup holds the restored values.
    Backup(*r.store, dir);
  }
  return r;
}

std::string DesktopSave::RepairFromBackups(engine::SqlitePrefStore& store, const fs::path& dir,
                                           std::vector<Sentence>* says) {
  std::vector<std::string> broken;
  // The damaged keys are gathered first, and the store is written once the walk over its values
  // has ended.
  for (const auto& [key, value] : store.Values())
    if (!Whole(value)) broken.push_back(key);
  if (broken.empty()) return "";
  std::vector<std::string> restored;
  std::string from;
  // Works key by key from the newest backup to the oldest: a key that is damaged in the newest one
  // too stays in broken and is looked up in the next.
  for (const fs::path& b : Backups(dir)) {
    const auto rows = engine::SqlitePrefStore::Salvage(b);
    for (auto it = broken.begin(); it != broken.end();) {
      const auto row = rows.find(*it);
      // SetString comes last, so it runs just for a whole value; if the write is refused the key
      // stays in broken.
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

bool DesktopSave::Backup(engine::SqlitePrefStore& store, const fs::path& dir) {
  // Nothing to copy is not a failure, and an empty copy would push out a backup that holds values.
  if (store.Values().empty()) return true;
  std::error_code ec;
  const fs::path backups = dir / kBackupDir;
  fs::create_directories(backups, ec);
  // Two starts within a millisecond get a sequence number, which keeps the names in order.
  const std::string stamp = Stamp();
  fs::path final_name;
  // The empty name lets the first round run; later rounds go on while the name is taken, so "-00"
  // is followed by "-01".
  for (int seq = 0; seq < 100 && (final_name.empty() || fs::exists(final_name, ec)); ++seq) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%02d", seq);
    final_name = backups / ("prefs-" + stamp + suffix + ".db");
  }
  const fs::path part = fs::path(final_name.string() + ".part");
  fs::remove(part, ec);
  // Made under another name and renamed once whole: a kill mid-copy leaves no half backup.
  bool ok = store.BackupTo(part);
  if (ok) {
    fs::rename(part, final_name, ec);
    ok = !ec;
  }
  // Clears partial copies left by earlier runs. This run's own is removed below, which does
  // nothing if the rename has already taken it away.
  for (const auto& e : fs::directory_iterator(backups, ec))
    if (e.path().extension() == ".part" && e.path() != part) fs::remove(e.path(), ec);
  fs::remove(part, ec);
  const auto all = Backups(dir);
  // The list is newest first, so the entries from kKeepBackups on are the oldest: keeping 5 of 7
  // would remove indices 5 and 6.
  for (size_t i = kKeepBackups; i < all.size(); ++i) fs::remove(all[i], ec);
  if (!ok) engine::Log::Error("cannot make a backup of the save in {}", backups.string());
  return ok;
}
