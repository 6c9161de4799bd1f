// sw.js — Kestrelle's service worker: keeps every file the page fetched and, once the player idles
// on the menu, fetches the rest of the game, so a visit after the first plays without a network.
// One cache per build (its version is stamped in by the build); resources are addressed by the hash
// of their bytes (?v=...), so a new build carries over the files that did not change.
'use strict';
const VERSION = '__VERSION__';
const CACHE = `kestrelle-${VERSION}`;
const SHELL = ['index.html', `kestrelle-page.js?v=${VERSION}`, `kestrelle.js?v=${VERSION}`, `kestrelle.wasm?v=${VERSION}`,
  'files.json', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png',
  'icons/apple-touch-icon.png'];
const url = p => new URL(p, self.registration.scope).href;
const resourceUrl = f => url(`GameResources/${f.p}?v=${f.s}`);

async function listing() {
  const cache = await caches.open(CACHE);
  const res = (await cache.match(url('files.json'))) || (await fetch(url('files.json'), { cache: 'no-cache' }));
  return res.clone().json();
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page's first fetches are still in the browser's HTTP cache: take those copies.
    await Promise.all(SHELL.map(async p => {
      if (await cache.match(url(p))) return;
      const res = await fetch(new Request(url(p), { cache: 'force-cache' }));
      if (res.ok) await cache.put(url(p), res);
    }));
    // What an older build already holds with the same bytes.
    const files = (await listing()).files;
    const older = (await caches.keys()).filter(k => k.startsWith('kestrelle-') && k !== CACHE);
    for (const name of older) {
      const old = await caches.open(name);
      for (const f of files) {
        const u = resourceUrl(f);
        if (await cache.match(u)) continue;
        const hit = await old.match(u);
        if (hit) await cache.put(u, hit);
      }
    }
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const k of await caches.keys()) if (k.startsWith('kestrelle-') && k !== CACHE) await caches.delete(k);
    await self.clients.claim(); // the first visit's page too: its later fetches are kept
  })());
});

self.addEventListener('fetch', event => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const key = req.mode === 'navigate' ? url('index.html') : req.url;
    const hit = await cache.match(key);
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok && res.type === 'basic') await cache.put(key, res.clone());
    return res;
  })());
});

// The rest of the game, two files at a time, while the player idles on the menu.
let resting = false, restRun = null;
async function cacheRest() {
  const cache = await caches.open(CACHE);
  const files = (await listing()).files;
  const missing = [];
  for (const f of files) if (!(await cache.match(resourceUrl(f)))) missing.push(f);
  let done = files.length - missing.length;
  const tell = async () => {
    for (const c of await self.clients.matchAll()) c.postMessage({ type: 'rest', done, total: files.length });
  };
  await tell();
  const worker = async () => {
    while (resting && missing.length) {
      const f = missing.shift();
      try {
        const res = await fetch(resourceUrl(f));
        if (res.ok) { await cache.put(resourceUrl(f), res); done++; }
      } catch (e) { missing.push(f); await new Promise(r => setTimeout(r, 5000)); }
      if (done % 20 === 0 || !missing.length) await tell();
    }
  };
  await Promise.all([worker(), worker()]);
  await tell();
}
self.addEventListener('message', event => {
  if (event.data?.type === 'cache-rest') {
    resting = true;
    if (!restRun) restRun = cacheRest().finally(() => { restRun = null; });
    event.waitUntil(restRun);
  } else if (event.data?.type === 'pause-rest') {
    resting = false;
  }
});
