// Keeps the page's own files so that the page opens and checks files with no
// network once it has been visited (and can be installed as an app).
//
// The build writes into kVersion a digest of every other file of the site:
// a new site is a new service worker, which fetches the new files into a
// cache of its own and removes the old one. While the network answers, every
// file comes from the site itself and the cache is refreshed with it, so a
// page never runs an engine older than the site's; only without a network
// are the kept files used. Nothing is asked of any other origin.
'use strict';

const kVersion = '@SITE_VERSION@';
const kCache = `lorvik-${kVersion}`;
const kFiles = [
  './', 'index.html', 'page.css', 'page.js', 'page-texts.js', 'check-worker.js',
  'lorvik-web.js', 'lorvik-web.wasm', 'lorvik.webmanifest',
  'icons/lorvik.svg', 'icons/lorvik-256.png', 'icons/lorvik-128.png', 'icons/lorvik-48.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('lorvik-') && key !== kCache)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

async function fromSiteOrCache(request) {
  const cache = await caches.open(kCache);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(request, response.clone());
    return response;
  } catch (offline) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fromSiteOrCache(request));
});
