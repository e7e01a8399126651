/*
 * Checks that a data directory has one holder at a time: a second lock is refused with a readable
 * error, and a move carries the hold along.
 */
#include "desktop/DataDirLock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempRoot.h"

namespace fs = std::filesystem;

TEST(DataDirLockTest, OneLockPerDataDir) {
  support::TempRoot root;
  const fs::path dir = root.dir();
  engine::DataDirLock first;
  ASSERT_EQ(first.Acquire(dir), engine::DataDirLock::Result::LOCKED);
  {
    engine::DataDirLock second;
    EXPECT_EQ(second.Acquire(dir), engine::DataDirLock::Result::BUSY);
    EXPECT_NE(second.error().find("another copy of Delvora is already running on " + dir.string()),
              std::string::npos);
    EXPECT_FALSE(second.held());
  }
  // A moved lock is still held; released, the dir can be taken again.
  engine::DataDirLock moved = std::move(first);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(first.held());
  engine::DataDirLock third;
  EXPECT_EQ(third.Acquire(dir), engine::DataDirLock::Result::BUSY);
  // Assigning an empty lock over the holder drops its hold, so the object refused just above
  // succeeds on its second try.
  moved = engine::DataDirLock();
  EXPECT_EQ(third.Acquire(dir), engine::DataDirLock::Result::LOCKED);
  // Exactly 0600: the owner reads and writes, nobody else.
  EXPECT_EQ(fs::status(dir / engine::DataDirLock::kFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}
