/*
 * Exercises a key/value store kept in an SQLite file, both through its own calls and through
 * separate SQLite connections to the same file. A test opens a store on a path inside its own
 * empty directory, then checks values through that store, a reopened one, or ReadRaw, which goes
 * around the store altogether. Errors are checked through the captured log, which is shared static
 * state and so is cleared in SetUp and again before steps whose messages matter.
 */
#include "engine/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

class SqlitePrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart, the test name keeps the tests of one run apart.
    dir_ = fs::temp_directory_path() /
           ("delvora-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Log::ClearCaptured();
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights come back first, since the read-only test takes write permission off this
    // directory and its entries could not be deleted otherwise. Passing ec keeps a failed cleanup
    // from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  // What another process would read from the file right now.
  std::string ReadRaw(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    // Returned when the file cannot be opened as well as when the key has no row.
    std::string out = "<absent>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW)
        out.assign(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
      // The statement goes before the connection: sqlite3_close refuses with SQLITE_BUSY while one
      // is still open.
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
  }

  fs::path dir_;
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveReopen) {
  const fs::path file = dir_ / "prefs.db";
  // "nul" passes its length, 3, because building the string from the literal alone would stop at
  // the zero byte and lose the "b". "empty" is told from a missing key by HasKey and by the "?"
  // default below.
  const std::pair<std::string, std::string> cases[] = {
      {"gold", "1200"},
      {"name", "Grüße, 世界 🚀"},
      {"empty", ""},
      {"with\nnewline", "a\nb"},
      {"nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
  };
  {
    engine::SqlitePrefStore store(file);
    ASSERT_TRUE(store.ok());
    for (const auto& [k, v] : cases) EXPECT_TRUE(store.SetString(k, v)) << k;
    EXPECT_TRUE(store.SetString("gold", "1300"));
    EXPECT_TRUE(store.SetString("gone", "x"));
    EXPECT_TRUE(store.DeleteKey("gone"));
    // Deleting an unknown key returns false without logging an error, as the CountErrors check at
    // the end shows.
    EXPECT_FALSE(store.DeleteKey("never"));
  }
  engine::SqlitePrefStore again(file);
  ASSERT_TRUE(again.ok());
  for (const auto& [k, v] : cases) {
    if (k == "gold") continue;
    EXPECT_TRUE(again.HasKey(k)) << k;
    EXPECT_EQ(again.GetString(k, "?"), v) << k;
  }
  EXPECT_EQ(again.GetString("gold"), "1300");
  EXPECT_FALSE(again.HasKey("gone"));
  EXPECT_EQ(again.GetString("gone", "def"), "def");
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST_F(SqlitePrefStoreTest, EachSetIsCommittedBeforeItReturns) {
  const fs::path file = dir_ / "prefs.db";
  engine::SqlitePrefStore store(file);
  ASSERT_TRUE(store.SetString("level", "3"));
  // Another connection sees it while the store is still open: no batching, no open transaction.
  EXPECT_EQ(ReadRaw(file, "level"), "3");
  ASSERT_TRUE(store.SetString("level", "4"));
  EXPECT_EQ(ReadRaw(file, "level"), "4");
  ASSERT_TRUE(store.DeleteKey("level"));
  EXPECT_EQ(ReadRaw(file, "level"), "<absent>");

  // WAL mode is recorded in the database file, so a connection that never set it still reports it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST_F(SqlitePrefStoreTest, ARelaxedWriteIsCommittedAndLeavesTheNextWritesSynced) {
  const fs::path file = dir_ / "prefs.db";
  {
    engine::SqlitePrefStore store(file);
    ASSERT_TRUE(store.ok());
    // Read before and after the relaxed write: equal levels show that its setting did not stick.
    EXPECT_EQ(store.SyncLevel(), 2);
    ASSERT_TRUE(store.SetString("coin", "10"));
    ASSERT_TRUE(store.SetStringRelaxed("lastdig", "recording"));
    // Visible to any reader at once, and every later write synced as before.
    EXPECT_EQ(ReadRaw(file, "lastdig"), "recording");
    EXPECT_EQ(store.SyncLevel(), 2);
    ASSERT_TRUE(store.SetString("coin", "11"));
    EXPECT_EQ(store.GetString("lastdig", ""), "recording");
  }
  engine::SqlitePrefStore again(file);
  EXPECT_EQ(again.GetString("lastdig", ""), "recording");
  EXPECT_EQ(again.GetString("coin", ""), "11");
}

TEST_F(SqlitePrefStoreTest, UnusableFileIsReportedAndNothingCrashes) {
  fs::create_directories(dir_ / "a_directory");
  { std::ofstream(dir_ / "garbage.db") << "this is not a database, just some text that is long enough"; }
  // Three distinct failures: no parent directory, a directory in the file's place, and content
  // that is not a database. SQLite notices the last one only when it first reads the file, not on
  // opening it.
  const fs::path cases[] = {dir_ / "missing_dir" / "prefs.db", dir_ / "a_directory", dir_ / "garbage.db"};
  for (const auto& file : cases) {
    engine::Log::ClearCaptured();
    engine::SqlitePrefStore store(file);
    EXPECT_FALSE(store.ok()) << file;
    EXPECT_FALSE(store.SetString("gold", "1")) << file;
    EXPECT_FALSE(store.HasKey("gold")) << file;
    EXPECT_EQ(store.GetString("gold", "def"), "def") << file;
    EXPECT_FALSE(store.DeleteKey("gold")) << file;
    EXPECT_TRUE(engine::Log::HasCaptured(file.string(), engine::Log::Level::ERROR)) << file;
  }
}

TEST_F(SqlitePrefStoreTest, WriteBlockedByAnotherWriterFailsAndKeepsOldValue) {
  const fs::path file = dir_ / "prefs.db";
  engine::SqlitePrefStore store(file, std::chrono::milliseconds(20));
  ASSERT_TRUE(store.SetString("gold", "1"));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Holds the write lock until the ROLLBACK. In WAL mode readers are not shut out, so the old
  // value can still be read meanwhile.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::Log::ClearCaptured();
  EXPECT_FALSE(store.SetString("gold", "2"));
  EXPECT_TRUE(engine::Log::HasCaptured("cannot save gold", engine::Log::Level::ERROR));
  EXPECT_EQ(store.GetString("gold"), "1");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The store recovers once the other writer is gone.
  EXPECT_TRUE(store.SetString("gold", "3"));
  EXPECT_EQ(ReadRaw(file, "gold"), "3");
}

TEST_F(SqlitePrefStoreTest, ReadOnlyFileKeepsValuesAndRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  const fs::path file = dir_ / "prefs.db";
  {
    engine::SqlitePrefStore store(file);
    ASSERT_TRUE(store.SetString("gold", "7"));
  }
  fs::permissions(file, fs::perms::owner_read);
  // The directory is locked too because WAL mode needs its -wal and -shm files beside the
  // database. ok() is then false although stored values can still be read, so it does not mean
  // that reads fail.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  engine::SqlitePrefStore store(file);
  EXPECT_FALSE(store.ok());
  EXPECT_EQ(store.GetString("gold"), "7");
  EXPECT_FALSE(store.SetString("gold", "8"));
  EXPECT_EQ(store.GetString("gold"), "7");
}

}  // namespace
