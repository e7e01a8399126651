/*
 * Runs SaveFile against real SQLite stores in a temporary folder: starts on lost or broken saves,
 * backup rotation and order, leftovers, and a linked backup folder. Profile and Write make a save
 * whose coin count tells which copy survived; a test then damages files or takes backups and reads
 * that count back. Stores and streams on the save are closed before its files are removed, renamed
 * or overwritten, by inner scopes or by the helpers' own locals.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/ProfileKeys.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "framework/DataEncryption.h"
#include "shell/SaveFile.h"

namespace fs = std::filesystem;
using Pebblekit::DataEncryption;

namespace {

// A profile as a first start writes it, with the coins given (1000: a fresh one).
std::map<std::string, std::string> Profile(int64_t coins) {
  std::map<std::string, std::string> plain = {{ProfileKeys::coin.key, std::to_string(coins)},
                                              {ProfileKeys::teach_process.key, "0"},
                                              {ProfileKeys::best_depth.key, "0"},
                                              {ProfileKeys::fish_line_strength_level.key, "1"},
                                              {ProfileKeys::fish_line_length_level.key, "1"},
                                              {ProfileKeys::offline_income_level.key, "1"}};
  // The loop ends on the map's size, not on i: six named rows plus k0 to k19 make 26, so one more
  // named row means one filler fewer.
  for (int i = 0; plain.size() < 26; ++i) plain["k" + std::to_string(i)] = std::to_string(i * 7);
  std::map<std::string, std::string> rows;
  // Only values are encrypted. Keys stay plain, so Coins can look its row up by name and decipher
  // just the value.
  for (const auto& [k, v] : plain) rows[k] = DataEncryption::Encrypt(v);
  return rows;
}

std::string Coins(engine::PrefStore& store) { return DataEncryption::Decipher(store.GetString(ProfileKeys::coin.key)); }

class SaveFileSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Reset();
    engine::Log::SetConsole(false);
    // Process id and test name keep test processes running side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("delvora-savesafe-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Fresh();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload doesn't throw, so a failed cleanup can't fail a test. Fresh uses the
    // throwing one, since a test must not begin on old files.
    fs::remove_all(dir_, ec);
  }
  void Fresh() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path File() const { return dir_ / SaveFile::kFile; }
  // A failed ASSERT here leaves only this helper; the calling test records the failure and runs
  // on.
  void Write(const std::map<std::string, std::string>& rows) {
    engine::SqlitePrefStore store(File());
    ASSERT_TRUE(store.Import(rows));
  }
  // A start as the game makes it; the store is closed again.
  std::string StartCoins(std::string* notice = nullptr) {
    SaveFile::Opened r = SaveFile::Start(dir_);
    if (notice) *notice = r.notice;
    // ASSERT needs a void function, so a failed start comes back as text and shows up in the
    // caller's comparison with the expected coins.
    return r.store ? Coins(*r.store) : "no store: " + r.error;
  }
  // The sidecars go too, as a WAL left behind would belong to the old database and not to the next
  // one under this name. Removing an absent file is no error.
  void RemoveStore() {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File().string() + suffix);
  }

  fs::path dir_;
};

// The save emptied, missing or half salvaged beside backups: the progress comes back, and
// five more starts do not rotate it out.
TEST_F(SaveFileSafetyTest, AnEmptyOrMissingSaveBesideBackupsGoesThroughSalvage) {
  enum class Loss { ZERO_LENGTH, MISSING, EMPTY_TABLE, KILLED_AT_SECOND_RENAME };
  const std::pair<const char*, Loss> cases[] = {{"zero-length", Loss::ZERO_LENGTH},
                                                {"missing", Loss::MISSING},
                                                {"empty table", Loss::EMPTY_TABLE},
                                                {"salvage killed at its second rename", Loss::KILLED_AT_SECOND_RENAME}};
  for (const auto& [name, loss] : cases) {
    SCOPED_TRACE(name);
    Fresh();
    Write(Profile(6238));
    // Besides checking the save, this start takes the backup that the damaged save is later
    // restored from.
    ASSERT_EQ(StartCoins(), "6238");
    switch (loss) {
      case Loss::ZERO_LENGTH:
        RemoveStore();
        std::ofstream(File(), std::ios::trunc).close();
        break;
      case Loss::MISSING:
        RemoveStore();
        break;
      case Loss::EMPTY_TABLE:
        RemoveStore();
        // The temporary store creates a database without rows and closes it at the end of the
        // statement.
        ASSERT_TRUE(engine::SqlitePrefStore(File()).ok());
        break;
      case Loss::KILLED_AT_SECOND_RENAME: {
        {
          // Opening for both in and out keeps the rest of the file; only the first 100 bytes,
          // SQLite's database header, are overwritten.
          std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
          f.write(std::string(100, '\x5a').data(), 100);
        }
        // The database already has its damaged name while the WAL keeps the old one: the state
        // between the two renames.
        std::ofstream(File().string() + "-wal", std::ios::trunc).close();
        fs::rename(File(), dir_ / "prefs.db.damaged-20270102-101010-000");
        break;
      }
    }
    std::string notice;
    EXPECT_EQ(StartCoins(&notice), "6238");
    EXPECT_NE(notice.find("restored from"), std::string::npos) << notice;
    // Every start adds a backup, so this many would push out the one restored from if the restored
    // save had not itself been backed up.
    for (int i = 0; i < SaveFile::kKeepBackups; ++i) EXPECT_EQ(StartCoins(), "6238");
    if (loss == Loss::KILLED_AT_SECOND_RENAME) {
      // The WAL went with the damaged store, and went once its rows were taken.
      EXPECT_FALSE(fs::exists(File().string() + ".damaged-20270102-101010-000-wal"));
      EXPECT_TRUE(fs::exists(File().string() + ".damaged-20270102-101010-000"));
    }
  }
}

TEST_F(SaveFileSafetyTest, RotationKeepsTheLastBackupThatHoldsProgress) {
  Write(Profile(6238));
  {
    engine::SqlitePrefStore store(File());
    ASSERT_TRUE(SaveFile::Backup(store, dir_));
  }
  RemoveStore();
  Write(Profile(1000));
  engine::SqlitePrefStore fresh(File());
  // With five kept, eight backups at 1000 coins follow the one at 6238. Plain rotation would drop
  // the latter; instead it stays as a sixth, last in the newest-first list.
  for (int i = 0; i < SaveFile::kKeepBackups + 3; ++i) ASSERT_TRUE(SaveFile::Backup(fresh, dir_));
  const auto all = SaveFile::Backups(dir_);
  ASSERT_EQ(all.size(), size_t(SaveFile::kKeepBackups + 1));
  engine::SqlitePrefStore oldest(all.back());
  EXPECT_EQ(Coins(oldest), "6238");
  // Once a newer backup holds progress, the old one rotates out as usual.
  ASSERT_TRUE(fresh.SetString(ProfileKeys::coin.key, DataEncryption::Encrypt("7000")));
  ASSERT_TRUE(SaveFile::Backup(fresh, dir_));
  EXPECT_EQ(SaveFile::Backups(dir_).size(), size_t(SaveFile::kKeepBackups));
}

// Backups a clock that ran ahead named in the future (older builds named them by the time
// alone): the ones made after it was set right are still the newest, and salvage takes them.
TEST_F(SaveFileSafetyTest, BackupsAreOrderedBySequenceNotByTheClock) {
  Write(Profile(1855));
  fs::create_directories(dir_ / SaveFile::kBackupDir);
  {
    engine::SqlitePrefStore store(File());
    // Names run from 20991230 to 20991234, all holding 1855 coins. Three numbered backups with
    // 8844 follow, making eight; the five kept are those three, then 1234 and 1233.
    for (int i = 0; i < SaveFile::kKeepBackups; ++i)
      ASSERT_TRUE(store.BackupTo(dir_ / SaveFile::kBackupDir / ("prefs-2099123" + std::to_string(i) +
                                                                  "-000000-000-00.db")));
    ASSERT_TRUE(store.SetString(ProfileKeys::coin.key, DataEncryption::Encrypt("8844")));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SaveFile::Backup(store, dir_));
  }
  const auto all = SaveFile::Backups(dir_);
  ASSERT_EQ(all.size(), size_t(SaveFile::kKeepBackups));
  for (size_t i = 0; i < 3; ++i) {
    engine::SqlitePrefStore b(all[i]);
    EXPECT_EQ(Coins(b), "8844") << all[i];
  }
  // The time-named ones still read, oldest last.
  EXPECT_EQ(all[3].filename().string(), "prefs-20991234-000000-000-00.db");
  EXPECT_EQ(all[4].filename().string(), "prefs-20991233-000000-000-00.db");
  {
    std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
    f.write(std::string(100, '\x5a').data(), 100);
  }
  // Without the WAL, SQLite has no newer pages to read over the broken header. A result of 1855
  // would mean a time-named backup was chosen.
  fs::remove(File().string() + "-wal");
  EXPECT_EQ(StartCoins(), "8844");
}

TEST_F(SaveFileSafetyTest, BackupsLeaveNothingBehindAndALinkedFolderAlone) {
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case c : {Case{"killed backups' leftovers", false}, Case{"backups is a link", true}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    Write(Profile(5000));
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    // Six names in the backup pattern are one more than the five kept, so pruning through the link
    // would delete at least one.
    const std::vector<std::string> planted = {"prefs-20270101-000000-000-00.db", "prefs-20270101-000000-000-01.db",
                                              "prefs-20270101-000000-000-02.db", "prefs-20270101-000000-000-03.db",
                                              "prefs-20270101-000000-000-04.db", "prefs-20270101-000000-000-05.db"};
    const fs::path backups = dir_ / SaveFile::kBackupDir;
    if (c.link) {
      for (const auto& n : planted) std::ofstream(elsewhere / n) << "the player's own file";
      fs::create_directory_symlink(elsewhere, backups);
    } else {
      fs::create_directories(backups);
      std::ofstream(backups / "prefs-s0000000001-20270101-000000-000.db.part") << "half";
      std::ofstream(backups / "prefs-s0000000001-20270101-000000-000.db.part-journal") << "half";
    }
    engine::SqlitePrefStore store(File());
    // Through a link, Backup must refuse and return false; beside mere leftovers it must succeed.
    EXPECT_EQ(SaveFile::Backup(store, dir_), !c.link);
    if (c.link) {
      for (const auto& n : planted) EXPECT_TRUE(fs::exists(elsewhere / n)) << n;
      EXPECT_TRUE(SaveFile::Backups(dir_).empty());
    } else {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(backups)) names.push_back(e.path().filename().string());
      // The single entry is the new backup: both the partial file and its journal were cleared
      // away.
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].find(".part"), std::string::npos) << names[0];
    }
  }
}

TEST_F(SaveFileSafetyTest, APlaybackTakesNoBackup) {
  Write(Profile(5000));
  // The temporary result closes its store at the end of the statement, before the second start
  // opens the same file.
  ASSERT_NE(SaveFile::Start(dir_).store, nullptr);
  const auto before = SaveFile::Backups(dir_);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_NE(SaveFile::Start(dir_, false).store, nullptr);
  // Comparing paths, not just the count, also catches a backup that was replaced by another.
  EXPECT_EQ(SaveFile::Backups(dir_), before);
}

}  // namespace
