/*
 * Fills a temporary root with folders that differ from a removable one in one respect each, such
 * as age, name, kind or a held lock, and runs the stale-folder sweep over it. The returned count
 * and the entries left on disk must agree. A second sweep, after the lock is let go, shows that
 * the lock alone kept the aged folder.
 */
#include "desktop/PlaybackFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/DataDirLock.h"

#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

using support::TempRoot;

TEST(PlaybackFoldersTest, OnlyUnheldFoldersOfOursThatAreOldGoAtTheNextStart) {
  TempRoot root;
  const fs::path tmp = root.tmp();
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  auto folder = [&](const std::string& name, bool aged) {
    fs::create_directories(tmp / name);
    std::ofstream(tmp / name / "dig.json") << "{}";
    // Ageing comes after the file is written, because creating an entry in a folder renews the
    // folder's modification time.
    if (aged) fs::last_write_time(tmp / name, old);
  };
  folder("delvora-replay-Ab12Cd", true);     // left by a crash: goes
  folder("delvora-replay-Zz99Yy", true);     // a playback still running (below): stays
  folder("delvora-replay-New123", false);    // just made, its playback not started yet: stays
  folder("delvora-replay-smoke.ABCDEF", true);  // not our pattern: stays
  folder("other-replay-Ab12Cd", true);       // not ours: stays
  std::ofstream(tmp / "delvora-replay-File12") << "a file of that name";
  fs::create_directories(root.dir() / "target");
  std::ofstream(root.dir() / "target" / "keep.txt") << "keep";
  fs::create_directory_symlink(root.dir() / "target", tmp / "delvora-replay-Link12");
  engine::DataDirLock running;
  ASSERT_EQ(running.Acquire(tmp / "delvora-replay-Zz99Yy"), engine::DataDirLock::Result::LOCKED);
  // Set back once more in case taking the lock renewed the time; otherwise the folder might stay
  // for being new and not for being held.
  fs::last_write_time(tmp / "delvora-replay-Zz99Yy", old);

  EXPECT_EQ(PlaybackFolders::RemoveStale(tmp), 1);
  EXPECT_FALSE(fs::exists(tmp / "delvora-replay-Ab12Cd"));
  // symlink_status looks at the link itself, so a link whose target had been emptied would still
  // pass here; keep.txt is checked separately for that.
  for (const char* kept : {"delvora-replay-Zz99Yy", "delvora-replay-New123", "delvora-replay-smoke.ABCDEF",
                           "other-replay-Ab12Cd", "delvora-replay-File12", "delvora-replay-Link12"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(tmp / kept))) << kept;
  EXPECT_TRUE(fs::exists(root.dir() / "target" / "keep.txt"));
  // Once its playback has ended, a folder left behind goes too.
  running = engine::DataDirLock();
  EXPECT_EQ(PlaybackFolders::RemoveStale(tmp), 1);
  EXPECT_FALSE(fs::exists(tmp / "delvora-replay-Zz99Yy"));
}

}  // namespace
