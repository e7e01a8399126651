#pragma once

// The data dir in the browser: IndexedDB mounted over it, read before the store opens and
// written through after each commit, one write in flight at a time.
namespace web {

class Storage {
 public:
  // Mounts the data dir and reads it from IndexedDB, then calls delvora_storage_loaded(ok).
  static void Load(const char* dir);
  // Writes the data dir to IndexedDB; while a write is in flight, one more follows it.
  static void Sync();
  // False once the browser refused to read or write the storage (private browsing, quota).
  static bool ok();
  // Fetches fonts/<name> from the site into the font folder, then calls delvora_font_loaded(ok).
  static void FetchFont(const char* name);
};

}  // namespace web
