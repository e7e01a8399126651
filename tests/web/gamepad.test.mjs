// A gamepad in the browser, as the page's gamepad API shows one: a fake "standard" pad put in
// navigator.getGamepads before the page's scripts run, shown to the page with a
// 'gamepadconnected' event (as browsers do at a pad's first press), its buttons changed frame
// by frame. The pad plays as the keys do on the desktop. Screenshots go to build/web/test/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { SHOTS, serve, open, snapshot, sharedBrowser, near, waitForPicture } from './harness.mjs';

const shared = sharedBrowser();

// The standard layout's buttons.
const A = 0, B = 1, UP = 12, DOWN = 13;

// Runs in the page before its scripts: one pad slot, empty until window.testPad.connect().
function fakePad() {
  const pad = {
    id: 'Test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: true,
    mapping: 'standard',
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    vibrationActuator: null,
  };
  let shown = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => [shown ? pad : null, null, null, null],
  });
  const event = (type) => {
    const e = new Event(type);
    Object.defineProperty(e, 'gamepad', { value: pad });
    window.dispatchEvent(e);
  };
  window.testPad = {
    connect() {
      shown = true;
      pad.connected = true;
      pad.timestamp += 1;
      event('gamepadconnected');
    },
    disconnect() {
      shown = false;
      pad.connected = false;
      event('gamepaddisconnected');
    },
    button(i, down) {
      pad.buttons[i].pressed = down;
      pad.buttons[i].touched = down;
      pad.buttons[i].value = down ? 1 : 0;
      pad.timestamp += 1;
    },
    stick(x, y) {
      pad.axes[0] = x;
      pad.axes[1] = y;
      pad.timestamp += 1;
    },
  };
}

// n of the page's animation frames (the game steps at most once in each).
const frames = (page, n) =>
  page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    n,
  );

// A press as a hand makes it: down for a few frames, then up.
async function press(page, button) {
  await page.evaluate((b) => window.testPad.button(b, true), button);
  await frames(page, 4);
  await page.evaluate((b) => window.testPad.button(b, false), button);
  await frames(page, 4);
}

const SCREENS = {
  title: (i) => near(i.rgb(180, 730), [125, 231, 92], 30), // the green start button
  home: (i) => near(i.rgb(475, 30), [252, 205, 91], 30) && near(i.rgb(330, 47), [49, 66, 96], 30), // options, coin bar
  settings: (i) => near(i.rgb(100, 300), [232, 210, 168], 20) && near(i.rgb(150, 160), [234, 91, 64], 25), // panel, banner
  wheel: (i) => near(i.rgb(270, 198), [229, 85, 69], 25) && near(i.rgb(270, 100), [46, 37, 72], 20), // a dig's first wheel
};

// The focus frame's gold, found along a short line of pixels (the frame breathes in and out).
const GOLD = [255, 210, 63];
const goldOn = (i, points) => points.some(([x, y]) => near(i.rgb(x, y), GOLD, 14));
const span = (x0, y0, x1, y1) => {
  const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
  return Array.from({ length: n + 1 }, (_, k) => [Math.round(x0 + ((x1 - x0) * k) / n), Math.round(y0 + ((y1 - y0) * k) / n)]);
};
const FOCUS = {
  ground: (i) => goldOn(i, span(270, 582, 270, 612)), // round "tap to dig"
  options: (i) => goldOn(i, span(448, 50, 464, 50)) && goldOn(i, span(525, 50, 539, 50)),
  close: (i) => goldOn(i, span(440, 168, 454, 168)) && goldOn(i, span(512, 168, 526, 168)), // the settings' close
};

// The first of the named focus places the frame shows within a few seconds.
const focus = (page, names, timeout = 10000) =>
  waitForPicture(page, FOCUS, names, { timeout, what: 'focus place', shot: `pad-no-focus-${names.join('-')}` });

const screen = (page, names, timeout = 60000) =>
  waitForPicture(page, SCREENS, names, {
    timeout, what: 'screen', shot: `pad-no-${names.join('-')}`, each: () => assert.deepEqual(page.log.errors, []),
  });

test('a standard gamepad plays as the keys: A starts from the title, the d-pad moves the focus, A presses it', async () => {
  const site = await serve();
  const ctx = await shared.browser.createBrowserContext();
  try {
    const page = await open(shared.browser, { context: ctx });
    await page.evaluateOnNewDocument(fakePad);
    await page.goto(`${site.url}index.html?seed=7&ads=fill`);
    await screen(page, ['title']);
    const since = page.log.lines.length;
    await page.evaluate(() => window.testPad.connect());
    await page.waitForLine(/game controller connected/, { since, timeout: 10000 });

    await press(page, A);
    await screen(page, ['home']);
    await focus(page, ['ground']);
    await page.screenshot({ path: path.join(SHOTS, 'pad-1-home.png') });

    // The d-pad moves the frame; A presses what it is on, B closes the pop-up.
    await press(page, UP);
    await focus(page, ['options']);
    assert.equal(FOCUS.ground(await snapshot(page)), false, 'one frame only');
    await press(page, A);
    await screen(page, ['settings']);
    await focus(page, ['close']);
    await page.screenshot({ path: path.join(SHOTS, 'pad-2-settings.png') });
    await press(page, B);
    await screen(page, ['home']);
    await focus(page, ['ground']);

    // The left stick moves it too, once past its threshold and back.
    await page.evaluate(() => window.testPad.stick(0, -0.3));
    await frames(page, 6);
    assert.equal(await focus(page, ['ground', 'options']), 'ground', 'a stick near rest moves nothing');
    await page.evaluate(() => window.testPad.stick(0, -1));
    await frames(page, 6);
    await page.evaluate(() => window.testPad.stick(0, 0));
    await focus(page, ['options']);
    await press(page, DOWN);
    await focus(page, ['ground']);

    // A on the open ground digs, as Enter does.
    await press(page, A);
    await screen(page, ['wheel']);
    await page.screenshot({ path: path.join(SHOTS, 'pad-3-dig.png') });

    const gone = page.log.lines.length;
    await page.evaluate(() => window.testPad.disconnect());
    await page.waitForLine(/game controller disconnected/, { since: gone, timeout: 10000 });
    assert.deepEqual(page.log.errors, []);
  } finally {
    await ctx.close();
    await site.stop();
  }
});
