// Keeps the page's files for playing offline. On the first visit it caches
// every file of the site at once; the page starts the program once this
// worker serves it, so that nothing is downloaded twice. It then serves every
// file from its cache, with no network at all.
//
// Each build has its own worker (the build's version is written into this
// file) and its own cache. A new build's worker caches the new files in full
// while the old one keeps serving the old ones, and takes over when no page
// of the old build is open (or a page that has ended its show asks it to):
// a page never gets a mix of the two. Every name is relative to this file, so
// that the site works from any folder of any static server; the caches of a
// copy of the site in another folder are left alone.
'use strict';

var version = '@version@';
var files = [
@cached_files@];
var scope = self.registration.scope;
var cachePrefix = 'orbitrak ' + scope + ' ';
var cacheName = cachePrefix + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // Checked with the server, never taken as it is from the browser's HTTP
    // cache, which may hold a file of an older build.
    return cache.addAll(files.map(function (file) {
      return new Request(file, {cache: 'no-cache'});
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(cachePrefix) === 0 && name !== cacheName;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// A page whose show has ended asks a waiting new build to take over before
// it loads again.
self.addEventListener('message', function (event) {
  if (event.data === 'take over') self.skipWaiting();
});

// The folder itself is the page.
function cachedRequest(request) {
  var url = request.url.split(/[?#]/)[0];
  return url === scope ? new URL('index.html', scope).href : request;
}

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(cachedRequest(event.request), {ignoreSearch: true});
  }).then(function (response) {
    return response || fetch(event.request);
  }));
});
