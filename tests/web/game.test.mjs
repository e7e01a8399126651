// The game in the browser as a 540x960 touch phone: played by taps and held buttons, its save
// kept across a reload, its automatic digs taken from the query, and run without threads when
// the host sends no isolation headers. Screenshots go to build/web/test/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { REPO, serve, launch, open, snapshot } from './harness.mjs';

const SHOTS = path.join(REPO, 'build', 'web', 'test');
mkdirSync(SHOTS, { recursive: true });

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
});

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
  const ctx = await browser.createBrowserContext();
  try {
    const page = await open(browser, { context: ctx });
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

// Screens told apart by a few pixels of their art, as a player tells them apart at a glance.
const near = (got, want, tol) => got.every((v, i) => Math.abs(v - want[i]) <= tol);
const SCREENS = {
  title: (i) => near(i.rgb(180, 730), [125, 231, 92], 30), // the green start button
  home: (i) => near(i.rgb(475, 30), [252, 205, 91], 30) && near(i.rgb(330, 47), [49, 66, 96], 30), // options, coin bar
  dig: (i) => near(i.rgb(70, 830), [251, 200, 83], 30) && near(i.rgb(470, 830), [251, 200, 83], 30), // the pad
  box: (i) => near(i.rgb(270, 567), [74, 26, 144], 40) && near(i.rgb(100, 400), [250, 240, 220], 20),
  boxClosable: (i) => near(i.rgb(450, 265), [239, 90, 74], 25), // its close button shown
  // The results with their claim button at full size.
  results: (i) => near(i.rgb(270, 133), [235, 92, 65], 25) && near(i.rgb(190, 537), [100, 211, 82], 25) &&
    near(i.rgb(350, 537), [100, 211, 82], 25),
};

async function screen(page, names, timeout = 60000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const img = await snapshot(page);
    const hit = names.find((n) => SCREENS[n](img));
    if (hit) return hit;
    if (Date.now() > deadline) {
      const file = path.join(SHOTS, `no-${names.join('-')}.png`);
      await snapshot(page, file);
      throw new Error(`no ${names.join(' or ')} screen within ${timeout} ms (see ${file}); last lines:\n  ${page.log.lines.slice(-10).join('\n  ')}`);
    }
    assert.deepEqual(page.log.errors, []);
  }
}

const audioState = (page) => page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));

test('a touch phone plays: a tap starts, held buttons steer a dig, the results are claimed, a reload keeps the coins', async () => {
  const site = await serve();
  const ctx = await browser.createBrowserContext();
  try {
    const page = await open(browser, { context: ctx });
    await page.goto(`${site.url}index.html?seed=7&ads=fill`);
    await screen(page, ['title']);
    await page.screenshot({ path: path.join(SHOTS, 'touch-1-title.png') });
    assert.equal(await audioState(page), 'suspended', 'no sound before the first gesture');
    await page.touchscreen.tap(270, 745);
    await screen(page, ['home']);
    assert.equal(await audioState(page), 'running', 'the first tap starts the sound');
    await page.screenshot({ path: path.join(SHOTS, 'touch-2-home.png') });

    await page.touchscreen.tap(270, 520);
    await screen(page, ['dig']);
    // The down button held by one finger until the dig ends.
    await page.touchscreen.touchStart(270, 860);
    await screen(page, ['dig']);
    await page.screenshot({ path: path.join(SHOTS, 'touch-3-dig.png') });
    const end = await screen(page, ['box', 'results'], 180000);
    await page.touchscreen.touchEnd();
    if (end === 'box') {
      await screen(page, ['boxClosable']);
      await page.touchscreen.tap(465, 265);
    }
    await screen(page, ['results']);
    await page.screenshot({ path: path.join(SHOTS, 'touch-4-results.png') });
    await page.touchscreen.tap(270, 537);
    await screen(page, ['home']);
    await page.screenshot({ path: path.join(SHOTS, 'touch-5-claimed.png') });
    assert.deepEqual(page.log.errors, []);

    // Reloaded, the profile holds more than a fresh one.
    const kept = await balance(page, site);
    const other = await browser.createBrowserContext();
    const fresh = await balance(await open(browser, { context: other }), site).finally(() => other.close());
    assert.ok(kept > fresh, `the claimed coins were kept: ${kept} after the reload, a fresh profile has ${fresh}`);
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});
