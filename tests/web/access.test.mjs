// The page for every person, in Debian's headless Chromium or Firefox ESR:
// played with the keyboard alone (the picture has the focus, Tab and
// Shift+Tab move it and press nothing, Enter and Space press the page's
// buttons, the focus goes to Play again at the end); heard through its live
// region (each screen's words once, as the program draws them); checked by
// axe-core on the title and at the end; played with a gamepad that the
// browser shows only after a press, as browsers do; and left for another
// page and come back to, from the back/forward cache.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes;
// ORBITRAK_SHOW_FACTS, ORBITRAK_BROWSER, CHROMIUM, FIREFOX, as for
// show.test.mjs.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {address, browserName, serve, startBrowser} from './browser.mjs';
import {firstShowFrame, locatingFrame, resultFrame, titleFrame} from './facts.mjs';
import {presented, waitForFrame as waitForFrameOf, waitMs, watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;
const keyHoldMs = 100;
// A frame well into the locating.
const inTheAnimation = locatingFrame(0.4);
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The words of each screen, as a screen reader should hear them: the
// program's own lines, then the page's end line.
const screenWords = [
  'Orbitrak System. Press any key to continue...',
  'Locating satellite . . .',
  'Found satellite.',
  'X. You are here (-;',
  'The show has ended.',
];

// Runs in the page before its own scripts, beside watch.mjs's watchFrames:
// each text the live region is given (in order, as it is given), the window's
// unload listeners still in place, and the page's shows (persisted or not).
function watchPage() {
  window.orbitrakPage = {said: [], unloadListeners: 0, shows: []};
  const watch = window.orbitrakPage;
  const add = window.addEventListener;
  const remove = window.removeEventListener;
  const listeners = new Set();
  window.addEventListener = function (type, listener, ...rest) {
    if (type === 'unload') listeners.add(listener);
    watch.unloadListeners = listeners.size;
    return add.call(this, type, listener, ...rest);
  };
  window.removeEventListener = function (type, listener, ...rest) {
    if (type === 'unload') listeners.delete(listener);
    watch.unloadListeners = listeners.size;
    return remove.call(this, type, listener, ...rest);
  };
  add.call(window, 'pageshow', (event) => watch.shows.push(event.persisted));
  new MutationObserver(() => {
    const region = document.getElementById('screen-words');
    const words = region?.textContent ?? '';
    if (words !== '' && words !== watch.said.at(-1)) watch.said.push(words);
  }).observe(document, {subtree: true, childList: true, characterData: true});
}

// Runs in the page before its own scripts: a gamepad with the standard
// mapping that navigator.getGamepads shows only once one of its buttons has
// been pressed, as browsers do. The test presses its buttons with
// window.orbitrakPad.set(button, down).
function standInGamepad() {
  const pad = {id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
               axes: [0, 0, 0, 0], timestamp: 0,
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  const stand = window.orbitrakPad = {shown: false, askedUnseen: 0};
  stand.set = (button, down) => {
    pad.buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
    pad.timestamp = performance.now();
    if (down && !stand.shown) {
      stand.shown = true;
      window.dispatchEvent(new Event('gamepadconnected'));
    }
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value() {
      if (!stand.shown) stand.askedUnseen++;
      return stand.shown ? [pad, null, null, null] : [null, null, null, null];
    },
  });
}

let server;
let started;
let page;

const frames = (on = page) => presented(on);
const waitForFrame = (number, on = page) => waitForFrameOf(on, number);
const focused = (on = page) => on.evaluate(() => document.activeElement?.id ?? null);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Presses a key that loads the page anew (Play again), and waits for the new
// page's title.
async function pressForNewShow(key) {
  const origin = await page.evaluate(() => performance.timeOrigin);
  await page.keyboard.press(key, {delay: keyHoldMs});
  await page.waitForFunction((old) => performance.timeOrigin !== old && window.orbitrakWatch?.presented >= 1,
                             {timeout: waitMs}, origin);
}

async function newPage() {
  const opened = await started.browser.newPage();
  opened.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await opened.setViewport({width: 1000, height: 800});
  await opened.evaluateOnNewDocument(watchFrames, []);
  await opened.evaluateOnNewDocument(watchPage);
  return opened;
}

// axe-core's violations on the page as it is now, by rule, with where.
async function axeViolations() {
  await page.addScriptTag({content: axeSource});
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((violation) =>
      `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

before(async () => {
  assert.ok(webDir, 'ORBITRAK_WEB_DIR must be set');
  server = await serve(webDir);
  started = await startBrowser();
  page = await newPage();
  await page.goto(address(server));
  await waitForFrame(titleFrame);
});

after(async () => {
  await started?.close();
  server?.close();
});

test('the title: the picture has the focus, a role and a name; the page has a main part and a description', async () => {
  assert.equal(await focused(), 'screen');
  const picture = await page.$eval('#screen', (canvas) => ({
    role: canvas.getAttribute('role'), label: canvas.getAttribute('aria-label'), tabIndex: canvas.tabIndex,
    inMain: canvas.closest('main') !== null,
  }));
  assert.deepEqual(picture, {role: 'application', label: 'Orbitrak\'s screen', tabIndex: 0, inMain: true});
  assert.match(await page.$eval('meta[name="description"]', (meta) => meta.content), /satellite/);
  assert.equal(await page.evaluate(() => window.orbitrakPage.unloadListeners), 0,
               'an unload listener keeps the page out of the back/forward cache');
});

test('axe-core finds no violation on the title', async () => {
  assert.deepEqual(await axeViolations(), []);
});

test('Tab and Shift+Tab move the focus and press nothing; Enter and Space press Full screen', async () => {
  await page.keyboard.press('Tab', {delay: keyHoldMs});
  assert.equal(await focused(), 'full-screen');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab', {delay: keyHoldMs});
  await page.keyboard.up('Shift');
  assert.equal(await focused(), 'screen');
  for (const key of ['Enter', ' ']) {
    await page.keyboard.press('Tab', {delay: keyHoldMs});
    assert.equal(await focused(), 'full-screen');
    await page.keyboard.press(key, {delay: keyHoldMs});
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', {timeout: waitMs});
    assert.equal(await focused(), 'screen', `after ${key} on Full screen the keys go to the picture`);
    await page.keyboard.press('F11', {delay: keyHoldMs});
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: waitMs});
  }
  await sleep(200); // time for a press to start the show
  assert.equal(await frames(), titleFrame, 'Tab, Shift, Enter or Space pressed a button');
});

test('Return on the picture plays the show; each screen\'s words are said once, as drawn', async () => {
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Enter', {delay: keyHoldMs});
  await waitForFrame(resultFrame);
  assert.deepEqual(await page.evaluate(() => window.orbitrakPage.said), screenWords.slice(0, 4));
  const region = await page.$eval('#screen-words', (element) => {
    const box = element.getBoundingClientRect();
    return {role: element.getAttribute('role'), width: box.width, height: box.height};
  });
  assert.equal(region.role, 'status');
  assert.ok(region.width <= 1 && region.height <= 1, `the live region shows: ${JSON.stringify(region)}`);
  // The words come from the program: the page has no copy of them.
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  for (const words of ['Orbitrak System.', 'Press any key', 'Locating satellite', 'Found satellite', 'You are here']) {
    assert.ok(!html.includes(words), `the page itself carries "${words}"`);
  }
});

test('a key ends the result: the end line is said, the focus goes to Play again; axe finds nothing', async () => {
  await page.keyboard.press('KeyK', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  assert.equal(await focused(), 'again');
  assert.deepEqual(await page.evaluate(() => window.orbitrakPage.said), screenWords);
  assert.deepEqual(await axeViolations(), []);
});

test('Space on Play again starts the show anew, the keys on the picture; Enter does too', async () => {
  for (const key of [' ', 'Enter']) {
    await pressForNewShow(key);
    assert.equal(await focused(), 'screen');
    await page.keyboard.press('KeyK', {delay: keyHoldMs});
    await waitForFrame(resultFrame);
    await page.keyboard.press('KeyK', {delay: keyHoldMs});
    await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
    assert.equal(await focused(), 'again');
  }
});

test('a gamepad the browser shows only after a press plays the show from that press', async (t) => {
  const padPage = await newPage();
  try {
    await padPage.evaluateOnNewDocument(standInGamepad);
    await padPage.goto(address(server));
    await waitForFrame(titleFrame, padPage);
    await sleep(200);
    const pad = (button, down) => padPage.evaluate((b, d) => window.orbitrakPad.set(b, d), button, down);
    const asked = await padPage.evaluate(() => window.orbitrakPad.askedUnseen);
    t.diagnostic(`the page looked for a gamepad ${asked} times before it was shown`);
    assert.ok(asked > 0, 'the program never looked for the gamepad');
    assert.equal(await frames(padPage), titleFrame);
    await pad(0, true); // A: the press that shows the pad
    await sleep(keyHoldMs);
    await pad(0, false);
    await waitForFrame(firstShowFrame, padPage);
    // B tapped during the animation is never seen: the result screen waits.
    await waitForFrame(inTheAnimation, padPage);
    await pad(1, true);
    await sleep(keyHoldMs);
    await pad(1, false);
    await waitForFrame(resultFrame, padPage);
    await sleep(500);
    assert.equal(await padPage.$eval('#end', (end) => end.hidden), true, 'a press during the show ended it');
    await pad(9, true); // Start
    await sleep(keyHoldMs);
    await pad(9, false);
    await padPage.waitForSelector('#end:not([hidden])', {timeout: waitMs});
    assert.equal(await frames(padPage), resultFrame);
  } finally {
    await padPage.close();
  }
});

// The page left for another in the middle of the show and come back to: the
// browser kept it whole, and the show goes on from the frame it was at.
test('back from another page, the page comes from the back/forward cache and the show goes on', async (t) => {
  await pressForNewShow('Enter');
  await page.keyboard.press('KeyK', {delay: keyHoldMs});
  await waitForFrame(inTheAnimation);
  await page.goto(new URL('arial.ttf.LICENSE', address(server)).href);
  await sleep(500);
  // Back as the browser's button goes (page.goBack would wait for a load,
  // which a page from the cache does not have).
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => location.pathname === '/' && window.orbitrakPage?.shows.length > 0 &&
                                   (window.orbitrakPage.shows.at(-1) || window.orbitrakWatch?.presented > 0),
                             {timeout: waitMs});
  const back = await page.evaluate(() => ({
    shows: window.orbitrakPage?.shows,
    frames: window.orbitrakWatch?.presented,
    notRestored: performance.getEntriesByType('navigation')[0]?.notRestoredReasons ?? null,
  }));
  t.diagnostic(`back at frame ${back.frames}; page shows (persisted): ${JSON.stringify(back.shows)}`);
  assert.deepEqual(back.shows, [false, true], `not from the cache: ${JSON.stringify(back.notRestored)}`);
  assert.ok(back.frames >= inTheAnimation && back.frames < resultFrame, `back at frame ${back.frames}`);
  await waitForFrame(resultFrame);
  await page.keyboard.press('KeyK', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  assert.equal(await frames(), resultFrame);
  t.diagnostic(`in ${browserName}`);
});

// Last, as the focus then leaves the page for the browser's own controls.
test('Shift+Tab from the picture, Shift pressed there first, leaves it and presses nothing', async () => {
  await pressForNewShow('Enter'); // on Play again
  assert.equal(await focused(), 'screen');
  await page.keyboard.down('Shift');
  await sleep(keyHoldMs);
  await page.keyboard.press('Tab', {delay: keyHoldMs});
  await page.keyboard.up('Shift');
  assert.notEqual(await focused(), 'screen');
  await sleep(200); // time for a press to start the show
  assert.equal(await frames(), titleFrame, 'Shift pressed a button');
});
