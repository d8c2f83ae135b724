// The web page in Debian's headless Chromium or Firefox ESR: one run of the
// show, a handful
// of its frames taken from the canvas as the program presents them and
// compared with the native program's frames of the same numbers; then the
// ends of the show, by its last button and by Escape.
//
// The tolerance (compareWithNative in frames.mjs): the browser draws the text
// itself, so frames may differ at the glyphs' edges, within a pixel of the
// native text and only in white over the blue, and nowhere else; and the
// text must be there, within a pixel of where the native program puts it.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes;
// ORBITRAK_NATIVE_FRAMES, the native gp2x-platform build's frames of one
// show; ORBITRAK_SHOW_FACTS, the file of that build's show facts (facts.mjs);
// ORBITRAK_BROWSER, chromium (the default) or firefox; CHROMIUM or FIREFOX,
// the browser's program (default /usr/bin/chromium, /usr/bin/firefox-esr).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {address, serve, startBrowser} from './browser.mjs';
import {compareWithNative, fromRgba, onTextRamp, pixel, readNativeFrame, width} from './frames.mjs';
import {firstFoundFrame, firstShowFrame, halfwayLocatingFrame, lastLocatingFrame, lastShowFrame, locatingFrame,
        resultFrame, titleFrame} from './facts.mjs';
import {keptFrame, magentaSeen, presented, presentedTimes, waitForFrame as waitForFrameOf, waitMs,
        watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;
const nativeDir = process.env.ORBITRAK_NATIVE_FRAMES;

// Frames of the show looked at (facts.mjs numbers them).
const locatingFrames = [firstShowFrame, locatingFrame(0.4), halfwayLocatingFrame, lastLocatingFrame];
const foundFrames = [firstFoundFrame, lastShowFrame];
const keptFrames = [titleFrame, ...locatingFrames, ...foundFrames, resultFrame];

// A press as a person makes it: the key is held for a moment.
const keyHoldMs = 100;

// Runs in the page before its own scripts: keeps the page's pending timers.
// The program runs again only when one fires: each time it sleeps (its idle
// poll between looks at the keyboard, a frame's hold) it sets one. With none
// pending it cannot present another frame: evidence of its own, where a sleep
// of the test's would only show that time passed.
function watchWakeUps() {
  const pending = window.orbitrakPendingTimers = new Set();
  const setTimer = window.setTimeout;
  const clearTimer = window.clearTimeout;
  window.setTimeout = function(callback, delay, ...rest) {
    if (typeof callback !== 'function') return setTimer.call(window, callback, delay, ...rest);
    const id = setTimer.call(window, (...args) => {
      pending.delete(id);
      return callback(...args);
    }, delay, ...rest);
    pending.add(id);
    return id;
  };
  window.clearTimeout = function(id) {
    pending.delete(id);
    return clearTimer.call(window, id);
  };
}

// Waits until no timer of the page is pending: the program will not run again.
async function waitUntilNothingPending() {
  await page.waitForFunction(() => window.orbitrakPendingTimers.size === 0, {timeout: waitMs});
}

let server;
let started;
let browser;
let page;
const native = {};
const taken = {};

const framesPresented = () => presented(page);
const waitForFrame = (number) => waitForFrameOf(page, number);

// With ORBITRAK_WEB_SHOTS=DIR, the frames taken are also written there, as
// PPM files, to be looked at.
async function takeKeptFrames() {
  for (const number of keptFrames) {
    const frame = await keptFrame(page, number);
    if (!frame) continue;
    taken[number] = frame;
    if (process.env.ORBITRAK_WEB_SHOTS) {
      const name = `browser-${String(number).padStart(3, '0')}.ppm`;
      fs.writeFileSync(path.join(process.env.ORBITRAK_WEB_SHOTS, name),
                       Buffer.concat([Buffer.from(`P6 ${width} 240 255\n`), taken[number]]));
    }
  }
}

function assertLikeNative(number, t) {
  assert.ok(taken[number], `frame ${number} was not presented`);
  const result = compareWithNative(taken[number], native[number]);
  t.diagnostic(`frame ${number}: ${(result.share * 100).toFixed(2)} % of the pixels differ ` +
               `from the native frame (${result.differing}), by at most ${result.largest}`);
  assert.deepEqual(result.faults, [], `frame ${number} differs from the native frame beyond the text's edges`);
}

// The satellite's left edge: its leftmost pixel that is not text or background.
function satelliteLeft(frame) {
  const background = pixel(frame, 0, 239)[2];
  for (let x = 0; x < width; x++) {
    for (let y = 0; y < 240; y++) {
      if (!onTextRamp(pixel(frame, x, y), background)) return x;
    }
  }
  return -1;
}

before(async () => {
  assert.ok(webDir && nativeDir, 'ORBITRAK_WEB_DIR and ORBITRAK_NATIVE_FRAMES must be set');
  for (const number of keptFrames) {
    native[number] = readNativeFrame(nativeDir, number);
  }
  server = await serve(webDir);
  started = await startBrowser();
  browser = started.browser;
  page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({width: 1000, height: 800});
  await page.evaluateOnNewDocument(watchFrames, keptFrames, {countMagenta: true});
  await page.evaluateOnNewDocument(watchWakeUps);
  await page.goto(address(server));
});

after(async () => {
  await started?.close();
  server?.close();
});

test('the title: blue, white text in the title\'s box, as the native frame', async (t) => {
  await waitForFrame(titleFrame);
  const shownAt = (await presentedTimes(page))[titleFrame - 1];
  t.diagnostic(`the title was presented ${shownAt.toFixed(0)} ms after the page was asked for`);
  await takeKeptFrames();
  const title = taken[titleFrame];
  assert.deepEqual(pixel(title, 0, 239), [0, 0, 255]);
  assert.deepEqual(pixel(title, 319, 100), [0, 0, 255]);
  let white = 0;
  for (let y = 0; y < 28; y++) {
    for (let x = 50; x < 230; x++) {
      if (pixel(title, x, y).every((value) => value === 255)) white++;
    }
  }
  assert.ok(white > 100, `${white} white pixels in the title's box`);
  assertLikeNative(titleFrame, t);
});

test('the page shows the picture at a whole scale, without smoothing; F11 for fullscreen', async () => {
  const shown = () => page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return {width: box.width, height: box.height, fullscreen: document.fullscreenElement?.id ?? null,
            fits: Math.floor(Math.min(innerWidth / 320, innerHeight / 240))};
  });
  // 1000x800: 90 % of the width and the height less the lines take twice the size.
  assert.deepEqual(await shown(), {width: 640, height: 480, fullscreen: null, fits: 3});
  assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');
  await page.keyboard.press('F11', {delay: keyHoldMs});
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: waitMs});
  const full = await shown();
  assert.deepEqual(full, {width: 320 * full.fits, height: 240 * full.fits, fullscreen: 'stage', fits: full.fits});
  await page.keyboard.press('F11', {delay: keyHoldMs});
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: waitMs});
  assert.deepEqual(await shown(), {width: 640, height: 480, fullscreen: null, fits: 3});
  assert.equal(await framesPresented(), titleFrame, 'F11 is not one of the device\'s buttons');
});

test('after Return: the satellite moves right, never with its key colour', async (t) => {
  await page.keyboard.press('Enter', {delay: keyHoldMs});
  await waitForFrame(resultFrame);
  await takeKeptFrames();
  const lefts = locatingFrames.map((number) => satelliteLeft(taken[number]));
  t.diagnostic(`the satellite's left edge in frames ${locatingFrames.join(', ')}: ${lefts.join(', ')}`);
  for (let i = 1; i < lefts.length; i++) assert.ok(lefts[i] > lefts[i - 1], lefts.join(', '));
  assert.equal(await magentaSeen(page), 0, 'magenta pixels in the presented frames');
  for (const number of locatingFrames) assertLikeNative(number, t);
  const times = await presentedTimes(page);
  const held = times[foundFrames[1] - 1] - times[locatingFrames[0] - 1];
  t.diagnostic(`locating and found: ${(held / 1000).toFixed(2)} s for ` +
               `${foundFrames[1] - locatingFrames[0]} frame intervals`);
});

test('the found hold, as the native frames', async (t) => {
  for (const number of foundFrames) assertLikeNative(number, t);
});

// White pixels in the box where the X stands, under the line below it.
function markPixels(frame) {
  let white = 0;
  for (let y = 50; y < 175; y++) {
    for (let x = 110; x < 210; x++) {
      if (pixel(frame, x, y).every((value) => value === 255)) white++;
    }
  }
  return white;
}

test('the result: the large X, as the native frame', async (t) => {
  const browserMark = markPixels(taken[resultFrame]);
  const nativeMark = markPixels(native[resultFrame]);
  t.diagnostic(`the X: ${browserMark} white pixels, native ${nativeMark}`);
  assert.ok(Math.abs(browserMark - nativeMark) < nativeMark / 10);
  assertLikeNative(resultFrame, t);
});

test('a button on the result ends the show; the page says so under the last frame', async () => {
  await page.keyboard.press('ShiftRight', {delay: keyHoldMs}); // SELECT
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  assert.match(await page.$eval('#end-line', (e) => e.textContent), /The show has ended\./);
  assert.equal(await framesPresented(), resultFrame);
  const rgba = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
  assert.ok(Buffer.from(fromRgba(rgba)).equals(Buffer.from(taken[resultFrame])),
            'the canvas no longer shows the result');
});

test('Play again starts the show anew; Escape in the animation ends it', async () => {
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await waitForFrame(titleFrame);
  await page.keyboard.press('Enter', {delay: keyHoldMs});
  const inTheAnimation = locatingFrame(0.2);
  await waitForFrame(inTheAnimation);
  await page.keyboard.press('Escape', {delay: keyHoldMs});
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  assert.match(await page.$eval('#end-line', (e) => e.textContent), /The show has ended\./);
  const presented = await framesPresented();
  assert.ok(presented >= inTheAnimation && presented < firstFoundFrame, `${presented} frames presented`);
  // The program has ended: no wake-up of it is pending, so no frame can follow.
  await waitUntilNothingPending();
  assert.equal(await framesPresented(), presented, 'frames presented after the end');
});

// The font inside orbitrak.data made unusable (zeroed, at the place the
// loader's list in orbitrak.js gives, written as JSON or, by newer
// emscriptens, as a script's object), in a copy of the site served on a
// server of its own (another origin: its own service worker, which caches
// the broken file): the program stops with its line about the font, and the
// page shows that line.
test('a font the browser cannot use: the page shows the program\'s line about it', async () => {
  const loader = fs.readFileSync(path.join(webDir, 'orbitrak.js'), 'utf8');
  const [, start, end] = loader.match(/"?filename"?:"\/arial\.ttf","?start"?:(\d+),"?end"?:(\d+)/);
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'orbitrak-broken-font-'));
  fs.cpSync(webDir, copy, {recursive: true});
  const data = fs.readFileSync(path.join(copy, 'orbitrak.data'));
  data.fill(0, Number(start), Number(end));
  fs.writeFileSync(path.join(copy, 'orbitrak.data'), data);
  const brokenServer = await serve(copy);
  const broken = await browser.newPage();
  try {
    await broken.evaluateOnNewDocument(watchFrames, []);
    await broken.goto(address(brokenServer));
    await broken.waitForSelector('#end:not([hidden])', {timeout: waitMs});
    assert.equal(await broken.$eval('#end-line', (e) => e.textContent),
                 'The show stopped: Cannot open the font arial.ttf ' +
                 "(Couldn't open arial.ttf: not a font the browser can use (no head or hhea table))");
    assert.equal(await presented(broken), 0);
  } finally {
    await broken.close();
    brokenServer.close();
    fs.rmSync(copy, {recursive: true, force: true});
  }
});
