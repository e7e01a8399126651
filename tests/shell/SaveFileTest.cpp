/*
 * Checks how a save is opened, backed up, restored and refused, using real SQLite files in a
 * temporary directory. Tests seed a store with enciphered rows through the fixture's Write, change
 * the files or the settings where the scenario needs it, then look at what SaveFile returns and
 * what is left on disk. Start is used where the cipher key matters, Open where only the state of
 * the store does. Stores that seed or damage the file live in short scopes so that they are closed
 * before the next step touches it.
 */
#include "shell/SaveFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/ProfileKeys.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "framework/DataEncryption.h"
#include "framework/KeyCheck.h"

namespace fs = std::filesystem;
using Pebblekit::DataEncryption;

namespace {

// Exactly 32 bytes, which the "one byte too long" case relies on to get 33. Tests that call Start
// without an override need the settings to yield this same key after a Reset, or the profiles
// written here would be refused.
const std::string kShippedKey = "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya";

// A saved profile of 26 values (the shape of a real one), each enciphered under a key.
std::map<std::string, std::string> ProfileRows(const std::string& key, int64_t coins) {
  // Three named rows plus k0 to k22 make the 26. Later tests use k1 (plain value 7) and k3 (plain
  // value 21) as the values they damage, so those names must stay in the fill.
  std::map<std::string, std::string> plain = {{ProfileKeys::coin.key, std::to_string(coins)},
                                              {ProfileKeys::normal_item_picture.key, "2,1,0,0"},
                                              {ProfileKeys::rare_item_picture.key, "0,2,1,0"}};
  // Bounded by the size of the map, not by a fixed count, so adding another named row above still
  // gives 26 in total.
  for (int i = 0; plain.size() < 26; ++i) plain["k" + std::to_string(i)] = std::to_string(i * 7);
  std::map<std::string, std::string> rows;
  // Only the values are enciphered. The keys stay readable, which is how a notice can name them.
  for (const auto& [k, v] : plain) rows[k] = DataEncryption::Encrypt(v, key);
  return rows;
}

// Every file below dir with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keyed by the path relative to dir and holding regular files only. Comparing two snapshots
  // therefore also catches a file that was added, renamed or removed, but not a change to an empty
  // folder.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// What the screen says about the save in English, from the shipped words: the same as the
// console's notice.
std::string OnScreenInEnglish(const SaveFile::Opened& r) {
  // The word tables are process-wide, so they are loaded by the first caller and reused by later
  // ones.
  if (LoadConfigData::_Config_ExtraWordsManager.GetList().empty()) LoadConfigData::Init();
  GameLanguage::SetLanguage(GameLanguage::en);
  return SaveFile::Say(r.says);
}

// Gives each test a directory named by process and test, so programs running in parallel do not
// meet. Settings are reset on both sides of a test because an overridden cipher_key would
// otherwise carry over into the next one.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Reset();
    engine::Log::SetConsole(false);
    engine::Log::ClearCaptured();
    dir_ = fs::temp_directory_path() /
           ("delvora-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a directory left by an interrupted run is cleared
    // first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    engine::Settings::Reset();
    // With an error code the removal cannot throw, so a failed clean-up does not turn into a
    // failed test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path File() const { return dir_ / SaveFile::kFile; }

  // The store closes when this returns, leaving the file free to be damaged or reopened. An ASSERT
  // here records the failure but leaves only this helper, so the calling test still goes on.
  void Write(const std::map<std::string, std::string>& rows) {
    engine::SqlitePrefStore store(File());
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.Import(rows));
  }

  fs::path dir_;
};

}  // namespace

// Runs six keys against two kinds of profile. A key of the wrong length is reported by its length,
// an empty one as missing, and a well-formed but different one only shows itself when the saved
// values do not decipher.
TEST_F(SaveFileTest, AKeyThatDoesNotFitTheProfileStopsBeforeAnyWrite) {
  struct Case {
    const char* name;
    std::string key;
    const char* says;
  };
  const Case cases[] = {
      {"too short", "short", "5 bytes long"},
      {"a JSON number in the settings", "12345", "5 bytes long"},
      {"one byte too long", kShippedKey + "x", "33 bytes long"},
      {"missing", "", "missing"},
      {"another valid 32-byte key", "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0Pp", "saved under another key"},
      {"another valid 16-byte key", "Aa1Bb2Cc3Dd4Ee5F", "saved under another key"},
  };
  // Profiles with the check value (this build's) and without it (an earlier build's).
  for (const bool with_check : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_check ? ", checked profile" : ", earlier profile"));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      auto rows = ProfileRows(kShippedKey, 4137);
      // The check row is a known text under the right key. Without it Start has only the 26
      // ordinary values to judge a key by, and must reach the same verdict.
      if (with_check) rows[Pebblekit::KeyCheck::kKey] = DataEncryption::Encrypt(Pebblekit::KeyCheck::kText, kShippedKey);
      Write(rows);
      // Taken once Write has closed its store, so a difference afterwards comes from Start,
      // including a backup or side file it might leave.
      const auto before = Snapshot(dir_);
      engine::Settings::Override("cipher_key", c.key);
      const SaveFile::Opened r = SaveFile::Start(dir_);
      EXPECT_EQ(r.store, nullptr);
      EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
      EXPECT_TRUE(Snapshot(dir_) == before);
    }
  }
}

TEST_F(SaveFileTest, AnEarlierProfileGainsTheCheckValueAndLosesNothing) {
  const auto rows = ProfileRows(kShippedKey, 4137);
  Write(rows);
  // A damaged value or two does not make the right key look wrong.
  {
    engine::SqlitePrefStore store(File());
    // Not Base64, so k1 cannot be deciphered under any key, while the other 25 values still fit
    // the right one.
    ASSERT_TRUE(store.SetString("k1", "%%%"));
  }
  SaveFile::Opened r = SaveFile::Start(dir_);
  ASSERT_NE(r.store, nullptr) << r.error;
  // Silent although k1 is damaged: no backup exists, so nothing was restored that could be
  // reported.
  EXPECT_TRUE(r.notice.empty());
  EXPECT_TRUE(r.store->HasKey(Pebblekit::KeyCheck::kKey));
  for (const auto& [k, v] : rows)
    if (k != "k1") {
      // Compares the enciphered text itself, so a value that was deciphered and written back in
      // another form would fail too.
      EXPECT_EQ(r.store->GetString(k), v) << k;
    }
  EXPECT_EQ(DataEncryption::Decipher(r.store->GetString(ProfileKeys::coin.key), kShippedKey), "4137");
  // Releases the file before Start opens it again under another key.
  r.store.reset();
  // From now on another key is refused even though the check value is all it reads.
  engine::Settings::Override("cipher_key", "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0Pp");
  EXPECT_EQ(SaveFile::Start(dir_).store, nullptr);
  engine::Settings::Reset();
  // With the override gone the right key opens the profile, so the refusal just before did not
  // spoil it.
  EXPECT_NE(SaveFile::Start(dir_).store, nullptr);
}

// Each case saves 4137 coins, optionally backs that up, then saves 5000, so the coin value found
// afterwards tells which source a row came from. The damage is done with the store closed.
TEST_F(SaveFileTest, AnUnreadableStoreIsMovedAsideAndItsRowsSalvaged) {
  enum class Damage { HEADER, TRUNCATED, JUNK, WRONG_SCHEMA, FOLDER, TABLE_PAGE };
  struct Case {
    const char* name;
    Damage damage;
    bool backup;
    // Where the coins come from: the damaged file (the newer value) or the backup.
    int64_t coins;
  };
  // Truncation keeps the newer 5000 even where a backup exists, so rows read from the damaged file
  // win over backed-up ones. Where nothing can be read from the file the backup's 4137 returns,
  // and -1 marks the case with neither source, which must end in an empty store.
  const Case cases[] = {
      {"corrupt header", Damage::HEADER, true, 4137},
      {"truncated", Damage::TRUNCATED, true, 5000},
      {"junk", Damage::JUNK, true, 4137},
      {"wrong schema", Damage::WRONG_SCHEMA, true, 4137},
      {"a folder", Damage::FOLDER, true, 4137},
      {"damaged table page", Damage::TABLE_PAGE, true, 4137},
      {"truncated, no backup", Damage::TRUNCATED, false, 5000},
      {"junk, no backup", Damage::JUNK, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const auto rows = ProfileRows(kShippedKey, 4137);
    Write(rows);
    if (c.backup) {
      engine::SqlitePrefStore store(File());
      ASSERT_TRUE(SaveFile::Backup(store, dir_));
    }
    {
      // Played on after the backup.
      engine::SqlitePrefStore store(File());
      ASSERT_TRUE(store.SetString(ProfileKeys::coin.key, DataEncryption::Encrypt("5000", kShippedKey)));
    }
    const auto size = fs::file_size(File());
    switch (c.damage) {
      case Damage::HEADER: {
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        // The SQLite file header is the first 100 bytes. Opening for both in and out overwrites
        // them in place and keeps the rest of the file.
        f.write(std::string(100, '\x5a').data(), 100);
        break;
      }
      case Damage::TRUNCATED:
        // The table's page survives, the key index after it does not.
        fs::resize_file(File(), size - 4096);
        break;
      case Damage::JUNK:
        std::ofstream(File(), std::ios::trunc) << "not a store at all, only text";
        break;
      case Damage::WRONG_SCHEMA: {
        // Leaves a sound SQLite database that lacks the expected table, so the damage shows only
        // when the schema is looked at.
        fs::remove(File());
        sqlite3* db = nullptr;
        sqlite3_open(File().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE other (x); INSERT INTO other VALUES (1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        break;
      }
      case Damage::FOLDER:
        fs::remove(File());
        // The inner folder makes the path a directory with content, so the test can later see that
        // the content moved along with it.
        fs::create_directories(File() / "inside");
        break;
      case Damage::TABLE_PAGE: {
        // The b-tree page header of the table (page 2) with a bad cell count.
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        // With 4096-byte pages, page 2 starts at byte 4096, and the cell count is the two bytes at
        // offset 3 of its header. Bytes 4099 and 4100 become ff ff, a claim of 65535 cells that no
        // such page can hold.
        f.seekp(4096 + 3);
        f.write("\xff\xff", 2);
        break;
      }
    }
    // The reference for the bytes that must survive the move, so it has to be taken after the
    // damage and before Open. In the folder case it has no prefs.db entry, since folders are not
    // recorded.
    const auto damaged = Snapshot(dir_);
    const SaveFile::Opened r = SaveFile::Open(dir_);
    ASSERT_NE(r.store, nullptr) << r.error;
    EXPECT_TRUE(r.store->ok());
    EXPECT_NE(r.notice.find("was damaged and has been kept as prefs.db.damaged-"), std::string::npos) << r.notice;
    // The notice must mention the backup exactly when there is one, even for the truncated file
    // whose coins come from the file itself.
    EXPECT_EQ(r.notice.find("from the backup") != std::string::npos, c.backup) << r.notice;
    EXPECT_EQ(OnScreenInEnglish(r), r.notice);
    // Never deleted: the damaged file (or folder) is beside the new store.
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      // rfind from position 0 tests for the prefix. The -wal and -shm companions may be moved
      // aside too and are not counted, so a single damaged store gives a single name.
      if (name.rfind("prefs.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        kept.push_back(name);
    }
    ASSERT_EQ(kept.size(), 1u);
    if (c.damage == Damage::FOLDER) {
      EXPECT_TRUE(fs::is_directory(dir_ / kept[0] / "inside"));
    } else {
      // Compared by equality only: the bytes are not worth printing.
      EXPECT_TRUE(damaged.at("prefs.db") == Snapshot(dir_).at(kept[0]));
    }
    if (c.coins < 0) {
      EXPECT_TRUE(r.store->Values().empty());
    } else {
      for (const auto& [k, v] : rows)
        if (k != ProfileKeys::coin.key) {
          EXPECT_EQ(r.store->GetString(k), v) << k;
        }
      EXPECT_EQ(DataEncryption::Decipher(r.store->GetString(ProfileKeys::coin.key), kShippedKey),
                std::to_string(c.coins));
    }
    // The next start finds a sound store and says nothing.
    const auto values = r.store->Values();
    const_cast<SaveFile::Opened&>(r).store.reset();
    const SaveFile::Opened again = SaveFile::Open(dir_);
    ASSERT_NE(again.store, nullptr);
    EXPECT_TRUE(again.notice.empty()) << again.notice;
    EXPECT_EQ(again.store->Values(), values);
  }
}

// Starts from read access for owner, group and others and expects owner read and write alone. The
// store is still open during the check, so the companion files that exist at that moment are
// covered as well.
TEST_F(SaveFileTest, ASaveLeftReadableByEveryoneBecomesPrivate) {
  Write(ProfileRows(kShippedKey, 1));
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  const SaveFile::Opened r = SaveFile::Open(dir_);
  ASSERT_NE(r.store, nullptr);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path p = File().string() + suffix;
    if (fs::exists(p)) {
      EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << p;
    }
  }
}

// Makes three backups more than are kept, with coins 100, 101, 102 and so on. The three oldest
// must be gone, so the oldest one left holds 103.
TEST_F(SaveFileTest, BackupsRollAndRestoreTheStore) {
  Write(ProfileRows(kShippedKey, 1));
  engine::SqlitePrefStore store(File());
  for (int i = 0; i < SaveFile::kKeepBackups + 3; ++i) {
    ASSERT_TRUE(store.SetString(ProfileKeys::coin.key, DataEncryption::Encrypt(std::to_string(100 + i), kShippedKey)));
    ASSERT_TRUE(SaveFile::Backup(store, dir_));
  }
  const auto backups = SaveFile::Backups(dir_);
  ASSERT_EQ(backups.size(), static_cast<size_t>(SaveFile::kKeepBackups));
  // Newest first, each a whole store of its moment.
  for (size_t i = 0; i < backups.size(); ++i) {
    engine::SqlitePrefStore copy(backups[i]);
    ASSERT_TRUE(copy.ok()) << backups[i];
    // The last round wrote 100 + kKeepBackups + 2, which belongs to index 0. Each step back in the
    // list is one less.
    EXPECT_EQ(DataEncryption::Decipher(copy.GetString(ProfileKeys::coin.key), kShippedKey),
              std::to_string(100 + SaveFile::kKeepBackups + 2 - static_cast<int>(i)));
    EXPECT_EQ(copy.Values().size(), 26u);
  }
  // An empty store makes no backup.
  const fs::path empty_dir = dir_ / "empty";
  fs::create_directories(empty_dir);
  engine::SqlitePrefStore empty(empty_dir / SaveFile::kFile);
  // Having nothing to back up counts as success, so a caller need not treat a new player's empty
  // store as an error.
  EXPECT_TRUE(SaveFile::Backup(empty, empty_dir));
  EXPECT_TRUE(SaveFile::Backups(empty_dir).empty());
}

TEST_F(SaveFileTest, AValueThatNoLongerDeciphersComesBackFromTheNewestBackupHoldingItWhole) {
  // Twenty digits need padding to 32 bytes, and 32 bytes make 44 Base64 characters. The length
  // check guards the positions flipped below, which assume two blocks.
  const std::string coins = DataEncryption::Encrypt("41370000000000000000", kShippedKey);  // two blocks
  ASSERT_EQ(coins.size(), 44u);
  // Swaps one character for another from the Base64 alphabet, so the text still decodes and only
  // the enciphered bytes differ. Character 30 falls in bytes 22 and 23, the second block;
  // character 3 falls in byte 2, the first.
  auto flip = [](std::string v, size_t at) {
    v[at] = v[at] == 'A' ? 'B' : 'A';
    return v;
  };
  struct Case {
    const char* name;
    std::string damaged;
  };
  const Case cases[] = {
      {"bit in the last block (bad padding)", flip(coins, 30)},
      {"bit in the first block (noise)", flip(coins, 3)},
      {"not Base64 any more", "%%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto rows = ProfileRows(kShippedKey, 1);
    rows[ProfileKeys::coin.key] = coins;
    rows[Pebblekit::KeyCheck::kKey] = DataEncryption::Encrypt(Pebblekit::KeyCheck::kText, kShippedKey);
    Write(rows);
    {
      engine::SqlitePrefStore store(File());
      ASSERT_TRUE(SaveFile::Backup(store, dir_));
      // A later backup that holds the value damaged already is passed over.
      ASSERT_TRUE(store.SetString(ProfileKeys::coin.key, c.damaged));
      ASSERT_TRUE(store.SetString("k3", "%%%"));
      // The newest backup now holds both damaged values and the older one both whole, so a restore
      // that looked only at the newest would bring the damage back.
      ASSERT_TRUE(SaveFile::Backup(store, dir_));
    }
    const SaveFile::Opened r = SaveFile::Start(dir_);
    ASSERT_NE(r.store, nullptr) << r.error;
    EXPECT_EQ(r.store->GetString(ProfileKeys::coin.key), coins);
    EXPECT_EQ(r.store->GetString("k3"), rows["k3"]);
    // The count and the keys cover both values: 1101 is the coin key. The text ends at the start
    // of the backup's file name, because the rest varies.
    EXPECT_NE(r.notice.find("2 damaged saved values (1101, k3) were restored from the backup prefs-"), std::string::npos)
        << r.notice;
    EXPECT_EQ(OnScreenInEnglish(r), r.notice);
  }
  // Nothing to restore from: the value stays as it is (its read falls back and logs).
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  // No check row here, so the key is accepted on the strength of the other 25 values.
  auto rows = ProfileRows(kShippedKey, 1);
  rows[ProfileKeys::coin.key] = "%%%";
  Write(rows);
  const SaveFile::Opened r = SaveFile::Start(dir_);
  ASSERT_NE(r.store, nullptr) << r.error;
  EXPECT_EQ(r.store->GetString(ProfileKeys::coin.key), "%%%");
  EXPECT_TRUE(r.notice.empty()) << r.notice;
}
