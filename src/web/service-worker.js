// Keeps the page's files for playing offline. On the first visit it caches
// every file of the site at once; the page that registered it starts the
// program once this worker serves it, so that nothing is downloaded twice.
// It then serves every file from its cache, with no network at all.
//
// Each build has its own worker (the build's version and the SHA-256 of
// each of its files are written into this file) and its own cache. A worker
// caches its build only when every file the server gives is that build's,
// byte for byte: a site caught halfway through an upload (an older page with
// newer program files, or the other way round) is never kept as a build, and
// the page plays it from the network. A file the server refuses, or of which
// nothing comes for a while, fails the caching too, so that no page waits
// on it for good. A new build's worker caches the new files in full while
// the old one keeps serving the old ones, and takes over when no page of the
// old build is open (or a page that has ended its show asks it to): a page
// never gets a mix of the two. Every name is relative to this file, so that
// the site works from any folder of any static server; the caches of a copy
// of the site in another folder are left alone.
'use strict';

var version = '@version@';
var files = {
@cached_files@};
var stallSeconds = @stall_seconds@;
var scope = self.registration.scope;
var cachePrefix = 'orbitrak ' + scope + ' ';
var cacheName = cachePrefix + version;

function hex(digest) {
  return Array.prototype.map.call(new Uint8Array(digest), function (byte) {
    return (byte < 16 ? '0' : '') + byte.toString(16);
  }).join('');
}

// A file as the server gives it, read whole; given up when nothing of it
// comes for stallSeconds, from the answer to the last byte.
function fetchWithinBound(request) {
  var controller = new AbortController();
  var timer;
  function wait() {
    clearTimeout(timer);
    timer = setTimeout(function () {
      controller.abort();
    }, stallSeconds * 1000);
  }
  function read(reader, chunks) {
    wait();
    return reader.read().then(function (part) {
      if (part.done) return new Blob(chunks).arrayBuffer();
      chunks.push(part.value);
      return read(reader, chunks);
    });
  }
  wait();
  return fetch(request, {signal: controller.signal}).then(function (response) {
    return read(response.body.getReader(), []).then(function (bytes) {
      return {response: response, bytes: bytes};
    });
  }).finally(function () {
    clearTimeout(timer);
  });
}

// A file of this build, refused unless it is this build's. It is taken from
// the server past the browser's HTTP cache, which may hold a file of an
// older build, and which would hold another page's request for the same
// file back while this one is open.
function fetchOfThisBuild(name) {
  return fetchWithinBound(new Request(name, {cache: 'no-store'})).then(function (file) {
    var response = file.response;
    if (!response.ok) throw new Error(name + ': the server answered ' + response.status);
    return crypto.subtle.digest('SHA-256', file.bytes).then(function (digest) {
      if (hex(digest) !== files[name]) throw new Error(name + ' is not the file of build ' + version);
      return new Response(file.bytes, {status: response.status, statusText: response.statusText,
                                       headers: response.headers});
    });
  });
}

self.addEventListener('install', function (event) {
  var names = Object.keys(files);
  event.waitUntil(Promise.all(names.map(fetchOfThisBuild)).then(function (responses) {
    return caches.open(cacheName).then(function (cache) {
      return Promise.all(responses.map(function (response, i) {
        return cache.put(names[i], response);
      }));
    });
  }).catch(function (error) {
    // Nothing of a build that failed is kept.
    return caches.delete(cacheName).then(function () {
      throw error;
    });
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
