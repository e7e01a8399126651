/*
 * Puts an SQLite VFS in front of the default one, with one byte budget shared by the files opened
 * through it. SetFree registers the VFS on its first call, so it has to run before a store is
 * opened by kName. Open wraps the parent's file in a File whose method table leads back here;
 * Write charges growth through Take, while Truncate and Delete refund through GiveBack. The
 * remaining calls are passed on to the parent.
 */
#include "FullDiskVfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int64_t> free_bytes{-1};

// base must stay the first member: SQLite holds a pointer to it, and the casts turn that pointer
// back into a File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
sqlite3_vfs* parent_vfs = nullptr;
sqlite3_vfs* Parent() { return parent_vfs; }

// Takes the bytes from the budget, or takes nothing and returns false if too few are left. With
// 4096 free, a request for 4096 leaves 0, and a further request for 1 fails.
bool Take(int64_t bytes) {
  if (bytes <= 0) return true;
  int64_t have = free_bytes.load();
  // A failed exchange reloads have, so both checks run again on the value another thread just
  // stored.
  do {
    if (have < 0) return true;
    if (have < bytes) return false;
  } while (!free_bytes.compare_exchange_weak(have, have - bytes));
  return true;
}

void GiveBack(int64_t bytes) {
  if (bytes <= 0) return;
  int64_t have = free_bytes.load();
  // A negative budget ends the loop, so a refund cannot turn "no limit" into a number.
  while (have >= 0 && !free_bytes.compare_exchange_weak(have, have + bytes)) {
  }
}

int Close(sqlite3_file* f) {
  const int rc = Real(f)->pMethods->xClose(Real(f));
  f->pMethods = nullptr;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return Real(f)->pMethods->xRead(Real(f), p, n, off); }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  sqlite3_int64 size = 0;
  Real(f)->pMethods->xFileSize(Real(f), &size);
  // Only bytes past the current end cost space. On an 8192-byte file, 4096 bytes at offset 8192
  // cost 4096; at offset 4096 they cost 0 and pass even with nothing free.
  if (!Take(off + n - size)) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 to) {
  // The old size has to be read before the cut, since the refund is the difference.
  sqlite3_int64 size = 0;
  Real(f)->pMethods->xFileSize(Real(f), &size);
  const int rc = Real(f)->pMethods->xTruncate(Real(f), to);
  if (rc == SQLITE_OK) GiveBack(size - to);
  return rc;
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
}
int ShmLock(sqlite3_file* f, int off, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), off, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), off, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

const sqlite3_io_methods kMethods = {3,        Close,          Read,         Write,    Truncate,   Sync,
                                     FileSize, Lock,           Unlock,       CheckReservedLock, FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                     ShmUnmap, Fetch,          Unfetch};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<File*>(f);
  // SQLite allocates szOsFile bytes for f, which RegisterOnce sets to the wrapper plus the
  // parent's file, so the parent's file fits directly behind.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  f->pMethods = nullptr;
  const int rc = Parent()->xOpen(Parent(), name, file->real, flags, out_flags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper's table
  // is set exactly when the parent set its own.
  if (file->real->pMethods) f->pMethods = &kMethods;
  (void)vfs;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync) {
  struct stat st {};
  // Measured before the delete, while the file still exists; a file that cannot be found counts as
  // 0.
  const int64_t size = ::stat(name, &st) == 0 ? st.st_size : 0;
  const int rc = Parent()->xDelete(Parent(), name, sync);
  if (rc == SQLITE_OK) GiveBack(size);
  return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return Parent()->xAccess(Parent(), name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return Parent()->xFullPathname(Parent(), name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Parent()->xDlOpen(Parent(), name); }
void DlError(sqlite3_vfs*, int n, char* out) { Parent()->xDlError(Parent(), n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return Parent()->xDlSym(Parent(), h, sym); }
void DlClose(sqlite3_vfs*, void* h) { Parent()->xDlClose(Parent(), h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return Parent()->xRandomness(Parent(), n, out); }
int Sleep(sqlite3_vfs*, int us) { return Parent()->xSleep(Parent(), us); }
int CurrentTime(sqlite3_vfs*, double* t) { return Parent()->xCurrentTime(Parent(), t); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return Parent()->xGetLastError(Parent(), n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return Parent()->xCurrentTimeInt64(Parent(), t); }

void RegisterOnce() {
  static const bool done = [] {
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs vfs{};
    sqlite3_vfs* parent = sqlite3_vfs_find(nullptr);
    parent_vfs = parent;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + parent->szOsFile;
    vfs.mxPathname = parent->mxPathname;
    vfs.zName = FullDiskVfs::kName;
    vfs.pAppData = parent;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 0 leaves the parent as the default VFS, so only stores that ask for kName are limited.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  (void)done;
}

}  // namespace

void FullDiskVfs::SetFree(int64_t bytes) {
  RegisterOnce();
  free_bytes = bytes;
}

int64_t FullDiskVfs::Free() { return free_bytes.load(); }
