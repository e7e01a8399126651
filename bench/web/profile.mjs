#!/usr/bin/env node
// Where a browser frame's time goes over one automatic dig, for the game or bench/web's bare page:
//   - the WebGL work each frame asks for (draw calls, texture binds and uploads, render-target
//     switches, blend switches, the pixels its triangles cover in full-window layers, blended or
//     not, by texture size and by how texels meet pixels), counted by wrapping the context's
//     methods in a first run, with one middle frame's draws listed in order;
//   - in a second, unwrapped run: the CPU time of every thread of the page's renderer and of the
//     GPU process (SwiftShader rasterises WebGL on the CPU there) per frame, from /proc, and the
//     page's main thread split by a sampling profile into the module's code, the WebGL glue in JS,
//     the WebGL calls themselves and the rest.
//
//   bench/web/profile.mjs [--site DIR] [--bare] [--dpr 2] [--throttle 1] [--json FILE]
//                         [--cpu-profile FILE] [--only counts|timing] [--sizes 1080x1920]
// --sizes (device pixels, a comma list) and --throttle (a comma list) profile each pair in turn,
// each under a heading line; --sizes stands in for --dpr. With more than one pair the JSON is a
// list of the reports, and --cpu-profile FILE gets the pair's name before its ending.
// The game's window runs from its "auto dig 1: digging" line to its "dig 1:" line; the bare page's
// from its first frame for --bare-ms. Run it where bench.mjs runs (pinned, nothing else measuring):
// the timing run's figures are CPU time, which other load on those cores inflates.
import path from 'node:path';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { REPO, serve, launch, open } from '../../tests/web/harness.mjs';
import { recordFrames, size, list, throttles } from './frames.mjs';

const { values: opt } = parseArgs({
  options: {
    site: { type: 'string' },
    bare: { type: 'boolean', default: false },
    'bare-ms': { type: 'string', default: '8000' },
    dpr: { type: 'string', default: '2' },
    throttle: { type: 'string', multiple: true },
    sizes: { type: 'string', multiple: true },
    seed: { type: 'string', default: '7' },
    json: { type: 'string' },
    'cpu-profile': { type: 'string' },
    only: { type: 'string' },
  },
});
const site = opt.site || path.join(REPO, 'build', 'web', opt.bare ? 'bare' : 'site');
const SIZES = list(opt.sizes, [`${540 * Number(opt.dpr)}x${960 * Number(opt.dpr)}`]).map(size);
const THROTTLE = throttles(opt.throttle, [1]);
const START = /auto dig 1: digging/;
const END = /^dig 1: /;
const LIMIT_MS = 300000;

// Runs in the page before its scripts, after pageClock: the context's attributes, and (when count
// is set) the WebGL calls of every main-loop frame, with the pixels drawn.
function countWebGL(count) {
  const t = window.__frames;
  Object.assign(t, { frames: [], attrs: null, cur: null, samples: [] });
  t.onLoopStart.push(() => {
    if (t.cur) t.frames.push(t.cur);
    t.cur = count ? fresh() : null;
    t.sample = null;
    if (count && t.loopStart.length % 150 === 0) t.samples.push({ frame: t.loopStart.length, at: performance.now(), draws: (t.sample = []) });
  });
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attrs) {
    const c = getContext.call(this, kind, attrs);
    if (c && /webgl/.test(kind) && !t.attrs) t.attrs = { asked: attrs || null, got: c.getContextAttributes() };
    return c;
  };
  if (!count) return;

  function fresh() {
    return { t: performance.now(), calls: 0, draws: 0, binds: 0, fbo: 0, uploads: 0, uploadBytes: 0, vbBytes: 0,
      blendSwitches: 0, programs: 0, scissors: 0, clears: 0, blended: 0, opaque: 0, offscreen: 0 };
  }
  // Per context: the buffers' contents (to read positions back), attribute 0's layout, the
  // viewport and scissor, blending, the bound framebuffer.
  const states = new WeakMap();
  const state = (gl) => {
    let s = states.get(gl);
    if (!s) {
      s = { data: new Map(), buffer: null, pos: null, viewport: [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight],
        scissor: null, scissorOn: false, blend: false, fbo: null, tex: null, sizes: new WeakMap(), uv: null };
      states.set(gl, s);
    }
    return s;
  };
  const cov = (gl, s, first, n) => {
    const p = s.pos;
    if (!p || !p.buffer) return 0;
    const bytes = s.data.get(p.buffer);
    if (!bytes) return 0;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const [vx, vy, vw, vh] = s.viewport;
    let clip = [vx, vy, vx + vw, vy + vh];
    if (s.scissorOn && s.scissor) {
      const [sx, sy, sw, sh] = s.scissor;
      clip = [Math.max(clip[0], sx), Math.max(clip[1], sy), Math.min(clip[2], sx + sw), Math.min(clip[3], sy + sh)];
    }
    if (clip[2] <= clip[0] || clip[3] <= clip[1]) return 0;
    let area = 0;
    const size = s.uv && s.tex ? s.sizes.get(s.tex) : null;
    const uvBytes = s.uv ? s.data.get(s.uv.buffer) : null;
    for (let i = first; i + 2 < first + n; i += 3) {
      const xs = [], ys = [], us = [], ws = [];
      for (let k = 0; k < 3; ++k) {
        const at = p.offset + (i + k) * p.stride;
        if (at + 8 > bytes.byteLength) return area;
        // Pixel positions inside the viewport, y down (SDL's projection), to window pixels, y up.
        xs.push(vx + view.getFloat32(at, true));
        ys.push(vy + vh - view.getFloat32(at + 4, true));
        if (size && uvBytes === bytes) {
          const u = s.uv.offset + (i + k) * s.uv.stride;
          us.push(view.getFloat32(u, true) * size[0]);
          ws.push(view.getFloat32(u + 4, true) * size[1]);
        }
      }
      const tri = Math.abs((xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0])) / 2;
      if (tri === 0) continue;
      const bx0 = Math.min(...xs), bx1 = Math.max(...xs), by0 = Math.min(...ys), by1 = Math.max(...ys);
      const inside = Math.max(0, Math.min(bx1, clip[2]) - Math.max(bx0, clip[0])) *
        Math.max(0, Math.min(by1, clip[3]) - Math.max(by0, clip[1]));
      const px = tri * (inside / ((bx1 - bx0) * (by1 - by0) || 1));
      area += px;
      if (us.length === 3 && t.cur) {
        const su = Math.max(...us) - Math.min(...us), sv = Math.max(...ws) - Math.min(...ws);
        const kx = su / (bx1 - bx0 || 1), ky = sv / (by1 - by0 || 1);
        const one = Math.abs(kx - 1) < 1e-3 && Math.abs(ky - 1) < 1e-3;
        const whole = (v) => Math.abs(v - Math.round(v)) < 1e-3;
        const aligned = one && whole(bx0) && whole(by0) && whole(Math.min(...us)) && whole(Math.min(...ws));
        const cls = !size ? 'solid' : aligned ? 'texel-exact' : one ? 'unscaled-fractional' : 'scaled';
        t.cur.cls = t.cur.cls || {};
        t.cur.cls[cls] = (t.cur.cls[cls] || 0) + px;
        const key = `${size ? size.join('x') : 'solid'} ${s.blend ? 'blend' : 'opaque'}`;
        t.cur.tex = t.cur.tex || {};
        t.cur.tex[key] = (t.cur.tex[key] || 0) + px;
        if (t.sample) t.sample.push({ cls, blend: s.blend, tex: size, x: bx0, y: by0, w: bx1 - bx0, h: by1 - by0, kx, ky, px: Math.round(px) });
      }
    }
    return area;
  };
  const wrap = (proto) => {
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
      const f = d.value;
      proto[name] = function (...a) {
        const c = t.cur;
        const s = state(this);
        if (c) ++c.calls;
        t.size = [this.drawingBufferWidth, this.drawingBufferHeight];
        switch (name) {
          case 'bindBuffer':
            if (a[0] === this.ARRAY_BUFFER) s.buffer = a[1];
            break;
          case 'bufferData':
            if (a[0] === this.ARRAY_BUFFER && s.buffer && ArrayBuffer.isView(a[1])) {
              s.data.set(s.buffer, new Uint8Array(a[1].buffer.slice(a[1].byteOffset, a[1].byteOffset + a[1].byteLength)));
              if (c) c.vbBytes += a[1].byteLength;
            } else if (a[0] === this.ARRAY_BUFFER && s.buffer && typeof a[1] === 'number') {
              s.data.set(s.buffer, new Uint8Array(a[1]));
            }
            break;
          case 'bufferSubData':
            if (a[0] === this.ARRAY_BUFFER && s.buffer && ArrayBuffer.isView(a[2])) {
              const src = new Uint8Array(a[2].buffer, a[2].byteOffset, a[2].byteLength);
              let dst = s.data.get(s.buffer);
              if (!dst || dst.byteLength < a[1] + src.byteLength) {
                const grown = new Uint8Array(a[1] + src.byteLength);
                if (dst) grown.set(dst.subarray(0, Math.min(dst.byteLength, grown.byteLength)));
                dst = grown;
                s.data.set(s.buffer, dst);
              }
              dst.set(src, a[1]);
              if (c) c.vbBytes += src.byteLength;
            }
            break;
          case 'vertexAttribPointer':
            if (a[0] === 0) s.pos = { buffer: s.buffer, stride: a[4] || 8, offset: a[5] };
            if (a[0] === 2) s.uv = { buffer: s.buffer, stride: a[4] || 8, offset: a[5] };
            break;
          case 'disableVertexAttribArray':
            if (a[0] === 2) s.uv = null;
            break;
          case 'viewport':
            s.viewport = a.slice(0, 4);
            break;
          case 'scissor':
            s.scissor = a.slice(0, 4);
            if (c) ++c.scissors;
            break;
          case 'enable':
          case 'disable': {
            const on = name === 'enable';
            if (a[0] === this.SCISSOR_TEST) s.scissorOn = on;
            if (a[0] === this.BLEND) {
              if (c && s.blend !== on) ++c.blendSwitches;
              s.blend = on;
            }
            break;
          }
          case 'bindTexture':
            if (c) ++c.binds;
            s.tex = a[1];
            break;
          case 'bindFramebuffer':
            if (c) ++c.fbo;
            s.fbo = a[1];
            break;
          case 'useProgram':
            if (c) ++c.programs;
            break;
          case 'texImage2D':
          case 'texSubImage2D': {
            if (c) {
              ++c.uploads;
              const w = name === 'texImage2D' ? a[3] : a[4];
              const h = name === 'texImage2D' ? a[4] : a[5];
              if (typeof w === 'number' && typeof h === 'number') c.uploadBytes += w * h * 4;
            }
            if (name === 'texImage2D' && s.tex && typeof a[3] === 'number') s.sizes.set(s.tex, [a[3], a[4]]);
            break;
          }
          case 'clear':
            if (c) {
              ++c.clears;
              const full = this.drawingBufferWidth * this.drawingBufferHeight;
              if (s.fbo) c.offscreen += full;
              else c.opaque += s.scissorOn && s.scissor ? s.scissor[2] * s.scissor[3] : full;
            }
            break;
          case 'drawArrays':
          case 'drawElements':
            if (c) {
              ++c.draws;
              if (name === 'drawArrays' && a[0] === this.TRIANGLES) {
                const px = cov(this, s, a[1], a[2]);
                if (s.fbo) c.offscreen += px;
                else if (s.blend) c.blended += px;
                else c.opaque += px;
              }
            }
            break;
          default:
            break;
        }
        return f.apply(this, a);
      };
    }
  };
  for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) if (C) wrap(C.prototype);
}

// CPU time (ms) of every thread of the given processes, by process kind and thread name.
function threadTimes(pids) {
  const tick = 1000 / 100;  // USER_HZ
  const out = {};
  for (const [kind, pid] of Object.entries(pids)) {
    let tids = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const ms = (Number(f[11]) + Number(f[12])) * tick;
        const key = `${kind}/${name.replace(/[0-9]+$/, 'N')}`;
        out[key] = (out[key] || 0) + ms;
      } catch {}
    }
  }
  return out;
}

// The browser's processes by their --type, the renderer the one serving our origin's page.
function chromiumPids(browser) {
  const root = browser.process().pid;
  const all = {};
  const children = (pid) => {
    let kids = [];
    try {
      kids = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch {}
    return kids.flatMap((k) => [k, ...children(k)]);
  };
  for (const pid of children(root)) {
    try {
      // Chromium rewrites its children's command lines as one line, words split by spaces.
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      const type = (cmd.find((a) => a.startsWith('--type=')) || '--type=?').slice(7);
      const sub = (cmd.find((a) => a.startsWith('--utility-sub-type=')) || '').slice(19);
      if (type === 'zygote') continue;
      (all[type + (sub ? ':' + sub : '')] ||= []).push(pid);
    } catch {}
  }
  return all;
}

// The sampling profile's self time by where it lands.
function classify(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const d = (dt[i + 1] !== undefined ? dt[i + 1] : 0) / 1000;
    self.set(profile.samples[i], (self.get(profile.samples[i]) || 0) + d);
  }
  const groups = {};
  const fns = {};
  for (const [id, ms] of self) {
    const n = byId.get(id);
    const cf = n.callFrame;
    const name = cf.functionName || '(anonymous)';
    let group;
    if (cf.url.startsWith('wasm://')) {
      if (/GLES2_|SDL_Render|SDL_.*Render|RenderCopy|QueueCopy|QueueGeometry|FlushRenderCommands/.test(name)) group = 'wasm: SDL renderer';
      else if (/^(memcpy|memset|memmove|malloc|free|dlmalloc|dlfree|operator new|operator delete)/.test(name)) group = 'wasm: libc';
      else group = 'wasm: game and libraries';
    } else if (name === '(program)' || name === '(idle)' || name === '(garbage collector)' || name === '(root)') group = name;
    else if (/^_(gl|emscripten_gl)[A-Z]/.test(name) || /^(glDrawArrays|glBindTexture)/.test(name)) group = 'JS: WebGL glue (_gl*)';
    else if (/\/delvora(-single)?\.js$|\/bare\.js$/.test(cf.url)) group = 'JS: emscripten runtime';
    else if (cf.url === '' && /^[a-z][A-Za-z0-9]*$/.test(name)) group = 'native: WebGL and DOM calls';
    else group = 'JS: page and other';
    groups[group] = (groups[group] || 0) + ms;
    const key = `${group} | ${name}`;
    fns[key] = (fns[key] || 0) + ms;
  }
  const top = Object.entries(fns).sort((a, b) => b[1] - a[1]).slice(0, 40);
  return { groups, top };
}

async function run(browser, server, { count, timing, viewport, throttle }) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await open(browser, { context: ctx, viewport });
    await recordFrames(page);
    await page.evaluateOnNewDocument(countWebGL, count);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const query = opt.bare ? '' : `?ads=fill&auto-digs=1&seed=${opt.seed}`;
    let startedAt = null;
    let cpuBefore = null;
    const started = opt.bare ? null : page.waitForLine(START, { timeout: LIMIT_MS });
    const ended = opt.bare ? null : page.waitForLine(END, { timeout: LIMIT_MS });
    await page.goto(server.url + query);
    if (timing) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
    }
    if (opt.bare) await page.waitForFunction(() => window.__frames.loopStart.length > 30, { timeout: LIMIT_MS, polling: 50 });
    else await started;
    const pids = timing ? chromiumPids(browser) : {};
    const watched = {};
    for (const [type, list] of Object.entries(pids)) list.forEach((pid, i) => (watched[list.length > 1 ? `${type}#${i}` : type] = pid));
    if (timing) {
      await cdp.send('Profiler.start');
      cpuBefore = threadTimes(watched);
    }
    startedAt = await page.evaluate(() => performance.now());
    if (opt.bare) await new Promise((r) => setTimeout(r, Number(opt['bare-ms'])));
    else await ended;
    const endedAt = await page.evaluate(() => performance.now());
    let cpu = null;
    let profile = null;
    if (timing) {
      const after = threadTimes(watched);
      cpu = {};
      for (const k of Object.keys(after)) cpu[k] = after[k] - (cpuBefore[k] || 0);
      profile = (await cdp.send('Profiler.stop')).profile;
    }
    const t = await page.evaluate(() => {
      const p = window.__frames;
      if (p.cur) p.frames.push(p.cur);
      return { raf: p.raf, loopStart: p.loopStart, loopEnd: p.loopEnd, frames: p.frames, attrs: p.attrs,
        canvas: p.size || [0, 0], samples: p.samples || [] };
    });
    return { page, t, cpu, profile, startedAt, endedAt, errors: page.log.errors };
  } finally {
    await ctx.close();
  }
}

const fmt = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : 'n/a');
const mean = (xs) => (xs.length ? xs.reduce((a, b) => a + b, 0) / xs.length : NaN);
const pct = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)] : NaN;
};

// One size at one throttle: the counting run, then the timing run.
async function profile(browser, server, sz, throttle, cpuProfile) {
  const report = { site, dpr: sz.viewport.deviceScaleFactor, throttle };
  if (opt.only !== 'timing') {
    const a = await run(browser, server, { count: true, timing: false, viewport: sz.viewport, throttle });
    const [cw, ch] = a.t.canvas;
    const full = cw * ch;
    const frames = a.t.frames.filter((f) => f.t >= a.startedAt && f.t <= a.endedAt);
    const per = (k) => mean(frames.map((f) => f[k]));
    const max = (k) => Math.max(...frames.map((f) => f[k]));
    report.counts = { canvas: [cw, ch], frames: frames.length, attrs: a.t.attrs };
    console.log(`WebGL per frame over ${frames.length} frames of the window, canvas ${cw}x${ch}:`);
    console.log(`  context attributes: ${JSON.stringify(a.t.attrs && a.t.attrs.got)}`);
    for (const k of ['calls', 'draws', 'binds', 'fbo', 'programs', 'blendSwitches', 'scissors', 'clears', 'uploads']) {
      report.counts[k] = { mean: per(k), max: max(k) };
      console.log(`  ${k.padEnd(14)} mean ${fmt(per(k))}  max ${max(k)}`);
    }
    for (const k of ['uploadBytes', 'vbBytes']) {
      report.counts[k] = { mean: per(k), max: max(k) };
      console.log(`  ${k.padEnd(14)} mean ${fmt(per(k) / 1024)} KB  max ${fmt(max(k) / 1024)} KB`);
    }
    for (const k of ['opaque', 'blended', 'offscreen']) {
      report.counts[k] = { layers: per(k) / full, max: max(k) / full };
      console.log(`  ${(k + ' px').padEnd(14)} mean ${fmt(per(k) / full, 2)} full windows  max ${fmt(max(k) / full, 2)}`);
    }
    const cls = {};
    for (const f of frames) for (const [k, v] of Object.entries(f.cls || {})) cls[k] = (cls[k] || 0) + v / frames.length / full;
    report.counts.classes = cls;
    const tex = {};
    for (const f of frames) for (const [k, v] of Object.entries(f.tex || {})) tex[k] = (tex[k] || 0) + v / frames.length / full;
    report.counts.textures = tex;
    console.log('  pixels by texture size (full windows per frame, over 0.02):');
    for (const [k, v] of Object.entries(tex).sort((x, y) => y[1] - x[1]).filter(([, v]) => v > 0.02)) console.log(`    ${k.padEnd(22)} ${fmt(v, 3)}`);
    console.log(`  pixels by texel mapping (full windows): ${Object.entries(cls).map(([k, v]) => `${k} ${fmt(v, 2)}`).join(', ')}`);
    report.counts.sampleFrame = a.t.samples;
    // One line a quad (its two triangles), for a frame in the middle of the window.
    const mid = a.t.samples.filter((x) => x.at >= a.startedAt && x.at <= a.endedAt);
    const shown = mid[Math.floor(mid.length / 2)];
    if (shown) {
      console.log(`  frame ${shown.frame}'s draws over 1% of the window, in order:`);
      const quads = [];
      for (const d of shown.draws) {
        const q = quads[quads.length - 1];
        if (q && q.x === d.x && q.y === d.y && q.w === d.w && q.h === d.h && q.tex === d.tex) q.px += d.px;
        else quads.push({ ...d });
      }
      for (const d of quads.filter((d) => d.px > 0.01 * full))
        console.log(`    ${d.cls.padEnd(20)} ${d.blend ? 'blend ' : 'opaque'} tex ${(d.tex ? d.tex.join('x') : '-').padEnd(9)} at ${fmt(d.x)},${fmt(d.y)} ${fmt(d.w)}x${fmt(d.h)} texels/px ${fmt(d.kx, 2)},${fmt(d.ky, 2)}: ${fmt(d.px / full, 3)} windows`);
    }
    if (a.errors.length) console.log(`  page errors: ${a.errors.join('; ')}`);
  }
  if (opt.only !== 'counts') {
    const b = await run(browser, server, { count: false, timing: true, viewport: sz.viewport, throttle });
    const inWin = (xs) => xs.filter((x) => x >= b.startedAt && x <= b.endedAt);
    const loops = b.t.loopStart.map((s, i) => [s, b.t.loopEnd[i]]).filter(([s, e]) => e !== undefined && s >= b.startedAt && e <= b.endedAt);
    const body = loops.map(([s, e]) => e - s);
    const rafs = inWin(b.t.raf);
    const rafD = rafs.slice(1).map((x, i) => x - rafs[i]);
    const n = loops.length;
    const winMs = b.endedAt - b.startedAt;
    report.timing = { windowMs: winMs, frames: n, rafP50: pct(rafD, 0.5), rafP99: pct(rafD, 0.99), loopBodyMean: mean(body), loopBodyP99: pct(body, 0.99), cpu: {}, main: {} };
    console.log(`\ntiming over ${fmt(winMs / 1000)} s: ${n} main-loop frames, ${rafs.length} animation frames (rAF p50 ${fmt(pct(rafD, 0.5))} ms, p99 ${fmt(pct(rafD, 0.99))} ms)`);
    console.log(`  main-loop body (the module's frame, JS glue and WebGL calls): mean ${fmt(mean(body))} ms, p99 ${fmt(pct(body, 0.99))} ms`);
    console.log('  CPU per main-loop frame by process/thread (ms; threads under 0.2 ms left out):');
    const rows = Object.entries(b.cpu).sort((x, y) => y[1] - x[1]);
    const byProc = {};
    for (const [k, ms] of rows) {
      const proc = k.split('/')[0];
      byProc[proc] = (byProc[proc] || 0) + ms;
      report.timing.cpu[k] = ms / n;
      if (ms / n >= 0.2) console.log(`    ${k.padEnd(44)} ${fmt(ms / n, 2)}`);
    }
    for (const [p, ms] of Object.entries(byProc).sort((x, y) => y[1] - x[1])) console.log(`    total ${p.padEnd(38)} ${fmt(ms / n, 2)}`);
    const c = classify(b.profile);
    const total = Object.values(c.groups).reduce((x, y) => x + y, 0);
    console.log(`  page main thread by the sampling profile (ms per frame; ${fmt(total / n, 2)} sampled):`);
    for (const [g, ms] of Object.entries(c.groups).sort((x, y) => y[1] - x[1])) {
      report.timing.main[g] = ms / n;
      console.log(`    ${g.padEnd(40)} ${fmt(ms / n, 2)}`);
    }
    console.log('  the heaviest functions (self ms per frame):');
    for (const [k, ms] of c.top.slice(0, 25)) console.log(`    ${fmt(ms / n, 3).padStart(7)}  ${k}`);
    report.timing.top = c.top.map(([k, ms]) => [k, ms / n]);
    if (cpuProfile) writeFileSync(cpuProfile, JSON.stringify(b.profile));
    if (b.errors.length) console.log(`  page errors: ${b.errors.join('; ')}`);
  }
  return report;
}

async function main() {
  const server = await serve({ root: site });
  const browser = await launch();
  const pairs = SIZES.flatMap((sz) => THROTTLE.map((throttle) => [sz, throttle]));
  const reports = [];
  try {
    for (const [sz, throttle] of pairs) {
      let cpuProfile = opt['cpu-profile'];
      if (pairs.length > 1) {
        console.log(`${reports.length ? '\n' : ''}== ${sz.name} cpu ${throttle}x ==`);
        if (cpuProfile) cpuProfile = cpuProfile.replace(/(\.[^./]*)?$/, (end) => `-${sz.name}-x${throttle}${end}`);
      }
      reports.push(await profile(browser, server, sz, throttle, cpuProfile));
    }
  } finally {
    await browser.close();
    await server.stop();
  }
  if (opt.json) writeFileSync(opt.json, JSON.stringify(pairs.length > 1 ? reports : reports[0], null, 1));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
