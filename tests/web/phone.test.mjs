// The web page on a phone, emulated in Debian's headless Chromium: a touch
// screen at 3 screen pixels to the CSS pixel, upright (390x844) and turned on
// its side (844x390). The picture fits with nothing to scroll sideways, each
// of its pixels a square of whole screen pixels, as large as fits; the help
// line speaks of taps; "Full screen" shows the picture alone on black; a tap
// starts the show and ends the result; and the frames are the native ones, as
// on the desktop.
//
// Environment: ORBITRAK_WEB_DIR, ORBITRAK_NATIVE_FRAMES, ORBITRAK_SHOW_FACTS,
// CHROMIUM, as for show.test.mjs; ORBITRAK_WEB_SHOTS=DIR keeps the screenshots.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {address, serve, startChromium} from './browser.mjs';
import {compareWithNative, readNativeFrame} from './frames.mjs';
import {halfwayLocatingFrame, lastShowFrame, resultFrame, titleFrame} from './facts.mjs';
import {keepShot, keptFrame, lookAtPicture, presented, waitForFrame, waitMs, watchFrames} from './watch.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;
const nativeDir = process.env.ORBITRAK_NATIVE_FRAMES;

// The title, a locating frame, the found hold's last, the result.
const comparedFrames = [titleFrame, halfwayLocatingFrame, lastShowFrame, resultFrame];

// The phone, and the whole scales expected: upright, 3 screen pixels to the
// program's pixel fill 960 of the 1170 across (4 would not fit at all); on
// its side, 4 fill 960 of the 1170 high (5 would not fit at all).
const phone = {deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const upright = {width: 390, height: 844, scale: 3};
const onItsSide = {width: 844, height: 390, scale: 4};

let server;
let chromium;
let page;

before(async () => {
  assert.ok(webDir && nativeDir, 'ORBITRAK_WEB_DIR and ORBITRAK_NATIVE_FRAMES must be set');
  server = await serve(webDir);
  chromium = await startChromium();
  page = await chromium.browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport({...phone, width: upright.width, height: upright.height});
  await page.evaluateOnNewDocument(watchFrames, comparedFrames);
  await page.goto(address(server));
  await waitForFrame(page, titleFrame);
});

after(async () => {
  await chromium?.close();
  server?.close();
});

// How the page stands in the viewport, in CSS pixels.
function layout() {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const shown = (selector) => {
      const element = document.querySelector(selector);
      const rect = element.getBoundingClientRect();
      return getComputedStyle(element).display !== 'none' && rect.width > 0 &&
             rect.top >= 0 && rect.bottom <= innerHeight && rect.right <= innerWidth;
    };
    return {
      viewport: [innerWidth, innerHeight],
      picture: {left: box.left, top: box.top, right: box.right, bottom: box.bottom},
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      title: shown('h1'),
      tapLine: shown('.touch'),
      keyLine: shown('.keyboard'),
      fullScreenButton: shown('#full-screen'),
    };
  });
}

async function assertFitsAt(t, screen, name) {
  const seen = await layout();
  t.diagnostic(`${name}: ${JSON.stringify(seen)}`);
  assert.deepEqual(seen.viewport, [screen.width, screen.height]);
  assert.ok(seen.scrollWidth <= screen.width, `the page scrolls sideways: ${seen.scrollWidth} wide`);
  assert.ok(seen.scrollHeight <= screen.height, `the page scrolls: ${seen.scrollHeight} high`);
  const {left, top, right, bottom} = seen.picture;
  assert.ok(left >= 0 && top >= 0 && right <= screen.width && bottom <= screen.height,
            `the picture does not fit: ${JSON.stringify(seen.picture)}`);
  assert.deepEqual([seen.title, seen.tapLine, seen.keyLine, seen.fullScreenButton],
                   [true, true, false, true], 'title, tap line, no key line, Full screen');
  const {png, faults} = await lookAtPicture(page, screen.scale);
  keepShot(name, png);
  assert.deepEqual(faults, [], `not ${screen.scale} screen pixels to the program's pixel`);
}

test('upright: the picture fits at 3 screen pixels to its pixel, nothing scrolls sideways', async (t) => {
  await assertFitsAt(t, upright, 'phone-upright');
});

test('turned on its side: the picture fits anew, at 4 screen pixels to its pixel', async (t) => {
  await page.setViewport({...phone, width: onItsSide.width, height: onItsSide.height});
  await page.waitForFunction((scale) => document.getElementById('screen').dataset.scale === String(scale),
                             {timeout: waitMs}, onItsSide.scale);
  await assertFitsAt(t, onItsSide, 'phone-on-its-side');
});

test('Full screen: the picture alone on black, at the largest whole scale', async (t) => {
  await page.tap('#full-screen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', {timeout: waitMs});
  const size = await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]);
  const scale = Math.floor(Math.min(size[0] * size[2] / 320, size[1] * size[2] / 240));
  t.diagnostic(`full screen: ${size[0]}x${size[1]} at ${size[2]}, scale ${scale}`);
  await page.waitForFunction((s) => document.getElementById('screen').dataset.scale === String(s),
                             {timeout: waitMs}, scale);
  const {png, faults} = await lookAtPicture(page, scale, {black: true});
  keepShot('phone-full-screen', png);
  assert.deepEqual(faults, []);
  assert.equal(await presented(page), titleFrame, 'the Full screen button pressed a button');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: waitMs});
  await page.waitForFunction((s) => document.getElementById('screen').dataset.scale === String(s),
                             {timeout: waitMs}, onItsSide.scale);
});

async function tapPicture() {
  const box = await page.$eval('#screen', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return {x: rect.left + rect.width / 2, y: rect.top + rect.height / 2};
  });
  await page.touchscreen.tap(box.x, box.y);
}

test('a tap on the picture starts the show; its frames are the native ones', async (t) => {
  await tapPicture();
  await waitForFrame(page, resultFrame);
  for (const number of comparedFrames) {
    const taken = await keptFrame(page, number);
    assert.ok(taken, `frame ${number} was not presented`);
    const native = readNativeFrame(nativeDir, number);
    const result = compareWithNative(taken, native);
    t.diagnostic(`frame ${number}: ${(result.share * 100).toFixed(2)} % of the pixels differ`);
    assert.deepEqual(result.faults, [], `frame ${number} differs from the native frame beyond the text's edges`);
  }
});

test('a tap on the result ends the show; the end line and Play again appear', async () => {
  await tapPicture();
  await page.waitForSelector('#end:not([hidden])', {timeout: waitMs});
  assert.equal(await page.$eval('#end-line', (e) => e.textContent), 'The show has ended.');
  assert.ok(await page.$eval('#again', (button) => button.getBoundingClientRect().bottom <= innerHeight),
            'Play again is off the screen');
  assert.equal(await presented(page), resultFrame);
});
