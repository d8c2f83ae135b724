// The web page's start in Debian's headless Chromium or Firefox ESR, each
// case on a server of its own (an origin of its own: its own service worker
// and caches), on a first visit: a program file the server refuses (404,
// 500), that stalls (no answer; an answer cut short) or that is no program
// of this build (a page in its place; another build's wasm) ends the start
// with one line naming the file, in the live region too, and Play again
// plays once the server gives the files; a second page opened while the worker's
// caching is held by a stalled file is not held with it; and the program
// opens its audio without the page making an AudioContext.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes;
// ORBITRAK_SHOW_FACTS, ORBITRAK_BROWSER, CHROMIUM, FIREFOX, as for
// show.test.mjs.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {address, serve, startBrowser, stopServing} from './browser.mjs';
import {pageStallSeconds, workerOf} from './builds.mjs';
import {titleFrame} from './facts.mjs';
import {presented, waitMs, watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;

let started;
let stallMs;
const servers = [];

before(async () => {
  assert.ok(webDir, 'ORBITRAK_WEB_DIR must be set');
  // The worker gives a stalled file up first; then the page, from the server.
  const stallSeconds = pageStallSeconds(webDir);
  assert.equal(workerOf(webDir).stallSeconds, stallSeconds, 'the page and the worker hold files to one bound');
  stallMs = stallSeconds * 1000;
  started = await startBrowser();
});

after(async () => {
  await started?.close();
  servers.forEach(stopServing);
});

// The site on a server of its own, answering each request for a file as
// answerFor(file, how many times it was asked for before) says (serve's
// answers); the requests as they come.
async function serveSite(answerFor) {
  const asked = {};
  const server = await serve(webDir, (requested) => {
    const file = requested.slice(1) || 'index.html';
    asked[file] = (asked[file] ?? 0) + 1;
    return answerFor(file, asked[file] - 1);
  });
  servers.push(server);
  return {server, asked};
}

// Waits for the title on a page that may be behind another, where the
// browser runs no animation frames to look at it with.
async function waitForTitle(page, timeout = waitMs) {
  await page.waitForFunction((n) => window.orbitrakWatch.presented >= n, {timeout, polling: 100}, titleFrame);
}

async function openPage(server, watch) {
  const page = await started.browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({width: 1000, height: 800});
  await page.evaluateOnNewDocument(watchFrames, []);
  if (watch) await page.evaluateOnNewDocument(watch);
  await page.goto(address(server));
  return page;
}

// What the page shows once its start has ended: the end line, what the live
// region says, whether "Loading…" is gone, and where the focus is.
function endShown(page) {
  return page.evaluate(() => ({
    line: document.getElementById('end-line').textContent,
    said: document.getElementById('screen-words').textContent,
    loading: !document.getElementById('loading').hidden,
    focus: document.activeElement?.id,
  }));
}

// A wasm module that asks emscripten's runtime for a function it has not:
// the program of another build.
const otherBuildsWasm = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
                                     0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // a type: () -> ()
                                     0x02, 0x08, 0x01, 0x01, 0x61, 0x02, 0x7a, 0x7a, 0x00, 0x00]); // a.zz

const failing = [
  {file: 'orbitrak.data', answer: {status: 404}, line: 'the server answered 404 Not Found for orbitrak.data'},
  {file: 'orbitrak.wasm', answer: {status: 404}, line: 'the server answered 404 Not Found for orbitrak.wasm'},
  {file: 'orbitrak.data', answer: {status: 500},
   line: 'the server answered 500 Internal Server Error for orbitrak.data'},
  {file: 'orbitrak.wasm', answer: {status: 500},
   line: 'the server answered 500 Internal Server Error for orbitrak.wasm'},
  {file: 'orbitrak.data', answer: {stallAfter: 1000}, stalls: true, line: 'nothing of orbitrak.data came for @ s'},
  {file: 'orbitrak.wasm', answer: 'no answer', stalls: true, line: 'nothing of orbitrak.wasm came for @ s'},
  {file: 'orbitrak.wasm', answer: {body: Buffer.from('<!DOCTYPE html><title>Not here</title>')},
   name: 'a page', line: /^orbitrak\.wasm is not a program this browser can run \(.+\)$/},
  {file: 'orbitrak.wasm', answer: {body: otherBuildsWasm},
   name: 'another build\'s', line: /^orbitrak\.wasm is not of the same build as orbitrak\.js \(.+\)$/},
];

// The cases at once, each on its own page and server: those that stall
// wait out the worker's bound, then the page's.
test('a program file that fails: one line naming it, and Play again plays', {concurrency: true}, async (t) => {
  await Promise.all(failing.map((row) => {
    const name = `${row.file}: ${row.name ?? (row.stalls ? JSON.stringify(row.answer) : row.answer.status)}`;
    return t.test(name, async (rowTest) => {
      let broken = true;
      const {server} = await serveSite((file) => (broken && file === row.file ? row.answer : undefined));
      const page = await openPage(server);
      try {
        await page.waitForSelector('#end:not([hidden])', {timeout: row.stalls ? 2 * stallMs + waitMs : waitMs});
        const shown = await endShown(page);
        rowTest.diagnostic(shown.line);
        const reason = shown.line.match(/^The show could not start: (.*)\.$/)?.[1];
        if (row.line instanceof RegExp) {
          assert.match(reason ?? shown.line, row.line);
        } else {
          assert.equal(reason, row.line.replace('@', stallMs / 1000), shown.line);
        }
        assert.equal(shown.said, shown.line, 'the live region says another line');
        assert.deepEqual({loading: shown.loading, focus: shown.focus}, {loading: false, focus: 'again'});
        assert.equal(await presented(page), 0);
        broken = false;
        await Promise.all([page.waitForNavigation(), page.click('#again')]);
        await waitForTitle(page);
      } finally {
        await page.close();
      }
    });
  }));
});

// The first page's worker caches the site while the server holds back its
// first answer for orbitrak.data; a second page opens meanwhile.
test('a second page is not held behind a worker\'s caching that a file stalls', async (t) => {
  let stalled;
  const stalledAsked = new Promise((resolve) => {
    stalled = resolve;
  });
  const {server, asked} = await serveSite((file, before) => {
    if (file !== 'orbitrak.data' || before > 0) return undefined;
    stalled();
    return 'no answer';
  });
  const first = await openPage(server);
  await stalledAsked;
  const second = await openPage(server);
  try {
    await waitForTitle(second);
    const caching = await second.evaluate(async () =>
      (await navigator.serviceWorker.getRegistration())?.installing?.state ?? 'none');
    t.diagnostic(`the second page's title came with the worker ${caching}, orbitrak.data asked for ` +
                 `${asked['orbitrak.data']} times`);
    assert.equal(caching, 'installing', 'the worker was no longer caching: the page waited for it');
    // The first page loads from the server once the worker has given up.
    await waitForTitle(first, 2 * stallMs + waitMs);
  } finally {
    await first.close();
    await second.close();
  }
});

// Runs in the page before its own scripts: counts the audio contexts made.
function countAudioContexts() {
  window.orbitrakAudioContexts = 0;
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const made = window[name];
    if (!made) continue;
    window[name] = new Proxy(made, {
      construct(target, args, newTarget) {
        window.orbitrakAudioContexts++;
        return Reflect.construct(target, args, newTarget);
      },
    });
  }
}

test('the program opens its audio, and the page makes no AudioContext', async () => {
  const {server} = await serveSite(() => undefined);
  const page = await openPage(server, countAudioContexts);
  try {
    await waitForTitle(page);
    assert.equal(await page.evaluate(() => window.orbitrakAudioContexts), 0);
  } finally {
    await page.close();
  }
});
