// Offline play: every file of the game is cached on the first visit. Online, the network is asked
// first so a new build is picked up; without a network the cached copy answers.
const CACHE = 'castle-defence-v1';
const FILES = ['castle-defence.html', 'castle-defence.js', 'castle-defence.wasm', 'castle-defence.data',
               'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true})
    .then((hit) => hit || caches.match('castle-defence.html'))
    .then((hit) => hit || Response.error())));
});
