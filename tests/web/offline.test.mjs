// The web page's service worker in Debian's headless Chromium, with the site
// in a subfolder of the server: the first visit downloads each of the
// program's files once and stays within its budget; with the network gone,
// the page loads again and plays; a new build replaces the cached files
// all at once, while an open page of the old one keeps the old files; and a
// site caught halfway through an upload is never cached as a build.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes (it is
// copied, never changed); ORBITRAK_SHOW_FACTS, as for show.test.mjs; CHROMIUM;
// ORBITRAK_WEB_SHOTS=DIR keeps a screenshot of the page played offline.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {address, serve, startChromium, stopServing} from './browser.mjs';
import {markProgramFiles, sha256, writeWorker} from './builds.mjs';
import {firstVisitBudget, gzippedSize} from './bytes.mjs';
import {midShowFrame, titleFrame} from './facts.mjs';
import {keepShot, presented, waitForFrame, waitMs, watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;
const subfolder = '/games/orbitrak/';
const programFiles = ['orbitrak.js', 'orbitrak.wasm', 'orbitrak.data', 'service-worker.js'];
const keyHoldMs = 100;

let root;
let site;
let server;
let chromium;
let page;
let requests = [];
let networkGone = false;

before(async () => {
  assert.ok(webDir, 'ORBITRAK_WEB_DIR must be set');
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'orbitrak-offline-'));
  site = path.join(root, subfolder);
  fs.cpSync(webDir, site, {recursive: true});
  server = await serve(root, (requested) => {
    requests.push(requested);
    return !networkGone;
  });
  chromium = await startChromium();
  page = await chromium.browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({width: 1000, height: 800});
  await page.evaluateOnNewDocument(watchFrames, []);
});

after(async () => {
  await chromium?.close();
  server?.close();
  if (root) fs.rmSync(root, {recursive: true, force: true});
});

// The site's file a request is for ('' for the folder itself, the page).
function fileOf(requested) {
  assert.ok(requested.startsWith(subfolder), `${requested} is outside the site's folder`);
  const name = requested.slice(subfolder.length) || 'index.html';
  assert.ok(fs.existsSync(path.join(site, name)), `${requested} is not a file of the site`);
  return name;
}

// The names of the worker's caches and what one of them holds, in the page.
function cachesSeen() {
  return page.evaluate(async () => {
    const names = await caches.keys();
    return {names, controlled: navigator.serviceWorker.controller !== null};
  });
}

test('the first visit: each program file downloaded once, within the budget', async (t) => {
  await page.goto(`${address(server)}${subfolder.slice(1)}`);
  await waitForFrame(page, titleFrame);
  await page.waitForNetworkIdle({idleTime: 500, timeout: waitMs});
  const names = requests.map(fileOf);
  for (const file of programFiles) {
    assert.equal(names.filter((name) => name === file).length, 1, `${file} downloads: ${names}`);
  }
  const bytes = names.reduce((sum, name) => sum + gzippedSize(path.join(site, name)), 0);
  t.diagnostic(`the first visit: ${names.length} requests (${names.join(' ')}), ${bytes} bytes gzip-compressed`);
  assert.ok(bytes <= firstVisitBudget, `${bytes} bytes, more than ${firstVisitBudget}`);
  const seen = await cachesSeen();
  assert.equal(seen.controlled, true, 'the page is not served by its worker');
  assert.equal(seen.names.length, 1);
  assert.ok(seen.names[0].includes(subfolder), `${seen.names[0]}: not the subfolder's cache`);
});

test('with the network gone, the page loads again and plays', async (t) => {
  networkGone = true;
  requests = [];
  await page.setOfflineMode(true);
  await page.reload();
  await waitForFrame(page, titleFrame);
  await page.keyboard.press('Enter', {delay: keyHoldMs});
  await waitForFrame(page, midShowFrame);
  keepShot('offline', await page.screenshot({type: 'png'}));
  t.diagnostic(`requests while offline, all refused: ${requests.join(' ') || 'none'}`);
  assert.ok(requests.every((requested) => requested === `${subfolder}service-worker.js`),
            `the offline page asked the server for ${requests}`);
  await page.keyboard.press('Escape', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  await page.setOfflineMode(false);
  networkGone = false;
});

// Build B, in FOLDER: the old build's files, with a mark in the page and
// in the program, and the worker the build writes for them.
function writeNewBuild(folder) {
  markNewPage(folder);
  fs.appendFileSync(path.join(folder, 'orbitrak.js'), '\n// build B\n');
  return writeWorker(folder);
}

// Build B's page: the old one, with a mark.
function markNewPage(folder) {
  const page = path.join(folder, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(
    '<title>', '<meta name="orbitrak-build" content="B">\n<title>'));
}

// Whether every file of the site in FOLDER is in the page's cache of that
// name, byte for byte (but the worker itself, which the browser keeps): the
// files that are not, or differ.
async function filesNotCached(page, cacheName, folder) {
  const files = fs.readdirSync(folder).filter((name) => name !== 'service-worker.js');
  const cached = await page.evaluate(async (cacheName, names) => {
    const cache = await caches.open(cacheName);
    const found = {};
    for (const name of names) {
      const response = await cache.match(name);
      const digest = response && await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
      found[name] = digest ? Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('') : null;
    }
    return found;
  }, cacheName, files);
  return files.filter((name) => cached[name] !== sha256(path.join(folder, name)));
}

// Which build the page and the program the page gets are from.
function buildsSeen() {
  return page.evaluate(async () => ({
    page: document.querySelector('meta[name="orbitrak-build"]')?.content ?? 'A',
    program: (await (await fetch('orbitrak.js')).text()).endsWith('// build B\n') ? 'B' : 'A',
  }));
}

test('a new build: cached whole while the old page keeps the old files, then replaces them', async (t) => {
  const [oldCache] = (await cachesSeen()).names;
  const {version} = writeNewBuild(site);
  await page.reload();
  await waitForFrame(page, titleFrame);
  await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.waiting != null,
                             {timeout: waitMs, polling: 100});
  assert.deepEqual(await buildsSeen(), {page: 'A', program: 'A'}, 'a mix while the new build waits');
  const waiting = (await cachesSeen()).names;
  t.diagnostic(`caches while the new build waits: ${waiting.join(', ')}`);
  assert.equal(waiting.length, 2);

  // The show ended, Play again loads the new build.
  await page.keyboard.press('Escape', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await waitForFrame(page, titleFrame);
  assert.deepEqual(await buildsSeen(), {page: 'B', program: 'B'});
  const seen = await cachesSeen();
  assert.equal(seen.names.length, 1);
  assert.notEqual(seen.names[0], oldCache);
  assert.ok(seen.names[0].endsWith(version), seen.names[0]);
  assert.deepEqual(await filesNotCached(page, seen.names[0], site), [], 'files not the new build\'s');
  assert.ok(await presented(page) >= titleFrame);
});

// An upload caught halfway, on a server of its own (another origin, another
// worker): build A's page and worker with build B's program files. A first
// visit plays it from the network and keeps nothing of it; once the upload
// is whole, the next visit caches build B, every file of it.
test('half an upload: never cached as a build; the whole upload is', async (t) => {
  const halfway = fs.mkdtempSync(path.join(os.tmpdir(), 'orbitrak-halfway-'));
  fs.cpSync(webDir, halfway, {recursive: true});
  markProgramFiles(halfway, 'B');
  const halfwayServer = await serve(halfway);
  const visit = await chromium.browser.newPage();
  try {
    await visit.evaluateOnNewDocument(watchFrames, []);
    await visit.goto(address(halfwayServer));
    await waitForFrame(visit, titleFrame);
    const kept = await visit.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return {caches: await caches.keys(), controlled: navigator.serviceWorker.controller !== null,
              worker: registration ? ['installing', 'waiting', 'active'].filter((state) => registration[state]) : []};
    });
    t.diagnostic(`halfway: caches ${JSON.stringify(kept.caches)}, workers ${JSON.stringify(kept.worker)}`);
    assert.deepEqual(kept, {caches: [], controlled: false, worker: []}, 'a half-finished upload was kept');

    markNewPage(halfway);
    const {version} = writeWorker(halfway);
    await visit.reload();
    await visit.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: waitMs});
    await waitForFrame(visit, titleFrame);
    const names = await visit.evaluate(() => caches.keys());
    assert.equal(names.length, 1);
    assert.ok(names[0].endsWith(version), names[0]);
    assert.deepEqual(await filesNotCached(visit, names[0], halfway), [], 'files not build B\'s');
  } finally {
    await visit.close();
    stopServing(halfwayServer);
    fs.rmSync(halfway, {recursive: true, force: true});
  }
});
