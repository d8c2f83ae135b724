// Presses on the page as people make them, in Debian's headless Chromium or
// Firefox ESR with touch: key taps with no time held (the key's down and up at once), a
// click and a touch tap on the picture, each at the title and at the result
// screen; taps made while a waiting screen's frame is still held; and taps
// during the show, which do not skip the result screen.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes;
// ORBITRAK_SHOW_FACTS, ORBITRAK_BROWSER, CHROMIUM, FIREFOX, as for
// show.test.mjs.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {address, serve, startBrowser} from './browser.mjs';
import {firstShowFrame, foundFrame, locatingFrame, midShowFrame, resultFrame, titleFrame} from './facts.mjs';
import {presented, waitForFrame as waitForFrameOf, waitMs, watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;

// Runs in the page before its own scripts, after watch.mjs's watchFrames. On
// a frame named in the tab's session storage (orbitrakTapOn, kept across the
// loads of Play again; k on the title at first), taps that key at once on the
// picture (which has the keys while it has the focus), while the frame is on
// the canvas and before its hold (a tap that a program reading the keyboard
// only after the hold would lose). Counts the program's yields to the browser
// while it waits for a button (each poll that finds nothing sleeps on a short
// timer) after the result screen.
function watchPresses(titleFrame, resultFrame) {
  window.orbitrakPresses = {yieldsOnResult: 0};
  const setTimer = window.setTimeout;
  window.setTimeout = function (callback, delay, ...rest) {
    if (window.orbitrakWatch.presented === resultFrame && delay > 0) window.orbitrakPresses.yieldsOnResult++;
    return setTimer.call(window, callback, delay, ...rest);
  };
  document.addEventListener('orbitrak-frame', (event) => {
    const taps = sessionStorage.getItem('orbitrakTapOn');
    const tap = taps ? JSON.parse(taps)[event.detail] :
      event.detail === titleFrame && {key: 'k', code: 'KeyK', keyCode: 75};
    if (tap) {
      for (const type of ['keydown', 'keyup']) {
        const key = new KeyboardEvent(type, {key: tap.key, code: tap.code, bubbles: true});
        Object.defineProperty(key, 'keyCode', {get: () => tap.keyCode});
        event.target.dispatchEvent(key);
      }
    }
  }, true);
}

let server;
let started;
let page;

const frames = () => presented(page);
const waitForFrame = (number) => waitForFrameOf(page, number);
const showEnded = () => page.waitForSelector('#end:not([hidden])', {timeout: waitMs});

async function centreOfPicture() {
  const box = await page.$eval('#screen', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return {x: rect.x + rect.width / 2, y: rect.y + rect.height / 2};
  });
  return box;
}

// The inputs a person may press with, each instant.
const inputs = {
  keyTap: () => page.keyboard.press('KeyK'),
  click: async () => {
    const {x, y} = await centreOfPicture();
    await page.mouse.click(x, y);
  },
  touchTap: async () => {
    const {x, y} = await centreOfPicture();
    await page.touchscreen.tap(x, y);
  },
};

async function playAgain(tapOn = {}) {
  await page.evaluate((taps) => sessionStorage.setItem('orbitrakTapOn', JSON.stringify(taps)), tapOn);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await waitForFrame(titleFrame);
}

before(async () => {
  assert.ok(webDir, 'ORBITRAK_WEB_DIR must be set');
  server = await serve(webDir);
  started = await startBrowser();
  page = await started.browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({width: 1000, height: 800, hasTouch: true});
  await page.evaluateOnNewDocument(watchFrames, []);
  await page.evaluateOnNewDocument(watchPresses, titleFrame, resultFrame);
  await page.goto(address(server));
});

after(async () => {
  await started?.close();
  server?.close();
});

test('a key tapped while the title\'s frame is held starts the show', async () => {
  await waitForFrame(firstShowFrame);
});

test('taps, clicks and touches during the show do not skip the result screen; a key tap ends it', async (t) => {
  for (const frame of [locatingFrame(0.2), midShowFrame, foundFrame(0.5)]) {
    await waitForFrame(frame);
    for (const press of Object.values(inputs)) await press();
  }
  await waitForFrame(resultFrame);
  // A press seen there would end the wait at its next empty poll.
  await page.waitForFunction(() => window.orbitrakPresses.yieldsOnResult >= 20, {timeout: waitMs});
  t.diagnostic('the result screen waited through 20 empty polls');
  assert.equal(await page.$eval('#end', (end) => end.hidden), true, 'the show ended');
  assert.equal(await frames(), resultFrame);
  await page.keyboard.press('Digit1');
  await showEnded();
  assert.equal(await frames(), resultFrame);
});

// Each way of pressing, at the title and at the result screen, instantly.
for (const [start, end] of [['click', 'touchTap'], ['touchTap', 'click'], ['keyTap', 'keyTap']]) {
  test(`a ${start} starts the show, a ${end} ends the result screen`, async () => {
    await playAgain();
    await inputs[start]();
    await waitForFrame(firstShowFrame);
    await waitForFrame(resultFrame);
    await inputs[end]();
    await showEnded();
    assert.equal(await frames(), resultFrame);
  });
}

test('a key tapped while the result\'s frame is held ends the show', async () => {
  await playAgain({[resultFrame]: {key: ',', code: 'Comma', keyCode: 188}});
  await page.keyboard.press('KeyJ');
  await showEnded();
  assert.equal(await frames(), resultFrame);
});
