// The game in the browser as a 540x960 touch phone: played by taps and held buttons, its save
// kept across a reload, its automatic digs taken from the query, and run without threads when
// the host sends no isolation headers. Screenshots go to build/web/test/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { SHOTS, serve, open, snapshot, sharedBrowser, near, waitForPicture } from './harness.mjs';

const shared = sharedBrowser();

// The driver's lines, as the desktop prints them.
const DIG = /^dig (\d+): depth (\d+)m, (\d+) items, haul (\d+), coins (\S+)$/;
const TOTAL = /^total: (\d+) of (\d+) digs, .* coins (\d+) -> (\d+) \(saved (\d+)\)/;

// The balance a profile holds, as the automatic digs' total reads it when asked for none.
async function balance(page, site) {
  const since = page.log.lines.length;
  await page.goto(`${site.url}index.html?auto-digs=0&seed=7`);
  const total = await page.waitForLine(TOTAL, { since, timeout: 120000 });
  const [, done, asked, from, to, saved] = TOTAL.exec(total).map(Number);
  assert.deepEqual([done, asked, to, saved], [0, 0, from, from], total);
  return from;
}

async function autoDigs(site, { digs, seed, isolated }) {
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx });
    await page.goto(`${site.url}index.html?ads=fill&auto-digs=${digs}&seed=${seed}`);
    const total = await page.waitForLine(TOTAL, { since: 0, timeout: 240000 });
    const lines = page.log.lines.filter((l) => DIG.test(l));
    assert.deepEqual(lines.map((l) => Number(DIG.exec(l)[1])), Array.from({ length: digs }, (_, i) => i + 1), 'a line per dig');
    const [, done, asked, from, to, saved] = TOTAL.exec(total).map(Number);
    assert.equal(done, digs);
    assert.equal(asked, digs);
    assert.ok(to > from, `the digs earned coins: ${total}`);
    assert.equal(saved, to, 'the saved balance is the one in memory');
    assert.equal(await page.evaluate(() => crossOriginIsolated), isolated);
    await page.screenshot({ path: path.join(SHOTS, `auto-digs-${isolated ? 'threads' : 'one-thread'}.png`) });
    assert.deepEqual(page.log.errors, []);
    return lines;
  } finally {
    await ctx.close();
  }
}

test('the query plays automatic digs and prints each dig and the total', async () => {
  const site = await serve();
  try {
    await autoDigs(site, { digs: 2, seed: 7, isolated: true });
  } finally {
    await site.stop();
  }
});

test('served without cross-origin isolation, the game runs on one thread', async () => {
  const site = await serve({ isolation: false });
  try {
    await autoDigs(site, { digs: 1, seed: 7, isolated: false });
  } finally {
    await site.stop();
  }
});

// Screens told apart by a few pixels of their art, as a player tells them apart at a glance. at
// maps a point of the page's full layout to where it shows (see belowStrip).
const FULL = (x, y) => [x, y];
const px = (i, at, x, y, edge) => i.rgb(...at(x, y, edge));
const SCREENS = {
  title: (i, at) => near(px(i, at, 180, 730), [125, 231, 92], 30), // the green start button
  home: (i, at) => near(px(i, at, 475, 30, 'right'), [252, 205, 91], 30) && near(px(i, at, 330, 47), [49, 66, 96], 30), // options, coin bar
  dig: (i, at) => near(px(i, at, 70, 830), [251, 200, 83], 30) && near(px(i, at, 470, 830), [251, 200, 83], 30), // the pad
  box: (i, at) => near(px(i, at, 270, 567), [74, 26, 144], 40) && near(px(i, at, 100, 400), [250, 240, 220], 20),
  boxClosable: (i, at) => near(px(i, at, 450, 265), [239, 90, 74], 25), // its close button shown
  // The results with their claim button at full size.
  results: (i, at) => near(px(i, at, 270, 133), [235, 92, 65], 25) && near(px(i, at, 190, 537), [100, 211, 82], 25) &&
    near(px(i, at, 350, 537), [100, 211, 82], 25),
};
// The blue "Watch again" button beside the results.
const WATCH_AGAIN = (i, at = FULL) => near(px(i, at, 410, 690), [56, 150, 242], 30) && near(px(i, at, 470, 690), [56, 150, 242], 30);
// The dark red strip across the top, corner to corner.
const STRIP_RED = [125, 48, 50];
const STRIP = (i) => near(i.rgb(8, 8), STRIP_RED, 25) && near(i.rgb(530, 40), STRIP_RED, 25);
// The screens make room for the strip: they lay out below it, shrunk evenly, and as wide as the
// page (what is placed from an edge stays by it). Where a point of the full layout shows then,
// for a thing placed from the middle or from the given edge.
function belowStrip(img) {
  let band = 0;
  while (band < img.height && near(img.rgb(3, band), STRIP_RED, 25)) ++band;
  const k = (img.height - band) / img.height;
  const w = img.width;
  const across = { left: (x) => x * k, right: (x) => w - (w - x) * k, middle: (x) => w / 2 + (x - w / 2) * k };
  return (x, y, edge = 'middle') => [Math.round(across[edge](x)), Math.round(band + y * k)];
}
// The first screenshot with the strip up.
async function withStrip(page, shot) {
  let seen = null;
  await waitForPicture(page, { strip: (img) => STRIP((seen = img)) }, ['strip'], { what: 'save strip', shot });
  return seen;
}

const screen = (page, names, timeout = 60000, at = FULL) =>
  waitForPicture(page, Object.fromEntries(names.map((n) => [n, (img) => SCREENS[n](img, at)])), names, {
    timeout, what: 'screen', each: () => assert.deepEqual(page.log.errors, []),
  });

const audioState = (page) => page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));

// From the title to the results of one dig, all by touch: a tap starts, a tap on the dig, the
// down button held by one finger until the dig ends. Shots named prefix-N-screen.png. Under the
// save strip the screens lie below it: the taps and the looks follow them there.
async function digByTouch(page, prefix, { strip = false } = {}) {
  const at = strip ? belowStrip(await withStrip(page, `${prefix}-no-strip`)) : FULL;
  const tap = (x, y) => page.touchscreen.tap(...at(x, y));
  await screen(page, ['title'], 60000, at);
  await page.screenshot({ path: path.join(SHOTS, `${prefix}-1-title.png`) });
  assert.equal(await audioState(page), 'suspended', 'no sound before the first gesture');
  await tap(270, 745);
  await screen(page, ['home'], 60000, at);
  assert.equal(await audioState(page), 'running', 'the first tap starts the sound');
  await page.screenshot({ path: path.join(SHOTS, `${prefix}-2-home.png`) });
  await tap(270, 520);
  await screen(page, ['dig'], 60000, at);
  await page.touchscreen.touchStart(...at(270, 860));
  await screen(page, ['dig'], 60000, at);
  await page.screenshot({ path: path.join(SHOTS, `${prefix}-3-dig.png`) });
  const end = await screen(page, ['box', 'results'], 180000, at);
  await page.touchscreen.touchEnd();
  if (end === 'box') {
    await screen(page, ['boxClosable'], 60000, at);
    await tap(465, 265);
  }
  await screen(page, ['results'], 60000, at);
  await page.screenshot({ path: path.join(SHOTS, `${prefix}-4-results.png`) });
  return at;
}

test('a touch phone plays: a tap starts, held buttons steer a dig, the results are claimed, a reload keeps the coins', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx });
    await page.goto(`${site.url}index.html?seed=7&ads=fill`);
    await digByTouch(page, 'touch');
    await page.touchscreen.tap(270, 537);
    await screen(page, ['home']);
    await page.screenshot({ path: path.join(SHOTS, 'touch-5-claimed.png') });
    assert.deepEqual(page.log.errors, []);

    // Reloaded, the profile holds more than a fresh one.
    const kept = await balance(page, site);
    const other = await shared.browser.createBrowserContext();
    const fresh = await balance(await open(shared.browser, { context: other }), site).finally(() => other.close());
    assert.ok(kept > fresh, `the claimed coins were kept: ${kept} after the reload, a fresh profile has ${fresh}`);
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});

const REPLAY = /^replay: depth (\d+)m, .*, haul (\d+) over (\d+) frames: (.*)$/;

test('watch again plays the dig just made in the same page, then the game comes back with its save', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const other = await shared.browser.createBrowserContext();
    const fresh = await balance(await open(shared.browser, { context: other }), site).finally(() => other.close());

    const page = await open(shared.browser, { context: ctx });
    const loads = [];
    page.on('framenavigated', (f) => {
      if (f === page.mainFrame()) loads.push(new URL(f.url()).search);
    });
    await page.goto(`${site.url}index.html?seed=7&ads=fill`);
    await digByTouch(page, 'watch');
    assert.ok(WATCH_AGAIN(await snapshot(page)), 'the results offer watch again');
    const since = page.log.lines.length;
    await page.touchscreen.tap(437, 675);
    const replay = await page.waitForLine(REPLAY, { since, timeout: 180000 });
    const [, , haul, , verdict] = REPLAY.exec(replay);
    assert.equal(verdict, 'as recorded', replay);
    // Back to the game once the playback's results have been shown.
    await page.waitForFunction(() => !location.search.includes('replay-last') && window.Module && Module.calledRun === true,
      { timeout: 60000, polling: 200 });
    await screen(page, ['title']);
    await page.screenshot({ path: path.join(SHOTS, 'watch-5-back.png') });
    assert.deepEqual(loads, ['?seed=7&ads=fill', '?seed=7&ads=fill&replay-last', '?seed=7&ads=fill']);

    // The dig's coins once: the playback neither lost nor added any.
    const kept = await balance(page, site);
    assert.equal(kept, fresh + Number(haul), `a fresh profile has ${fresh}, the dig earned ${haul}`);
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});

// Ways a browser keeps its storage from the game, as private windows do in one browser or
// another. Each runs before the page's own scripts.
const REFUSALS = [
  { name: 'no IndexedDB at all', touchDig: true, refuse: () => {
    Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  } },
  { name: 'IndexedDB denied', refuse: () => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('access to the Indexed Database API is denied in this context.', 'SecurityError');
    };
  } },
  // The request fails after the page's handlers are set (as a store that cannot be created).
  { name: 'the save cannot be opened', language: 'zh', refuse: () => {
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (name, version) {
      const request = open.call(this, `refused-${name}`, version);
      queueMicrotask(() => request.addEventListener('upgradeneeded', () => request.transaction.abort()));
      return request;
    };
  } },
  // Reads work, every write is aborted before it commits (as a quota of nothing aborts it).
  { name: 'every write aborted', digs: 1, refuse: () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      const tx = this.transaction;
      request.addEventListener('success', () => tx.abort());
      return request;
    };
  } },
];
const REFUSED_WORDS = {
  en: 'delvora: Progress will not be saved: this browser keeps no storage for the game (private browsing?).',
  zh: 'delvora: 进度将不会保存：此浏览器不给本游戏保存存档的空间（可能是无痕浏览）。',
};

test('where the browser refuses storage, the strip says progress will not be saved and the game plays on', async () => {
  const site = await serve();
  try {
    for (const c of REFUSALS) {
      const ctx = await shared.browser.createBrowserContext();
      try {
        const page = await open(shared.browser, { context: ctx });
        await page.evaluateOnNewDocument(c.refuse);
        const language = c.language || 'en';
        const query = `?seed=7&ads=fill&language=${language}` + (c.digs ? `&auto-digs=${c.digs}` : '');
        await page.goto(`${site.url}index.html${query}`);
        await page.waitForLine(new RegExp(`^${REFUSED_WORDS[language].replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`), { since: 0 });
        const shot = (n) => path.join(SHOTS, `refused-${REFUSALS.indexOf(c) + 1}-${n}.png`);
        if (c.digs) {
          // The strip as the driver starts the dig (once it is over the page stops drawing).
          await withStrip(page, `refused-${REFUSALS.indexOf(c) + 1}-no-strip`);
          await snapshot(page, shot('dig'));
          const total = await page.waitForLine(TOTAL, { since: 0, timeout: 240000 });
          assert.equal(Number(TOTAL.exec(total)[1]), c.digs, `${c.name}: ${total}`);
        } else if (c.touchDig) {
          const at = await digByTouch(page, `refused-${REFUSALS.indexOf(c) + 1}`, { strip: true });
          const results = await snapshot(page);
          assert.ok(STRIP(results), `${c.name}: the strip over the results`);
          // Watch again would load the page again, which keeps nothing here.
          assert.ok(!WATCH_AGAIN(results, at), `${c.name}: no watch again without storage`);
        } else {
          const at = belowStrip(await withStrip(page, `refused-${REFUSALS.indexOf(c) + 1}-no-strip`));
          await screen(page, ['title'], 60000, at);
          assert.ok(STRIP(await snapshot(page, shot('title'))), `${c.name}: the strip over the title`);
          await page.touchscreen.tap(...at(270, 745));
          // The coin bar and the options button in sight beside the strip.
          await screen(page, ['home'], 60000, at);
          assert.ok(STRIP(await snapshot(page, shot('home'))), `${c.name}: the strip over home`);
        }
        assert.deepEqual(page.log.errors, [], c.name);
      } finally {
        await ctx.close();
      }
    }
  } finally {
    await site.stop();
  }
});
