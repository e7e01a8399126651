#!/usr/bin/env node
// The browser build measured in headless Chromium beside a bare SDL2 page built the same way:
// time to the first frame and to the interactive title, frame times over one automatic dig (from
// requestAnimationFrame and from the game's own main loop), frames over 50 ms after the title's
// first frame, and the WebAssembly heap's peak; at 540x960 and 1080x1920 device pixels, with and
// without 4x CPU throttling. Prints a table and the ratios against the bare page.
//
//   bench/web/bench.mjs [--game DIR] [--bare DIR] [--runs N] [--json FILE]
//                       [--sizes 540x960,1080x1920] [--throttle 1,4]
// The sites come from scripts/web (build/web/site and build/web/bare). "own" columns are the
// game's --frame-stats figures over its whole run (loading included); the rest are the page's,
// from the interactive title to the end of the dig.
import path from 'node:path';
import { writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { REPO, serve, launch, open } from '../../tests/web/harness.mjs';
import { recordFrames, size, list, throttles } from './frames.mjs';

const { values: opt } = parseArgs({
  options: {
    game: { type: 'string', default: path.join(REPO, 'build', 'web', 'site') },
    bare: { type: 'string', default: path.join(REPO, 'build', 'web', 'bare') },
    runs: { type: 'string', default: '1' },
    json: { type: 'string' },
    seed: { type: 'string', default: '7' },
    sizes: { type: 'string', multiple: true },
    throttle: { type: 'string', multiple: true },
  },
});

// The same CSS viewport; the device pixels differ by the ratio.
const SIZES = list(opt.sizes, ['540x960', '1080x1920']).map(size);
const THROTTLE = throttles(opt.throttle, [1, 4]);
// The dig ends with the driver's summary; the run with the shell's exit line, after the game's
// own frame statistics are written (to the module's file system, read from there).
const DIG_END = /^dig 1: /;
const EXIT = /^delvora: exit /;
const STATS = '/tmp/frame-stats.json';
const LIMIT_MS = 240000;

function quantile(sorted, q) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

function deltas(times, from, to) {
  const out = [];
  for (let i = 1; i < times.length; ++i) if (times[i - 1] >= from && times[i] <= to) out.push(times[i] - times[i - 1]);
  return out;
}

function figures(ds) {
  const s = [...ds].sort((a, b) => a - b);
  return { frames: s.length, p50: quantile(s, 0.5), p99: quantile(s, 0.99), max: s.length ? s[s.length - 1] : NaN, over50: s.filter((d) => d > 50).length };
}

async function measure(browser, site, kind, size, throttle, windowMs) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await open(browser, { context: ctx, viewport: size.viewport });
    await recordFrames(page, { end: DIG_END, exit: EXIT });
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const query = kind === 'game' ? `?ads=fill&auto-digs=1&seed=${opt.seed}&frame-stats=${STATS}` : '';
    await page.goto(site.url + query);
    await page.waitForFunction(() => window.__frames.loopEnd.length > 0, { timeout: LIMIT_MS, polling: 50 });
    if (kind === 'game') await page.waitForFunction(() => 'exit' in window.__frames.marks, { timeout: LIMIT_MS, polling: 100 });
    else
      await page.waitForFunction((ms) => performance.now() >= window.__frames.loopEnd[0] + ms, { timeout: LIMIT_MS, polling: 100 }, windowMs);
    const t = await page.evaluate((file) => ({
      raf: window.__frames.raf,
      loop: window.__frames.loopEnd,
      end: window.__frames.marks.end ?? null,
      now: performance.now(),
      // The module's memory (a script-level name of emscripten's output) only grows: its size
      // at the end is its peak.
      heap: typeof wasmMemory === 'object' ? wasmMemory.buffer.byteLength : NaN,
      stats: typeof FS === 'object' && FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : null,
    }), STATS);
    const stats = t.stats ? JSON.parse(t.stats) : null;
    // The title's first interactive frame on the page's clock: the game's own figures count both
    // from one origin, the page saw the first frame.
    const title = stats && stats.interactive_title_ms ? t.loop[0] + stats.interactive_title_ms - stats.first_frame_ms : null;
    // The game from its interactive title to the dig's end; the bare page from its first frame
    // on for as long.
    const from = title !== null ? title : t.loop[0];
    const to = kind === 'game' ? t.end : t.now;
    const firstFrame = t.loop[0];
    return {
      kind, size: size.name, throttle,
      firstFrameMs: firstFrame,
      titleMs: kind === 'game' ? (title !== null ? title : NaN) : firstFrame,
      windowMs: to - from,
      raf: figures(deltas(t.raf, from, to)),
      loop: figures(deltas(t.loop, from, to)),
      heapMb: t.heap / (1024 * 1024),
      own: stats ? { p99: stats.p99_ms, over50: stats.frames_over_50ms, frames: stats.frames } : null,
      // The game's whole --frame-stats (its slowest and marked frames) for --json.
      stats,
      errors: page.log.errors,
    };
  } finally {
    await ctx.close();
  }
}

const fmt = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : 'n/a');

async function main() {
  const runs = Math.max(1, Number(opt.runs) || 1);
  const game = await serve({ root: opt.game });
  const bare = await serve({ root: opt.bare });
  const browser = await launch();
  const rows = [];
  try {
    for (const size of SIZES) {
      for (const throttle of THROTTLE) {
        for (let r = 0; r < runs; ++r) {
          const g = await measure(browser, game, 'game', size, throttle);
          // The bare page runs as long as the game's dig took.
          const b = await measure(browser, bare, 'bare', size, throttle, Math.min(Math.max(g.windowMs, 5000), 60000));
          rows.push(g, b);
          process.stderr.write(`bench: ${size.name} x${throttle} run ${r + 1}: game p99 ${fmt(g.raf.p99)} ms, bare p99 ${fmt(b.raf.p99)} ms\n`);
        }
      }
    }
  } finally {
    await browser.close();
    await game.stop();
    await bare.stop();
  }

  const head = ['size', 'cpu', 'page', 'first frame ms', 'title ms', 'frames', 'rAF p50', 'rAF p99', 'rAF max', '>50ms',
    'loop p99', 'own p99', 'own >50ms', 'heap MB'];
  const lines = [head];
  for (const x of rows)
    lines.push([x.size, `${x.throttle}x`, x.kind, fmt(x.firstFrameMs, 0), fmt(x.titleMs, 0), String(x.raf.frames), fmt(x.raf.p50), fmt(x.raf.p99), fmt(x.raf.max), String(x.raf.over50), fmt(x.loop.p99),
      x.own ? fmt(x.own.p99) : '-', x.own ? String(x.own.over50) : '-', fmt(x.heapMb, 0)]);
  const widths = head.map((_, i) => Math.max(...lines.map((l) => l[i].length)));
  for (const l of lines) console.log(l.map((c, i) => c.padStart(widths[i])).join('  '));
  console.log('');
  console.log('ratios against the bare page (goals: rAF p99 <= 1.1x; at 4x no frame over 50 ms after the title; heap <= 256 MB at 1080x1920):');
  for (const size of SIZES) {
    for (const throttle of THROTTLE) {
      const pick = (kind) => rows.filter((x) => x.kind === kind && x.size === size.name && x.throttle === throttle);
      const med = (xs, f) => quantile(xs.map(f).sort((a, b) => a - b), 0.5);
      const g = pick('game');
      const b = pick('bare');
      const p99 = med(g, (x) => x.raf.p99) / med(b, (x) => x.raf.p99);
      const over = med(g, (x) => x.raf.over50);
      const heap = med(g, (x) => x.heapMb);
      const ok = [p99 <= 1.1 ? 'p99 ok' : 'p99 OVER', throttle === 4 ? (over === 0 ? '>50ms ok' : '>50ms OVER') : '',
        size.name === '1080x1920' ? (heap <= 256 ? 'heap ok' : 'heap OVER') : ''].filter(Boolean).join(', ');
      console.log(`  ${size.name} cpu ${throttle}x: rAF p99 ${fmt(p99, 2)}x, frames over 50 ms ${over} (bare ${med(b, (x) => x.raf.over50)}), heap ${fmt(heap, 0)} MB vs ${fmt(med(b, (x) => x.heapMb), 0)} MB  [${ok}]`);
    }
  }
  const errors = rows.flatMap((x) => x.errors.map((e) => `${x.kind} ${x.size} ${x.throttle}x: ${e}`));
  if (errors.length) console.log(`\npage errors:\n  ${errors.join('\n  ')}`);
  if (opt.json) writeFileSync(opt.json, JSON.stringify(rows, null, 1));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
