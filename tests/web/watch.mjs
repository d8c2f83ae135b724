// What the web tests look at in a page: the frames the program presents, and
// the picture as the screen shows it, pixel by screen pixel.
import fs from 'node:fs';
import path from 'node:path';
import {fromRgba} from './frames.mjs';

export const waitMs = 30000;

// Runs in the page before its own scripts: on each frame the program presents
// (the canvas's "orbitrak-frame" event, while the frame is on the canvas)
// notes its number and time, keeps those asked for as base64 RGBA and, with
// countMagenta, counts its magenta pixels (the picture's key colour, never to
// be seen). The canvas is read only for those.
export function watchFrames(kept, {countMagenta = false} = {}) {
  window.orbitrakWatch = {presented: 0, times: [], magenta: 0, kept: {}};
  document.addEventListener('orbitrak-frame', (event) => {
    const watch = window.orbitrakWatch;
    watch.presented = event.detail;
    watch.times.push(performance.now());
    const keep = kept.includes(event.detail);
    if (!keep && !countMagenta) return;
    const canvas = event.target;
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    if (countMagenta) {
      for (let i = 0; i < rgba.length; i += 4) {
        if (rgba[i] > 200 && rgba[i + 1] < 60 && rgba[i + 2] > 200) watch.magenta++;
      }
    }
    if (!keep) return;
    let text = '';
    for (let i = 0; i < rgba.length; i += 8192) {
      text += String.fromCharCode.apply(null, rgba.subarray(i, i + 8192));
    }
    watch.kept[event.detail] = btoa(text);
  }, true);
}

export async function waitForFrame(page, number, timeout = waitMs) {
  await page.waitForFunction((n) => window.orbitrakWatch.presented >= n, {timeout}, number);
}

export async function presented(page) {
  return page.evaluate(() => window.orbitrakWatch.presented);
}

// When each frame was presented, in the page's milliseconds: frame n's is [n - 1].
export async function presentedTimes(page) {
  return page.evaluate(() => window.orbitrakWatch.times);
}

// The magenta pixels in all the frames presented so far (with countMagenta).
export async function magentaSeen(page) {
  return page.evaluate(() => window.orbitrakWatch.magenta);
}

// A kept frame as RGB.
export async function keptFrame(page, number) {
  const base64 = await page.evaluate((n) => window.orbitrakWatch.kept[n], number);
  return base64 && fromRgba(Buffer.from(base64, 'base64'));
}

// With ORBITRAK_WEB_SHOTS=DIR, a screenshot is also written there, to be
// looked at.
export function keepShot(name, png) {
  if (process.env.ORBITRAK_WEB_SHOTS) {
    fs.mkdirSync(process.env.ORBITRAK_WEB_SHOTS, {recursive: true});
    fs.writeFileSync(path.join(process.env.ORBITRAK_WEB_SHOTS, `${name}.png`), png);
  }
}

// The picture as the screen shows it: a screenshot of the viewport in screen
// pixels, looked at where the canvas is. Every pixel of the program's must be
// a square of exactly `scale` screen pixels of one colour, the canvas's own
// colour there (a picture at another scale, smoothed or off the screen
// pixels has squares that mix two colours). With `black`, everything around
// the picture must be black. Returns the screenshot and the faults found.
export async function lookAtPicture(page, scale, {black = false} = {}) {
  const png = await page.screenshot({type: 'png'});
  const faults = await page.evaluate(async (base64, scale, black) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const shot = new OffscreenCanvas(image.naturalWidth, image.naturalHeight).getContext('2d');
    shot.drawImage(image, 0, 0);
    const screen = shot.getImageData(0, 0, image.naturalWidth, image.naturalHeight);
    const canvas = document.getElementById('screen');
    const own = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const box = canvas.getBoundingClientRect();
    const left = Math.round(box.left * devicePixelRatio);
    const top = Math.round(box.top * devicePixelRatio);
    const found = [];
    const fault = (text) => found.length < 5 && found.push(text);
    const at = (x, y) => {
      const i = (y * screen.width + x) * 4;
      return [screen.data[i], screen.data[i + 1], screen.data[i + 2]];
    };
    if (Math.abs(box.width * devicePixelRatio - canvas.width * scale) > 0.1 ||
        Math.abs(box.height * devicePixelRatio - canvas.height * scale) > 0.1) {
      fault(`the picture is ${box.width * devicePixelRatio}x${box.height * devicePixelRatio} ` +
            `screen pixels, not ${canvas.width * scale}x${canvas.height * scale}`);
    }
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        const i = (y * canvas.width + x) * 4;
        const expected = [own[i], own[i + 1], own[i + 2]];
        for (let dy = 0; dy < scale; dy++) {
          for (let dx = 0; dx < scale; dx++) {
            const seen = at(left + x * scale + dx, top + y * scale + dy);
            if (seen.some((value, c) => value !== expected[c])) {
              fault(`pixel ${x},${y}: ${seen} at screen pixel ${left + x * scale + dx},` +
                    `${top + y * scale + dy}, not ${expected}`);
            }
          }
        }
      }
    }
    if (black) {
      for (let y = 0; y < screen.height; y += 3) {
        for (let x = 0; x < screen.width; x += 3) {
          const inside = x >= left && y >= top && x < left + canvas.width * scale &&
                         y < top + canvas.height * scale;
          if (!inside && at(x, y).some((value) => value !== 0)) {
            fault(`${at(x, y)} around the picture at screen pixel ${x},${y}`);
          }
        }
      }
    }
    return found;
  }, Buffer.from(png).toString('base64'), scale, black);
  return {png, faults};
}
