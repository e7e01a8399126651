/*
 * Keeps a folder of Emscripten's in-memory file system in step with IndexedDB, and downloads a
 * font into that file system. Load replaces three IDBFS functions, then mounts the folder and
 * fills it; Sync later copies it back. The JavaScript bodies report through exported C functions,
 * since most of their work ends after the C++ call has returned. Load has to come before Sync,
 * because it creates Module.delvoraSync, without which Sync does nothing.
 */
#include "web/WebStorage.h"

#include <emscripten.h>

#include "engine/Log.h"
#include "engine/ui/Font.h"

namespace {
// Goes from true to false and is not set back, so ok() tells of any failure since the page loaded,
// not of the latest sync.
bool storage_ok = true;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_storage_failed(int reading) {
  // The flag is tested before it is cleared, so a run of refused writes leaves one line in the
  // log.
  if (storage_ok) engine::Log::Info("the browser keeps no storage for the game: progress will not be saved");
  storage_ok = false;
}

// clang-format off
// Emscripten's IDBFS (3.1.6) hands a failed request's callback `this.error`, which is nothing
// there, and never hears of a transaction aborted at its commit (a quota of nothing, as some
// private windows have): a refused write was taken for a written one, or never finished. Its
// database opening, reading and writing again, with the request's own error and the abort heard.
// A write is one transaction: any part refused, none of it is kept.
EM_JS(void, delvora_js_fix_idbfs, (), {
  const STORE = IDBFS.DB_STORE_NAME;
  const refused = (what, err) => err || new Error('IndexedDB refused to ' + what);
  IDBFS.getDB = (name, callback) => {
    if (IDBFS.dbs[name]) return callback(null, IDBFS.dbs[name]);
    let req;
    try {
      // open can throw at once instead of firing onerror. Both ways must end in the callback, or
      // the sync would wait for ever.
      req = IDBFS.indexedDB().open(name, IDBFS.DB_VERSION);
    } catch (e) {
      return callback(e);
    }
    req.onupgradeneeded = () => {
      const db = req.result;
      const store = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE) : db.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = () => {
      const db = req.result;
      // Closed by the browser (its storage cleared): the next sync opens it again.
      db.onclose = () => { if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name]; };
      IDBFS.dbs[name] = db;
      callback(null, db);
    };
    req.onerror = (e) => {
      e.preventDefault();
      callback(refused('open the save', req.error));
    };
    req.onblocked = () => {};
  };
  IDBFS.getRemoteSet = (mount, callback) => {
    IDBFS.getDB(mount.mountpoint, (err, db) => {
      if (err) return callback(err);
      const entries = {};
      let tx;
      try {
        tx = db.transaction([STORE], 'readonly');
        // In this index the key is the timestamp and the primary key the path, so the listing is
        // built without loading file contents. The entries are complete when the transaction is,
        // hence the callback in oncomplete.
        tx.objectStore(STORE).index('timestamp').openKeyCursor().onsuccess = (event) => {
          const cursor = event.target.result;
          if (!cursor) return;
          entries[cursor.primaryKey] = { 'timestamp': cursor.key };
          cursor.continue();
        };
      } catch (e) {
        return callback(e);
      }
      tx.oncomplete = () => callback(null, { type: 'remote', db: db, entries: entries });
      tx.onabort = () => callback(refused('read the save', tx.error));
      tx.onerror = (e) => e.preventDefault();
    });
  };
  IDBFS.reconcile = (src, dst, callback) => {
    const changed = Object.keys(src.entries).filter((key) => {
      const there = dst.entries[key];
      return !there || src.entries[key]['timestamp'].getTime() != there['timestamp'].getTime();
    });
    const gone = Object.keys(dst.entries).filter((key) => !src.entries[key]);
    if (!changed.length && !gone.length) return callback(null);
    const db = src.type === 'remote' ? src.db : dst.db;
    let tx;
    try {
      tx = db.transaction([STORE], 'readwrite');
    } catch (e) {
      return callback(e);
    }
    const store = tx.objectStore(STORE);
    let failed = null;
    const fail = (err) => {
      if (failed) return;
      failed = refused('write the save', err);
      try {
        // An abort asked for by script leaves tx.error null, so failed is set first for onabort to
        // report. Requests made after the abort throw and come back to fail, which then returns
        // early.
        tx.abort();
      } catch (e) {
      }
    };
    const request = (make) => {
      let req;
      try {
        // Returns undefined when the call itself throws, so a caller that needs the request must
        // test it.
        req = make();
      } catch (e) {
        return fail(e);
      }
      return req;
    };
    tx.oncomplete = () => callback(failed);
    tx.onabort = () => callback(failed || refused('write the save', tx.error));
    // A refused request aborts the whole transaction, reported by onabort.
    tx.onerror = () => {};
    // Folders before the files in them; removals the other way round.
    for (const path of changed.sort()) {
      if (dst.type === 'local') {
        const req = request(() => store.get(path));
        if (req) req.onsuccess = () => IDBFS.storeLocalEntry(path, req.result, (err) => err && fail(err));
      } else {
        // A transaction commits by itself once no request is pending. Every put must be queued
        // during this pass; one queued later would find the transaction over.
        IDBFS.loadLocalEntry(path, (err, entry) => {
          if (err) return fail(err);
          request(() => store.put(entry, path));
        });
      }
    }
    for (const path of gone.sort().reverse()) {
      // Removing local files makes no request. If nothing else changed, the empty transaction
      // still completes and its oncomplete ends the sync.
      if (dst.type === 'local') IDBFS.removeLocalEntry(path, (err) => err && fail(err));
      else request(() => store.delete(path));
    }
  };
});

EM_JS(void, delvora_js_load, (const char* dir_c), {
  const dir = UTF8ToString(dir_c);
  FS.mkdirTree(dir);
  let mounted = false;
  try {
    if (typeof indexedDB !== 'undefined') {
      FS.mount(IDBFS, {}, dir);
      mounted = true;
    }
  } catch (e) {
  }
  Module.delvoraSync = { busy: false, again: false, mounted: mounted };
  if (!mounted) {
    // Without a mount the folder lives in memory alone. The failure is reported first so that ok()
    // is already false when the loaded handler runs, and here that handler runs before Load
    // returns.
    _delvora_storage_failed(1);
    _delvora_storage_loaded(0);
    return;
  }
  FS.syncfs(true, (err) => {
    if (err) _delvora_storage_failed(1);
    _delvora_storage_loaded(err ? 0 : 1);
  });
});

EM_JS(void, delvora_js_sync, (), {
  const s = Module.delvoraSync;
  if (!s || !s.mounted) return;
  if (s.busy) {
    // Three calls during one write lead to a single further write, which copies the folder as it
    // stands by then.
    s.again = true;
    return;
  }
  s.busy = true;
  const write = () => FS.syncfs(false, (err) => {
    if (err) _delvora_storage_failed(0);
    if (s.again) {
      // Cleared before the write starts, so that a call arriving during it asks for yet another.
      s.again = false;
      write();
    } else {
      s.busy = false;
    }
  });
  write();
});

// fetch also resolves for an HTTP error, so r.ok is tested; otherwise an error page would be saved
// as the font. The file is written before success is reported, so the handler can open it.
EM_JS(void, delvora_js_fetch_font, (const char* name_c, const char* dir_c), {
  const name = UTF8ToString(name_c);
  const dir = UTF8ToString(dir_c);
  fetch('fonts/' + name)
    .then((r) => {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    })
    .then((buf) => {
      FS.mkdirTree(dir);
      FS.writeFile(dir + '/' + name, new Uint8Array(buf));
      _delvora_font_loaded(1);
    })
    .catch((e) => {
      console.warn('delvora: fonts/' + name + ': ' + e);
      _delvora_font_loaded(0);
    });
});
// clang-format on

namespace web {

void Storage::Load(const char* dir) {
  // Must run before the first syncfs, which reaches the replaced functions through the IDBFS
  // object.
  delvora_js_fix_idbfs();
  delvora_js_load(dir);
}
void Storage::Sync() { delvora_js_sync(); }
bool Storage::ok() { return storage_ok; }
void Storage::FetchFont(const char* name) { delvora_js_fetch_font(name, engine::Font::kBrowserFontDir); }

}  // namespace web
