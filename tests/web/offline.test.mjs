// The web page's service worker in Debian's headless Chromium, with the site
// in a subfolder of the server: the first visit downloads each of the
// program's files once and stays within its budget; with the network gone,
// the page loads again and plays; and a new build replaces the cached files
// all at once, while an open page of the old one keeps the old files.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes (it is
// copied, never changed); CHROMIUM; ORBITRAK_WEB_SHOTS=DIR keeps a screenshot
// of the page played offline.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {address, serve, startChromium} from './browser.mjs';
import {firstVisitBudget, gzippedSize} from './bytes.mjs';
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
  await waitForFrame(page, 1);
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
  await waitForFrame(page, 1);
  await page.keyboard.press('Enter', {delay: keyHoldMs});
  await waitForFrame(page, 150);
  keepShot('offline', await page.screenshot({type: 'png'}));
  t.diagnostic(`requests while offline, all refused: ${requests.join(' ') || 'none'}`);
  assert.ok(requests.every((requested) => requested === `${subfolder}service-worker.js`),
            `the offline page asked the server for ${requests}`);
  await page.keyboard.press('Escape', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  await page.setOfflineMode(false);
  networkGone = false;
});

// Build B: the old build's files, with a mark in the page and in the
// program, and a worker of its own version.
function writeNewBuild() {
  const page = path.join(site, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(
    '<title>', '<meta name="orbitrak-build" content="B">\n<title>'));
  fs.appendFileSync(path.join(site, 'orbitrak.js'), '\n// build B\n');
  const worker = path.join(site, 'service-worker.js');
  const source = fs.readFileSync(worker, 'utf8');
  assert.match(source, /var version = '[0-9a-f]+';/);
  fs.writeFileSync(worker, source.replace(/var version = '[0-9a-f]+';/, "var version = 'b0b0b0b0';"));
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
  writeNewBuild();
  await page.reload();
  await waitForFrame(page, 1);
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
  await waitForFrame(page, 1);
  assert.deepEqual(await buildsSeen(), {page: 'B', program: 'B'});
  const seen = await cachesSeen();
  assert.equal(seen.names.length, 1);
  assert.notEqual(seen.names[0], oldCache);
  assert.ok(seen.names[0].endsWith('b0b0b0b0'), seen.names[0]);

  // Every file in the cache is the new build's, byte for byte (the worker
  // itself the browser keeps).
  const files = fs.readdirSync(site).filter((name) => name !== 'service-worker.js');
  const cached = await page.evaluate(async (cacheName, names) => {
    const cache = await caches.open(cacheName);
    const found = {};
    for (const name of names) {
      const response = await cache.match(name);
      const digest = response && await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
      found[name] = digest ? Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('') : null;
    }
    return found;
  }, seen.names[0], files);
  for (const name of files) {
    assert.ok(cached[name] !== null, `${name} is not cached`);
    const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name))).digest('hex');
    assert.equal(cached[name], hash, `the cached ${name} is not the new build's`);
  }
  assert.ok(await presented(page) >= 1);
});
