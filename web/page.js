// The page around the game: canvas sizing, the loading bar, the query as the command line,
// the one-tab lock, the service worker's updates, and starting the module.
'use strict';

(() => {
  // Written by web/stage: the build's id and its modules, with threads and (where built) without,
  // each with the sizes of the files the page fetches itself (the .wasm, and the .data where the
  // module has one).
  const BUILD = '@BUILD@';
  const staged = typeof BUILD === 'object';
  // Threads need a cross-origin isolated page; elsewhere the build without them runs.
  const variant = staged && !self.crossOriginIsolated && BUILD.modules.single ? 'single' : 'threads';
  const MODULE = staged ? BUILD.modules[variant] : { name: 'delvora', sizes: { 'delvora.wasm': 0, 'delvora.data': 0 } };
  const GAME = MODULE.name;

  // The options that mean something in a page, parsed by the desktop's own parser (a bad value
  // is refused there, with the desktop's message); paths, windows and the headless mode do not.
  // A flag is given as ?name alone.
  const OPTIONS = {
    'ads': 'value', 'install-source': 'value', 'seed': 'value', 'frames': 'value',
    'seconds': 'value', 'auto-digs': 'value', 'language': 'value', 'scene': 'value',
    'frame-stats': 'value', 'replay-last': 'flag',
  };

  function argumentsFrom(search) {
    const args = [];
    // A repeated name counts once, its last value, as a repeated option would be refused.
    const given = new Map();
    for (const [name, value] of new URLSearchParams(search)) {
      given.delete(name);
      given.set(name, value);
    }
    for (const [name, value] of given) {
      const kind = OPTIONS[name];
      if (kind === undefined) {
        console.warn(`${GAME}: ignoring the unknown query parameter "${name}"`);
      } else if (kind === 'flag') {
        if (value === '') args.push('--' + name);
        else console.warn(`${GAME}: ignoring "${name}=${value}": ${name} takes no value`);
      } else if (value === '') {
        console.warn(`${GAME}: ignoring "${name}": it needs a value`);
      } else {
        args.push('--' + name, value);
      }
    }
    return args;
  }

  const args = argumentsFrom(location.search);
  const language = seenLanguage();
  function seenLanguage() {
    const i = args.indexOf('--language');
    if (i >= 0) return args[i + 1];
    return /^zh\b/i.test(navigator.language || '') ? 'zh' : 'en';
  }

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = loading.firstElementChild;
  const message = document.getElementById('message');

  function say(lines) {
    message.replaceChildren(...lines.map((t) => Object.assign(document.createElement('p'), { textContent: t })));
    message.hidden = false;
    loading.hidden = true;
  }

  // The bar shows the larger of the worker's first caching and the page's own download.
  const shown = { install: 0, load: 0 };
  function progress(part, fraction) {
    shown[part] = Math.min(1, Math.max(shown[part], fraction));
    const pct = Math.round(100 * Math.max(shown.install, shown.load));
    bar.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
  }

  // The backing store is the canvas's CSS box times the device's pixel ratio (SDL's own rule);
  // SDL learns of a change through the window's resize event, which its emscripten backend
  // listens to.
  let announcing = false;
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(box.width * dpr));
    const h = Math.max(1, Math.round(box.height * dpr));
    if (canvas.width === w && canvas.height === h) return;
    canvas.width = w;
    canvas.height = h;
    if (announcing) return;
    announcing = true;
    try {
      window.dispatchEvent(new Event('resize'));
    } finally {
      announcing = false;
    }
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(canvas);
  window.addEventListener('resize', () => { if (!announcing) fit(); });
  window.addEventListener('orientationchange', fit);
  // A zoom or a move to another screen changes the ratio but not the box.
  (function watchRatio() {
    if (typeof matchMedia !== 'function') return;
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();
  fit();

  // No scrolling, zooming, pull-to-refresh, selection or long-press menu over the game.
  const stop = (e) => e.preventDefault();
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop);
  document.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('dblclick', stop);

  // Browsers start an AudioContext suspended until a gesture. Touchstart is not one for Chrome
  // (touchend is), so every context the game makes is resumed at the first real gesture.
  const contexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (typeof Base !== 'function') continue;
    window[name] = class extends Base {
      constructor(...a) {
        super(...a);
        contexts.push(this);
      }
    };
  }
  const resume = () => {
    for (const c of contexts) if (c.state === 'suspended') c.resume().catch(() => {});
  };
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
    window.addEventListener(type, resume, { capture: true, passive: true });

  async function download(name, onFraction) {
    const expected = MODULE.sizes[name];
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const plain = !response.headers.get('Content-Encoding');
    const total = expected || (plain && Number(response.headers.get('Content-Length'))) || 0;
    if (!response.body || !total) {
      const whole = await response.arrayBuffer();
      onFraction(1);
      return whole;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.byteLength;
      onFraction(got / total);
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.byteLength;
    }
    onFraction(1);
    return out.buffer;
  }

  // The .wasm and the .data (where the module has one), fetched at once, counted on one bar.
  function loadFiles() {
    const names = Object.keys(MODULE.sizes);
    const weight = (n) => MODULE.sizes[n] || 1;
    const total = names.reduce((sum, n) => sum + weight(n), 0);
    const got = new Map();
    const files = {};
    for (const n of names) {
      files[n.slice(n.lastIndexOf('.') + 1)] = download(n, (f) => {
        got.set(n, f * weight(n));
        progress('load', [...got.values()].reduce((a, b) => a + b, 0) / total);
      });
    }
    return files;
  }

  // First visit: the worker caches the whole site, then takes the page, and the game loads from
  // that cache, so nothing is downloaded twice. A later start that finds a new build's worker
  // waiting lets it take over and reloads, before anything of the old build has run.
  async function serviceWorker() {
    if (!staged || !('serviceWorker' in navigator)) return 'none';
    let reg;
    const sw = navigator.serviceWorker;
    try {
      reg = await sw.register(variant === 'single' ? 'sw.js?single' : 'sw.js');
    } catch (e) {
      // With no network, the check for a new build fails; the offline copy still serves.
      if (sw.controller) return 'ready';
      console.warn(`${GAME}: no offline copy: ${e.message}`);
      return 'none';
    }
    if (sw.controller && reg.waiting) {
      const changed = new Promise((resolve) => sw.addEventListener('controllerchange', resolve, { once: true }));
      reg.waiting.postMessage('take-over');
      await changed;
      location.reload();
      return 'reloading';
    }
    if (sw.controller) {
      // A look for a new build at every start (a browser's own looks come late, and later still
      // after one failed with no network); found, it is cached now and runs at the next start.
      reg.update().catch(() => {});
      return 'ready';
    }
    if (!reg.installing) return 'ready';
    if (typeof BroadcastChannel === 'function') {
      const channel = new BroadcastChannel('delvora-install');
      channel.onmessage = (e) => {
        if (e.data && e.data.build === BUILD.id) progress('install', e.data.loaded / e.data.total);
      };
    }
    const worker = reg.installing;
    await new Promise((resolve) => {
      const check = () => {
        if (sw.controller || worker.state === 'redundant' || worker.state === 'activated') resolve();
      };
      worker.addEventListener('statechange', check);
      sw.addEventListener('controllerchange', check);
      check();
    });
    if (worker.state === 'redundant') console.warn(`${GAME}: the offline copy could not be made; loading from the network`);
    return 'ready';
  }

  // One game per site: the save is opened by the tab holding the lock, for the page's life. A
  // reloading tab may still hold it for a moment, so a busy lock is waited for briefly.
  function takeLock() {
    if (!navigator.locks || typeof navigator.locks.request !== 'function') return Promise.resolve(true);
    const held = new Promise(() => {});
    const request = (options) =>
      new Promise((resolve, reject) => {
        navigator.locks
          .request('delvora-save', options, (lock) => {
            resolve(lock !== null);
            return lock ? held : undefined;
          })
          .catch(reject);
      });
    return request({ ifAvailable: true }).then((got) => {
      if (got) return true;
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), 2000);
      return request({ signal: abort.signal }).then(
        (got2) => {
          clearTimeout(timer);
          return got2;
        },
        (e) => {
          if (e && e.name === 'AbortError') return false;
          throw e;
        });
    });
  }

  function refuse() {
    const lines = language === 'zh'
      ? ['另一个 Delvora 已在运行', '请先关闭另一个标签页，再重新加载本页。']
      : ['another copy of Delvora is already running', 'Close the other tab first, then reload this page.'];
    console.warn(`${GAME}: ${lines[0]}`);
    say(lines);
  }

  function fail(what) {
    console.error(`${GAME}: cannot start: ${what}`);
    say(language === 'zh' ? ['Delvora 无法启动', String(what)] : ['Delvora cannot start', String(what)]);
  }

  function startModule({ wasm, data = Promise.resolve(null) }) {
    let dataBuffer = null;
    window.Module = {
      canvas,
      arguments: args,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      getPreloadedPackage: () => {
        const b = dataBuffer;
        dataBuffer = null;
        return b;
      },
      instantiateWasm: (imports, receive) => {
        wasm
          .then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((r) => {
            // The heap, for measuring from outside: imported where there are threads.
            Module.wasmMemoryObject = r.instance.exports.memory || (imports.env && imports.env.memory) || null;
            receive(r.instance, r.module);
          })
          .catch((e) => fail(e.message || e));
        return {};
      },
      onRuntimeInitialized: () => {
        loading.hidden = true;
      },
      onAbort: (what) => fail(what),
      setStatus: () => {},
    };
    return data.then((buffer) => {
      dataBuffer = buffer;
      const script = document.createElement('script');
      script.src = GAME + '.js';
      script.onerror = () => fail(`${GAME}.js did not load`);
      document.body.appendChild(script);
    });
  }

  async function main() {
    if (!(await takeLock())) return refuse();
    if (navigator.storage && typeof navigator.storage.persist === 'function') {
      navigator.storage.persist().then(
        (granted) => console.log(`${GAME}: persistent storage ${granted ? 'granted' : 'not granted'}`),
        () => {});
    }
    if ((await serviceWorker()) === 'reloading') return;
    await startModule(loadFiles());
  }

  main().catch((e) => fail(e && e.message ? e.message : e));
})();
