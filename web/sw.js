// Keeps one build of the site for starting with no network. Each build has its own cache; a new
// build's worker fills its cache while the old one keeps serving, and takes over when the page
// asks at its next start. Files fetched on demand (the Chinese font) are kept once fetched. The
// save lives in IndexedDB, which this worker never touches.
'use strict';

// Written by web/stage: {id, files: {path: sha256}, sizes: {path: bytes}, lazy: {path: sha256},
// common: [path], variants: {threads: [path], single: [path]}}.
const BUILD = '@BUILD@';
// The page registers sw.js?single where it runs the build without threads: only that one is kept.
const VARIANT = new URL(self.location.href).searchParams.has('single') && BUILD.variants.single ? 'single' : 'threads';
const SITE = 'delvora-site-' + BUILD.id;
const LAZY = 'delvora-lazy';

const scoped = (path) => new URL(path, self.registration.scope).href;
const precached = new Map(Object.keys(BUILD.files).map((p) => [scoped(p), p]));
const lazy = new Map(Object.keys(BUILD.lazy).map((p) => [scoped(p), p]));

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The body read whole, counting bytes as they come.
async function readAll(response, onBytes) {
  if (!response.body || !response.body.getReader) {
    const whole = await response.arrayBuffer();
    onBytes(whole.byteLength);
    return whole;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    size += value.byteLength;
    onBytes(value.byteLength);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.byteLength;
  }
  return out.buffer;
}

// A copy whose body is checked against the build, so a server midway through a deploy cannot
// mix two builds in one cache.
async function checked(response, path, want, onBytes = () => {}) {
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  const body = await readAll(response, onBytes);
  if ((await sha256(body)) !== want) throw new Error(`${path}: not the file of build ${BUILD.id}`);
  return new Response(body, { status: response.status, statusText: response.statusText, headers: kept(response.headers) });
}

// The body is kept decoded: what described its transfer no longer holds.
function kept(headers) {
  const out = new Headers(headers);
  out.delete('Content-Encoding');
  out.delete('Content-Length');
  return out;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(SITE);
    const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('delvora-install') : null;
    const paths = BUILD.common.concat(BUILD.variants[VARIANT]);
    const total = paths.reduce((sum, p) => sum + BUILD.sizes[p], 0) || 1;
    let loaded = 0;
    const tell = () => channel && channel.postMessage({ build: BUILD.id, loaded, total });
    for (const path of paths) {
      const url = scoped(path);
      if (await cache.match(url)) {
        loaded += BUILD.sizes[path];
      } else {
        const response = await fetch(url, { cache: 'no-cache' });
        await cache.put(url, await checked(response, path, BUILD.files[path], (n) => {
          loaded += n;
          tell();
        }));
      }
      tell();
    }
    if (channel) channel.close();
    // The first build has no page to hand over from: it takes over at once.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('delvora-site-') && name !== SITE) await caches.delete(name);
    const kept = await caches.open(LAZY);
    for (const request of await kept.keys()) {
      const path = lazy.get(request.url);
      const response = path && (await kept.match(request));
      if (!path || !response || response.headers.get('X-Delvora-Sha256') !== BUILD.lazy[path]) await kept.delete(request);
    }
    await self.clients.claim();
  })());
});

async function fromLazy(url, path) {
  const cache = await caches.open(LAZY);
  const hit = await cache.match(url);
  if (hit && hit.headers.get('X-Delvora-Sha256') === BUILD.lazy[path]) return hit;
  const response = await fetch(url);
  if (!response.ok) return response;
  const copy = response.clone();
  const body = await copy.arrayBuffer();
  if ((await sha256(body)) === BUILD.lazy[path]) {
    const headers = kept(copy.headers);
    headers.set('X-Delvora-Sha256', BUILD.lazy[path]);
    await cache.put(url, new Response(body, { status: copy.status, statusText: copy.statusText, headers }));
  }
  return response;
}

async function fromSite(url) {
  const cache = await caches.open(SITE);
  return (await cache.match(url)) || fetch(url);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page's query is the game's command line: any query serves the same page.
  if (request.mode === 'navigate') {
    const page = url.pathname === new URL(self.registration.scope).pathname ? scoped('index.html') : url.origin + url.pathname;
    if (precached.has(page)) event.respondWith(fromSite(page));
    return;
  }
  const bare = url.origin + url.pathname;
  if (url.search === '' && precached.has(bare)) event.respondWith(fromSite(bare));
  else if (url.search === '' && lazy.has(bare)) event.respondWith(fromLazy(bare, lazy.get(bare)));
});
