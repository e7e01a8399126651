// What bench.mjs and profile.mjs share: the page's frame clocks, recorded from its first script
// on, and the sizes and throttles they are asked to run.

// Runs in the page before its scripts (through recordFrames below, so it must stand alone): the
// times of every animation frame and of the start and end of every pass of the module's main
// loop, in window.__frames; and, for each name in marks, the first time a console line matched
// that RegExp source. Functions pushed to onLoopStart run at each pass's start, before the frame.
export function pageClock(marks) {
  const t = (window.__frames = { raf: [], loopStart: [], loopEnd: [], marks: {}, onLoopStart: [] });
  const tests = Object.entries(marks || {}).map(([name, source]) => [name, new RegExp(source)]);
  if (tests.length) {
    for (const name of ['log', 'warn']) {
      const write = console[name].bind(console);
      console[name] = (...a) => {
        const text = String(a[0]);
        for (const [mark, re] of tests) if (!(mark in t.marks) && re.test(text)) t.marks[mark] = performance.now();
        write(...a);
      };
    }
  }
  const tick = (now) => {
    t.raf.push(now);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  // emscripten's output assigns its Module once; its main loop calls these around each frame.
  Object.defineProperty(window, 'Module', {
    configurable: true,
    set(m) {
      const before = m.preMainLoop;
      const after = m.postMainLoop;
      m.preMainLoop = function () {
        t.loopStart.push(performance.now());
        for (const f of t.onLoopStart) f();
        if (before) return before.apply(this, arguments);
      };
      m.postMainLoop = function () {
        t.loopEnd.push(performance.now());
        if (after) after.apply(this, arguments);
      };
      Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
    },
  });
}

// Installs pageClock in a page before its navigation; marks maps names to RegExps.
export function recordFrames(page, marks = {}) {
  const sources = Object.fromEntries(Object.entries(marks).map(([name, re]) => [name, re.source]));
  return page.evaluateOnNewDocument(pageClock, sources);
}

// A size is the device pixels of the 540x960 phone's CSS viewport at some pixel ratio.
const CSS = { width: 540, height: 960 };

export function size(name) {
  const m = /^(\d+)x(\d+)$/.exec(name);
  const ratio = m ? Number(m[1]) / CSS.width : NaN;
  if (!m || !(ratio > 0) || Number(m[2]) !== ratio * CSS.height)
    throw new Error(`size ${name}: want WxH device pixels of ${CSS.width}x${CSS.height} at some pixel ratio, e.g. 1080x1920`);
  return { name, viewport: { ...CSS, deviceScaleFactor: ratio, isMobile: true, hasTouch: true } };
}

// An option's values, given as repeats or comma lists ("--sizes 540x960,1080x1920").
export function list(values, fallback) {
  const given = [].concat(values || []).flatMap((v) => String(v).split(',')).map((v) => v.trim()).filter(Boolean);
  return given.length ? given : fallback;
}

export function throttles(values, fallback) {
  return list(values, fallback).map((v) => {
    const n = Number(v);
    if (!(n >= 1)) throw new Error(`throttle ${v}: want a CPU slow-down rate of 1 or more`);
    return n;
  });
}
