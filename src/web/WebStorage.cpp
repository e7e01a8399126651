#include "web/WebStorage.h"

#include <emscripten.h>

#include "engine/Log.h"
#include "engine/ui/Font.h"

namespace {
bool storage_ok = true;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_storage_failed(int reading) {
  if (storage_ok) engine::Log::Info("the browser keeps no storage for the game: progress will not be saved");
  storage_ok = false;
}

// clang-format off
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
    s.again = true;
    return;
  }
  s.busy = true;
  const write = () => FS.syncfs(false, (err) => {
    if (err) _delvora_storage_failed(0);
    if (s.again) {
      s.again = false;
      write();
    } else {
      s.busy = false;
    }
  });
  write();
});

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

void Storage::Load(const char* dir) { delvora_js_load(dir); }
void Storage::Sync() { delvora_js_sync(); }
bool Storage::ok() { return storage_ok; }
void Storage::FetchFont(const char* name) { delvora_js_fetch_font(name, engine::Font::kBrowserFontDir); }

}  // namespace web
