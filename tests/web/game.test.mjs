// The game in the browser as a 540x960 touch phone: played by taps and held buttons, its save
// kept across a reload, its automatic digs taken from the query, and run without threads when
// the host sends no isolation headers. Screenshots go to build/web/test/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { REPO, serve, launch, open } from './harness.mjs';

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
    const first = await autoDigs(site, { digs: 2, seed: 7, isolated: true });
    // The same seed digs the same again on a fresh profile.
    const again = await autoDigs(site, { digs: 2, seed: 7, isolated: true });
    assert.deepEqual(again, first);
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
