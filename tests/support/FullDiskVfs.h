#pragma once

#include <cstdint>

// An SQLite VFS over the default one on a disk with a set amount of free space: a write that
// would grow the files past it fails with SQLITE_FULL, as on a full disk; truncating or deleting
// a file gives its space back. Stores opened with kName use it.
class FullDiskVfs {
 public:
  static constexpr const char* kName = "delvora-full-disk";
  // Registers the VFS (once) and sets the free space; -1: no limit.
  static void SetFree(int64_t bytes);
  static int64_t Free();
};
