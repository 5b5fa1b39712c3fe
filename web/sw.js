// Keeps the game for offline play: on install the page's files and the build it runs (with
// threads or without, as the page names in the worker's address) are cached, and pages are
// answered from the cache first. A new build has a new version, hence a new cache, and the old
// one is dropped once the new worker takes over.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const KIND = new URL(location.href).searchParams.get('build') === 'threads' ? 'threads' : 'plain';
const CACHE = 'dressup-' + VERSION + (KIND === 'threads' ? '-mt' : '');

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.common.concat(FILES[KIND]))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dressup-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((c) =>
      c.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
