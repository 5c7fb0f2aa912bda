// The page's service worker: it keeps one build of the page in a cache of
// its own, so that the app starts and plays with no network at all.
//
// A build's cache, "oxyra-<build>", holds the page, its script, the module,
// the manifest and icons (fetched here when this worker installs) and the
// packs this device's screen uses (put there by the page as it fetches them;
// a new build's worker fetches again the ones the old cache held). A new
// build's worker takes over only once its cache is complete: until then the
// old worker serves the old build, and a failed install leaves nothing. The
// page asks for its own build's files (?build=...), so a page that started
// before an update still gets its own build's packs.
//
// The course lives elsewhere: its pictures and pages are in the page's
// IndexedDB store, and its requests (/apps/) go to the network untouched.
'use strict';
const BUILD = '@BUILD@';
const SHELL = @SHELL@;
const PACKS = @PACKS@;
const PREFIX = 'oxyra-';
const CACHE = PREFIX + BUILD;
const known = new Set(SHELL.concat(PACKS));

/// The file of this page an address names ('' for the page itself), or null.
function fileOf(url) {
  const u = new URL(url);
  const scope = new URL(self.registration.scope);
  if (u.origin !== scope.origin || !u.pathname.startsWith(scope.pathname)) return null;
  const name = u.pathname.slice(scope.pathname.length);
  return known.has(name) || name === '' ? name : null;
}

// Fetches `names` afresh (revalidated, never a stale copy of an older build)
// into `cache`; any failure fails all.
function fill(cache, names) {
  return Promise.all(names.map((name) =>
    fetch(new Request(name, { cache: 'no-cache' })).then((r) => {
      if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
      return cache.put(name, r);
    })));
}

/// The packs other builds' caches hold: the ones this device uses.
async function packsInUse() {
  const held = new Set();
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === CACHE) continue;
    for (const r of await (await caches.open(key)).keys()) {
      const name = fileOf(r.url);
      if (name && PACKS.includes(name)) held.add(name);
    }
  }
  return [...held];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await fill(cache, SHELL.concat(await packsInUse()));
    } catch (e) {
      await caches.delete(CACHE);  // half a build is no build
      throw e;
    }
    await self.skipWaiting();
  })());
});

// Older builds' caches go once this one serves: a page of the old build
// that still runs has its packs already (it fetches them as it starts).
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// From the cache of the build the request names (the page's own), else of
// this worker's build; what no cache holds comes from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = fileOf(request.url);
  if (name === null) return;
  const build = new URL(request.url).searchParams.get('build');
  const cacheName = build ? PREFIX + build : CACHE;
  const key = request.mode === 'navigate' || name === '' ? 'index.html' : name;
  event.respondWith((async () => {
    const hit = (await caches.has(cacheName)) && (await (await caches.open(cacheName)).match(key));
    return hit || fetch(request);
  })());
});
