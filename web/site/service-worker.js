// Keeps the page's own files so that the page opens and checks files with no
// network once it has been visited (and can be installed as an app).
//
// The build (tools/build-web.sh) writes into kFiles every other file of the
// site as it built it, and into kVersion a digest of them: a new site is a
// new service worker, which fetches the new files into a cache of its own
// and removes the old one. While the network answers, every file comes from
// the site itself and the cache is refreshed with it, so a page never runs
// an engine older than the site's; only without a network are the kept
// files used. Nothing is asked of any other origin.
'use strict';

const kVersion = '@SITE_VERSION@';
const kCache = `lorvik-${kVersion}`;
const kFiles = ['./', /* @SITE_FILES@ */];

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

// The page is isolated from other sites (it loads nothing from them
// anyway), so that its engine may share memory with a thread that reads the
// file ahead; a server that does not send these headers itself gets them
// from here from the second visit on.
const kIsolation = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

function isolated(response) {
  if (response.type !== 'basic' && response.type !== 'default') return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(kIsolation)) headers.set(name, value);
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function fromSiteOrCache(request) {
  const cache = await caches.open(kCache);
  try {
    // Asked of the site each time (revalidated, not taken from the browser's
    // HTTP cache by its own guess of freshness), so a new engine is seen at once.
    const response = await fetch(request, { cache: 'no-cache' });
    if (response.ok) await cache.put(request, response.clone());
    return isolated(response);
  } catch (offline) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return isolated(kept);
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fromSiteOrCache(request));
});
