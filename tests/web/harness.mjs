// Shared by the browser test and bench/web: Debian's Chromium driven by puppeteer-core, the
// site served by web/serve, and the page's console read as the game's terminal.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, accessSync, constants } from 'node:fs';
import { before, after } from 'node:test';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.DELVORA_WEB_SITE || path.join(REPO, 'build', 'web', 'site');
// Where the browser tests leave their screenshots.
export const SHOTS = path.join(REPO, 'build', 'web', 'test');

// puppeteer-core from tests/web's own install (scripts/web --driver, against its lock file).
async function puppeteer() {
  let entry;
  try {
    entry = createRequire(path.join(REPO, 'tests', 'web', 'package.json')).resolve('puppeteer-core');
  } catch {
    throw new Error('no puppeteer-core in tests/web/node_modules: run scripts/web --driver');
  }
  return (await import(pathToFileURL(entry).href)).default;
}

export function findChromium() {
  if (process.env.DELVORA_CHROMIUM) return process.env.DELVORA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      try {
        accessSync(p, constants.X_OK);
        return p;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/setup installs it; DELVORA_CHROMIUM names another)');
}

// web/serve on a free port of 127.0.0.1 (or a given one, to come back at the same origin).
export async function serve({ root = SITE, isolation = true, port = 0, gzip = false } = {}) {
  const args = [path.join(REPO, 'web', 'serve'), '--root', root, '--port', String(port)];
  if (!isolation) args.push('--no-isolation');
  if (gzip) args.push('--gzip');
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const first = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`web/serve exited with ${code}`)));
  });
  const m = /on (http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(first);
  if (!m) throw new Error(`web/serve said: ${first}`);
  return {
    url: m[1],
    port: Number(m[2]),
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', resolve);
        child.kill('SIGTERM');
      }),
  };
}

export async function launch({ extraArgs = [] } = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'delvora-chromium-'));
  const args = [
    '--headless=new', '--enable-unsafe-swiftshader', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // As a phone's browser: audio waits for a gesture.
    '--autoplay-policy=document-user-activation-required',
    `--user-data-dir=${profile}`, ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await (await puppeteer()).launch({
    executablePath: findChromium(),
    args,
    ignoreDefaultArgs: ['--user-data-dir'],
    headless: true,
    protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// One browser for a test file's tests: launched before the first, closed after the last (its
// .browser is set from then on). The shots folder is made on the way.
export function sharedBrowser() {
  const shared = { browser: null };
  before(async () => {
    mkdirSync(SHOTS, { recursive: true });
    shared.browser = await launch();
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
  });
  return shared;
}

export const PHONE = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// A page whose console lines are kept in order, and whose errors are counted.
export async function open(browser, { viewport = PHONE, context = null } = {}) {
  const page = await (context || browser).newPage();
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  const log = { lines: [], errors: [], waiters: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') log.errors.push(`console: ${text}`);
    log.lines.push(text);
    for (const w of log.waiters.slice()) w(text);
  });
  page.on('pageerror', (e) => log.errors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => {
    const why = r.failure() ? r.failure().errorText : '';
    if (why !== 'net::ERR_ABORTED') log.errors.push(`request failed: ${r.url()} ${why}`);
  });
  page.log = log;
  // The first console line matching re (already seen ones count when since is given).
  page.waitForLine = (re, { timeout = 60000, since = null } = {}) =>
    new Promise((resolve, reject) => {
      if (since !== null) {
        const hit = log.lines.slice(since).find((l) => re.test(l));
        if (hit !== undefined) return resolve(hit);
      }
      const timer = setTimeout(() => {
        log.waiters.splice(log.waiters.indexOf(check), 1);
        reject(new Error(`no console line matching ${re} within ${timeout} ms; last lines:\n  ${log.lines.slice(-15).join('\n  ')}`));
      }, timeout);
      const check = (text) => {
        if (!re.test(text)) return;
        clearTimeout(timer);
        log.waiters.splice(log.waiters.indexOf(check), 1);
        resolve(text);
      };
      log.waiters.push(check);
    });
  return page;
}

export function siteBuilt(root = SITE) {
  return existsSync(path.join(root, 'index.html')) && existsSync(path.join(root, 'delvora.wasm'));
}

export function gzipSize(file) {
  return Number(execFileSync('sh', ['-c', 'gzip -6 -c "$1" | wc -c', 'sh', file]).toString().trim());
}

// The page's pixels as a player sees them: a screenshot decoded to RGB rows (8-bit PNG,
// colour types 2 and 6, as Chromium writes them).
import { inflateSync } from 'node:zlib';

export function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at);
    const kind = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6)) throw new Error(`PNG of depth ${body[8]}, type ${type}`);
    } else if (kind === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * bpp, x * bpp + 3);
    prev = line;
  }
  return { width, height, rgb: (x, y) => [...out.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

export async function snapshot(page, file = null) {
  const png = Buffer.from(await page.screenshot({ type: 'png', ...(file ? { path: file } : {}) }));
  return decodePng(png);
}

// A pixel within tol of the wanted colour, channel by channel.
export const near = (got, want, tol) => got.every((v, i) => Math.abs(v - want[i]) <= tol);

// Screenshots of the page until one of the named pictures (name -> test of a decoded
// screenshot) shows; its name. Past the timeout the last one is kept in the shots folder as
// `${shot}.png` and the wait fails, saying what the page printed last. each runs after every
// miss (a test's check that the page stays free of errors).
export async function waitForPicture(page, pictures, names, { timeout = 60000, shot, what = 'picture', each = null } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const img = await snapshot(page);
    const hit = names.find((n) => pictures[n](img));
    if (hit) return hit;
    if (Date.now() > deadline) {
      const file = path.join(SHOTS, `${shot || `no-${names.join('-')}`}.png`);
      await snapshot(page, file);
      throw new Error(`no ${names.join(' or ')} ${what} within ${timeout} ms (see ${file}); last lines:\n  ${page.log.lines.slice(-10).join('\n  ')}`);
    }
    if (each) each();
  }
}
