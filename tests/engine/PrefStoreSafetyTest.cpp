#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "support/FullDiskVfs.h"
#include "support/OtherUser.h"
#include "data/ProfileKeys.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"

namespace fs = std::filesystem;

namespace {

class PrefStoreSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("delvora-prefsafe-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Log::SetConsole(false);
    engine::Log::ClearCaptured();
  }
  void TearDown() override {
    FullDiskVfs::SetFree(-1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path File() const { return dir_ / "prefs.db"; }
  static uintmax_t SizeOf(const fs::path& f) {
    std::error_code ec;
    const auto n = fs::file_size(f, ec);
    return ec ? 0 : n;
  }
  std::unique_ptr<engine::SqlitePrefStore> OnSmallDisk() {
    FullDiskVfs::SetFree(-1);
    return std::make_unique<engine::SqlitePrefStore>(File(), std::chrono::milliseconds(1000), FullDiskVfs::kName);
  }

  fs::path dir_;
};

// A dig's worth of writes: a recording of a few KB and the coins, a few hundred times.
TEST_F(PrefStoreSafetyTest, WalStaysSmallOverManyCommits) {
  auto store = OnSmallDisk();
  ASSERT_TRUE(store->ok());
  uintmax_t largest = 0;
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(store->SetStringRelaxed("lastdig", std::string(6000, char('a' + i % 26))));
    ASSERT_TRUE(store->SetString(ProfileKeys::coin.key, std::to_string(1000 + i)));
    largest = std::max(largest, SizeOf(File().string() + "-wal"));
  }
  // Checkpointed every kCheckpointPages pages: about 128 KB, where SQLite alone lets it reach 4 MB.
  EXPECT_LE(largest, uintmax_t(engine::SqlitePrefStore::kCheckpointPages + 8) * 4096);
}

struct FullCase {
  const char* name;
  // Free bytes left once the store holds its first values.
  int64_t free_after_setup;
  bool write_works;
};

TEST_F(PrefStoreSafetyTest, FullDiskWrites) {
  const FullCase cases[] = {
      // The WAL's own space is enough once it is folded into the save and cut back.
      {"wal_space_reclaimed", 0, true},
      {"room_left", 1 << 20, true},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto store = OnSmallDisk();
    ASSERT_TRUE(store->ok());
    // Fills the WAL without reaching a checkpoint, so it holds space the save can have back.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store->SetString(ProfileKeys::coin.key, std::string(3000, char('a' + i))));
    FullDiskVfs::SetFree(c.free_after_setup);
    EXPECT_EQ(store->SetString(ProfileKeys::coin.key, "34312"), c.write_works);
    EXPECT_TRUE(store->write_error().empty());
    FullDiskVfs::SetFree(-1);
    store.reset();
    engine::SqlitePrefStore again(File());
    EXPECT_EQ(again.GetString(ProfileKeys::coin.key), c.write_works ? "34312" : "?");
  }
}

TEST_F(PrefStoreSafetyTest, FailedWriteIsReportedUntilAWriteWorks) {
  auto store = OnSmallDisk();
  ASSERT_TRUE(store->SetString(ProfileKeys::coin.key, "1000"));
  // Nothing the store can give back: the WAL is empty after a truncating checkpoint.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close(db);
  FullDiskVfs::SetFree(0);
  EXPECT_FALSE(store->SetString(ProfileKeys::coin.key, std::string(9000, 'x')));
  EXPECT_NE(store->write_error().find("full"), std::string::npos) << store->write_error();
  // The value read back is still the saved one.
  EXPECT_EQ(store->GetString(ProfileKeys::coin.key), "1000");
  FullDiskVfs::SetFree(-1);
  EXPECT_TRUE(store->SetString(ProfileKeys::coin.key, "1200"));
  EXPECT_TRUE(store->write_error().empty());
}

TEST_F(PrefStoreSafetyTest, FirstStartOnAFullDiskSaysWhyAndLeavesNoFile) {
  FullDiskVfs::SetFree(0);
  engine::SqlitePrefStore store(File(), std::chrono::milliseconds(1000), FullDiskVfs::kName);
  EXPECT_EQ(store.state(), engine::SqlitePrefStore::State::FAILED);
  EXPECT_NE(store.open_error().find("full"), std::string::npos) << store.open_error();
  EXPECT_FALSE(fs::exists(File()));
}

// Each kind of store: two writes in one transaction land together or not at all, and the values
// read back follow what is on the disk.
struct StoreKind {
  const char* name;
  std::function<std::shared_ptr<engine::PrefStore>(const fs::path&)> make;
  // Makes the next commit fail, as a full disk would.
  std::function<void(engine::PrefStore&)> break_next_commit;
  std::function<void()> mend;
  std::function<std::string(const fs::path&, const std::string&)> on_disk;
};

std::vector<StoreKind> Kinds() {
  return {
      {"memory", [](const fs::path&) { return std::make_shared<engine::MemoryPrefStore>(); },
       [](engine::PrefStore& s) { static_cast<engine::MemoryPrefStore&>(s).FailWriteAfter(2); }, [] {},
       nullptr},
      {"sqlite",
       [](const fs::path& f) {
         FullDiskVfs::SetFree(-1);
         return std::make_shared<engine::SqlitePrefStore>(f, std::chrono::milliseconds(1000), FullDiskVfs::kName);
       },
       [](engine::PrefStore&) { FullDiskVfs::SetFree(0); }, [] { FullDiskVfs::SetFree(-1); },
       [](const fs::path& f, const std::string& k) { return engine::SqlitePrefStore(f).GetString(k, "<absent>"); }},
  };
}

TEST_F(PrefStoreSafetyTest, TransactionLandsWholeOrNotAtAll) {
  for (const StoreKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto store = kind.make(File());
    int commits = 0;
    store->on_commit = [&commits] { ++commits; };
    ASSERT_TRUE(store->SetString("coin", "500"));
    ASSERT_TRUE(store->SetString("level", "3"));
    EXPECT_EQ(commits, 2);

    {  // spent and granted together
      engine::PrefStore::Transaction tx(*store);
      EXPECT_TRUE(store->SetString("coin", "400"));
      EXPECT_EQ(store->GetString("coin"), "400");
      {
        engine::PrefStore::Transaction inner(*store);
        EXPECT_TRUE(store->SetString("level", "4"));
        EXPECT_TRUE(inner.Commit());
      }
      EXPECT_EQ(commits, 2);
      EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(commits, 3);
    if (kind.on_disk) {
      EXPECT_EQ(kind.on_disk(File(), "coin"), "400");
      EXPECT_EQ(kind.on_disk(File(), "level"), "4");
    }

    {  // the second write (or the commit) fails: neither lands
      engine::PrefStore::Transaction tx(*store);
      kind.break_next_commit(*store);
      store->SetString("coin", "300");
      store->SetString("level", "5");
      EXPECT_FALSE(tx.Commit());
    }
    kind.mend();
    EXPECT_EQ(store->GetString("coin"), "400");
    EXPECT_EQ(store->GetString("level"), "4");
    EXPECT_FALSE(store->write_error().empty());
    if (kind.on_disk) {
      EXPECT_EQ(kind.on_disk(File(), "coin"), "400");
      EXPECT_EQ(kind.on_disk(File(), "level"), "4");
    }

    {  // left without a commit: nothing lands
      engine::PrefStore::Transaction tx(*store);
      store->SetString("coin", "1");
      store->SetString("new", "x");
    }
    EXPECT_EQ(store->GetString("coin"), "400");
    EXPECT_FALSE(store->HasKey("new"));
    EXPECT_EQ(commits, 3);
    EXPECT_TRUE(store->SetString("coin", "450"));
    EXPECT_TRUE(store->write_error().empty());
  }
}

// A run that found the save read-only leaves its WAL and shared memory 0400; once the player
// makes the save writable again, the next run saves.
TEST_F(PrefStoreSafetyTest, ReadOnlyRunThenWritableAgain) {
  if (!OtherUser::Available()) GTEST_SKIP() << "needs root to run as another account";
  ASSERT_EQ(::chown(dir_.c_str(), OtherUser::kUid, OtherUser::kGid), 0);
  const fs::path file = File();
  struct Case {
    const char* name;
    // Besides the read-only run, the modes the side files are left with; none: as that run left them.
    int side_mode;
  };
  for (const Case c : {Case{"after_a_read_only_run", -1}, Case{"side_files_0000", 0000}}) {
    SCOPED_TRACE(c.name);
    const bool ok = OtherUser::Run([&] {
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
      if (!engine::SqlitePrefStore(file).SetString(ProfileKeys::coin.key, "6238")) return false;
      ::chmod(file.c_str(), 0400);
      if (engine::SqlitePrefStore(file).state() != engine::SqlitePrefStore::State::READ_ONLY) return false;
      for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = file.string() + suffix;
        if (c.side_mode >= 0 && ::access(side.c_str(), F_OK) == 0) ::chmod(side.c_str(), mode_t(c.side_mode));
      }
      ::chmod(file.c_str(), 0600);
      engine::SqlitePrefStore store(file);
      return store.ok() && store.GetString(ProfileKeys::coin.key) == "6238" &&
             store.SetString(ProfileKeys::coin.key, "6300") &&
             engine::SqlitePrefStore(file).GetString(ProfileKeys::coin.key) == "6300";
    });
    EXPECT_TRUE(ok);
  }
}

// WAL and shared memory that are someone else's cannot be mended: the store is read-only then,
// not a writable one whose every write fails.
TEST_F(PrefStoreSafetyTest, SideFilesOfAnotherOwnerMakeTheStoreReadOnly) {
  if (!OtherUser::Available()) GTEST_SKIP() << "needs root to run as another account";
  const fs::path file = File();
  {
    engine::SqlitePrefStore store(file);
    ASSERT_TRUE(store.SetString(ProfileKeys::coin.key, "6238"));
    sqlite3* keep = nullptr;
    sqlite3_open(file.c_str(), &keep);
    sqlite3_exec(keep, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr);
    ASSERT_EQ(::chown(file.c_str(), OtherUser::kUid, OtherUser::kGid), 0);
    ::chmod(dir_.c_str(), 0777);
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((file.string() + suffix).c_str(), 0644);
    const bool ok = OtherUser::Run([&] {
      engine::SqlitePrefStore store(file);
      return store.state() == engine::SqlitePrefStore::State::READ_ONLY &&
             store.GetString(ProfileKeys::coin.key) == "6238";
    });
    sqlite3_close(keep);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
