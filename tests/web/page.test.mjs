// The page around the game, in Debian's Chromium: the server's headers, the query as the
// command line, the canvas at the device's pixel ratio, the tab lock, the offline copy and its
// replacement by a new build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, appendFileSync, writeFileSync, readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { REPO, SITE, serve, open, PHONE, gzipSize, sharedBrowser } from './harness.mjs';

const shared = sharedBrowser();

const started = (page, timeout = 90000) =>
  page.waitForFunction(() => window.Module && window.Module.calledRun === true, { timeout, polling: 100 });

test('the server sends the isolation headers, the types, no-cache, and nothing outside the site', async () => {
  const cases = [
    { isolation: true, coop: 'same-origin', coep: 'require-corp' },
    { isolation: false, coop: null, coep: null },
  ];
  for (const c of cases) {
    const site = await serve({ isolation: c.isolation });
    try {
      const types = {
        '': 'text/html; charset=utf-8',
        'index.html?seed=7': 'text/html; charset=utf-8',
        'delvora.wasm': 'application/wasm',
        'delvora.js': 'text/javascript; charset=utf-8',
        'manifest.webmanifest': 'application/manifest+json',
        'icon-192.png': 'image/png',
      };
      for (const [file, type] of Object.entries(types)) {
        const r = await fetch(site.url + file);
        assert.equal(r.status, 200, file);
        assert.equal(r.headers.get('content-type'), type, file);
        assert.equal(r.headers.get('cross-origin-opener-policy'), c.coop, file);
        assert.equal(r.headers.get('cross-origin-embedder-policy'), c.coep, file);
        assert.equal(r.headers.get('cache-control'), 'no-cache', file);
        const again = await fetch(site.url + file, { headers: { 'If-Modified-Since': r.headers.get('last-modified') } });
        assert.equal(again.status, 304, `${file} revalidated`);
      }
      for (const bad of ['missing.js', '..%2f..%2fCMakeLists.txt', '%2e%2e/%2e%2e/CMakeLists.txt', 'fonts/']) {
        const r = await fetch(site.url + bad);
        assert.equal(r.status, 404, bad);
      }
    } finally {
      await site.stop();
    }
  }
  // As a host would send it: gzip where asked for, the same bytes once inflated.
  const site = await serve({ gzip: true });
  try {
    const plain = await fetch(site.url + 'delvora.wasm', { headers: { 'Accept-Encoding': 'identity' } });
    const packed = await fetch(site.url + 'delvora.wasm', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(plain.headers.get('content-encoding'), null);
    assert.equal(packed.headers.get('content-encoding'), 'gzip');
    assert.ok(Number(packed.headers.get('content-length')) < Number(plain.headers.get('content-length')));
    assert.deepEqual(Buffer.from(await packed.arrayBuffer()), Buffer.from(await plain.arrayBuffer()));
  } finally {
    await site.stop();
  }
});

test('the query becomes the arguments; unknown or malformed ones are left out with a warning', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx });
    // The arguments the page hands the module, read as it hands them; the module is not loaded.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'Module', {
        configurable: true,
        set(m) {
          window.givenArguments = m.arguments;
          throw new Error('stopped by the test');
        },
      });
    });
    const cases = [
      ['?ads=fill&auto-digs=2&seed=7&language=zh', ['--ads', 'fill', '--auto-digs', '2', '--seed', '7', '--language', 'zh']],
      ['?install-source=organic&frames=10&seconds=2&scene=gallery&frame-stats=/tmp/f.json',
        ['--install-source', 'organic', '--frames', '10', '--seconds', '2', '--scene', 'gallery', '--frame-stats', '/tmp/f.json']],
      ['?bogus=1&data-dir=/x&seed=&headless&frames=10&replay-last=1', ['--frames', '10']],
      ['?replay-last&seed=3', ['--replay-last', '--seed', '3']],
      ['?seed=1&ads=fill&seed=2', ['--ads', 'fill', '--seed', '2']],
      ['?ads=a%20b%26c', ['--ads', 'a b&c']],
      ['', []],
    ];
    for (const [query, want] of cases) {
      const before = page.log.lines.length;
      await page.goto(site.url + 'index.html' + query);
      await page.waitForFunction(() => Array.isArray(window.givenArguments), { timeout: 60000 });
      assert.deepEqual(await page.evaluate(() => window.givenArguments), want, query);
      const warnings = page.log.lines.slice(before).filter((l) => l.startsWith('delvora: ignoring'));
      if (query.startsWith('?bogus')) {
        assert.deepEqual(warnings, [
          'delvora: ignoring the unknown query parameter "bogus"',
          'delvora: ignoring the unknown query parameter "data-dir"',
          'delvora: ignoring "seed": it needs a value',
          'delvora: ignoring the unknown query parameter "headless"',
          'delvora: ignoring "replay-last=1": replay-last takes no value',
        ]);
      } else {
        assert.deepEqual(warnings, [], query);
      }
    }
  } finally {
    await ctx.close();
    await site.stop();
  }
});

test('the canvas fills the viewport at the device pixel ratio and follows resizes and rotation', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx, viewport: { ...PHONE, deviceScaleFactor: 2 } });
    await page.goto(site.url);
    await started(page);
    const size = () =>
      page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { css: [r.width, r.height], backing: [c.width, c.height], scrollable: document.scrollingElement.scrollHeight > innerHeight };
      });
    const want = (w, h, dpr) => ({ css: [w, h], backing: [w * dpr, h * dpr], scrollable: false });
    await page.waitForFunction(() => document.getElementById('canvas').width === 1080, { timeout: 10000 });
    assert.deepEqual(await size(), want(540, 960, 2));
    const views = [
      { width: 960, height: 540, deviceScaleFactor: 2, isLandscape: true },
      { width: 360, height: 800, deviceScaleFactor: 3 },
      { width: 540, height: 960, deviceScaleFactor: 1 },
    ];
    for (const v of views) {
      await page.setViewport({ ...v, isMobile: true, hasTouch: true });
      const w = v.width * v.deviceScaleFactor;
      const h = v.height * v.deviceScaleFactor;
      await page.waitForFunction(
        (w, h) => { const c = document.getElementById('canvas'); return c.width === w && c.height === h; },
        { timeout: 10000 }, w, h);
      assert.deepEqual(await size(), want(v.width, v.height, v.deviceScaleFactor), JSON.stringify(v));
    }
    // A touch drag over the page scrolls nothing and opens no menu.
    await page.touchscreen.touchStart(270, 800);
    await page.touchscreen.touchMove(270, 200);
    await page.touchscreen.touchEnd();
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});

test('a second tab is refused with the desktop\'s words and does not start the game', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const first = await open(shared.browser, { context: ctx });
    await first.goto(site.url);
    await started(first);
    for (const [query, words] of [['', 'another copy of Delvora is already running'], ['?language=zh', '另一个 Delvora 已在运行']]) {
      const second = await open(shared.browser, { context: ctx });
      await second.goto(site.url + query);
      await second.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
      const text = await second.$eval('#message', (e) => e.textContent);
      assert.ok(text.includes(words), text);
      assert.equal(await second.evaluate(() => typeof window.Module), 'undefined', 'the module never loaded');
      assert.equal(await second.evaluate(() => document.getElementById('loading').hidden), true);
      assert.deepEqual(second.log.errors, []);
      await second.close();
    }
    // The first tab goes on; once it is gone, a new tab starts.
    assert.equal(await first.evaluate(() => window.Module.calledRun), true);
    await first.close();
    const third = await open(shared.browser, { context: ctx });
    await third.goto(site.url);
    await started(third);
    assert.deepEqual(third.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});

test('a browser without the lock API starts the game anyway', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx });
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });
    });
    await page.goto(site.url);
    await started(page);
    assert.equal(await page.evaluate(() => navigator.locks), undefined);
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});

test('the site is installable: manifest, icons of the desktop\'s art, a worker serving it', async () => {
  const site = await serve();
  // In the browser's own profile: a private context is never installable.
  const page = await open(shared.browser);
  try {
    await page.goto(site.url);
    await started(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await fetch(site.url + 'manifest.webmanifest')).json();
    assert.equal(manifest.name, 'Delvora');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    for (const icon of manifest.icons) {
      const png = Buffer.from(await (await fetch(site.url + icon.src)).arrayBuffer());
      assert.equal(png.subarray(1, 4).toString(), 'PNG', icon.src);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
  } finally {
    await page.close();
    await site.stop();
  }
});

// A copy of the site as the next build would be: one file changed, staged again.
function nextBuild() {
  const dir = mkdtempSync(path.join(tmpdir(), 'delvora-next-'));
  cpSync(SITE, dir, { recursive: true });
  appendFileSync(path.join(dir, 'delvora.js'), '\n// the next build\n');
  const out = execFileSync(path.join(REPO, 'web', 'stage'), [dir]).toString();
  return { dir, id: /build ([0-9a-f]{16})/.exec(out)[1] };
}

const siteCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('delvora-site-')).sort());

test('offline: the worker keeps the site, starts it with no server, and a new build takes over at the next start', async () => {
  // Compressed, as a host would send it: the kept copy is stored decoded.
  const first = await serve({ gzip: true });
  const port = first.port;
  const ctx = await shared.browser.createBrowserContext();
  const next = nextBuild();
  let server = first;
  try {
    const page = await open(shared.browser, { context: ctx });
    await page.goto(first.url + '?seed=7');
    await started(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true, 'the first visit is served by the worker');
    const [oldCache] = await siteCaches(page);
    assert.match(oldCache, /^delvora-site-[0-9a-f]{16}$/);
    // Marks the save's store, which the worker must never touch.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const r = indexedDB.open('delvora-test-mark', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('s');
      r.onsuccess = () => {
        const tx = r.result.transaction('s', 'readwrite');
        tx.objectStore('s').put('kept', 'mark');
        tx.oncomplete = () => { r.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
      r.onerror = () => reject(r.error);
    }));

    // No server at all: the page and the game come from the worker's cache.
    await server.stop();
    page.log.errors.length = 0;
    await page.reload();
    await started(page);
    assert.deepEqual(page.log.errors.filter((e) => !e.includes('sw.js')), [], 'only the worker\'s update check may fail offline');
    assert.equal(await page.evaluate(() => crossOriginIsolated), true, 'the kept copy keeps the isolation headers');

    // The next build on the same origin: fetched in the background during this start...
    server = await serve({ root: next.dir, port, gzip: true });
    page.log.errors.length = 0;
    await page.reload();
    await started(page);
    // Cached while this start runs, it waits for the next one (or, when it was ready while the
    // reload had no page open, it has taken over already).
    const newCache = `delvora-site-${next.id}`;
    const found = await page.waitForFunction(async (name, old) => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (reg && reg.waiting !== null) return 'waiting';
      const names = await caches.keys();
      // Only the new build's activation removes the old cache.
      return names.includes(name) && !names.includes(old) && 'active';
    }, { timeout: 60000, polling: 200 }, newCache, oldCache).then((h) => h.jsonValue());
    if (found === 'waiting') {
      assert.deepEqual(await siteCaches(page), [oldCache, newCache].sort(), 'the old build runs until the next start');
      await page.reload();
    }
    await started(page);
    await page.waitForFunction(async (name) => {
      const names = (await caches.keys()).filter((k) => k.startsWith('delvora-site-'));
      return names.length === 1 && names[0] === name;
    }, { timeout: 30000, polling: 200 }, newCache);
    const served = await page.evaluate(async () => (await (await fetch('delvora.js')).text()).endsWith('// the next build\n'));
    assert.equal(served, true, 'the new build is what runs');
    const mark = await page.evaluate(() => new Promise((resolve) => {
      const r = indexedDB.open('delvora-test-mark', 1);
      r.onsuccess = () => {
        const g = r.result.transaction('s').objectStore('s').get('mark');
        g.onsuccess = () => resolve(g.result);
      };
    }));
    assert.equal(mark, 'kept');
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await server.stop();
    rmSync(next.dir, { recursive: true, force: true });
  }
});

test('the site, compressed as a host sends it, is under 8 MB without the Chinese font, and both builds load one .data', () => {
  const walk = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name)) : [path.relative(SITE, path.join(dir, e.name))]);
  const files = walk(SITE);
  assert.ok(files.includes('fonts/wqy-microhei.ttc'), 'the Chinese font is a file of its own');
  const counted = files.filter((f) => !f.startsWith('fonts/'));
  const total = counted.reduce((sum, f) => sum + gzipSize(path.join(SITE, f)), 0);
  assert.ok(total < 8e6, `${(total / 1e6).toFixed(2)} MB compressed: ${counted.join(', ')}`);
  assert.deepEqual(counted.filter((f) => f.endsWith('.data')), ['delvora.data']);
  // The page fetches that one file for either build.
  const page = readFileSync(path.join(SITE, 'page.js'), 'utf8');
  const build = JSON.parse(/const BUILD = (\{.*\});/.exec(page)[1]);
  assert.deepEqual(Object.keys(build.modules.threads.sizes).sort(), ['delvora.data', 'delvora.wasm']);
  assert.deepEqual(Object.keys(build.modules.single.sizes).sort(), ['delvora-single.wasm', 'delvora.data']);
});
