// Frames as RGB arrays (320x240), read from the native program's BMP files or
// from the browser's canvas, and the comparison of a browser frame with the
// native one.
import fs from 'node:fs';
import path from 'node:path';
import {savedFrameName} from './facts.mjs';

export const width = 320;
export const height = 240;

// An uncompressed BMP as SDL_SaveBMP writes it: 24 or 32 bits a pixel, BGR(A)
// byte order, rows bottom-up unless the height is negative.
export function readBmp(file) {
  const data = fs.readFileSync(file);
  const offset = data.readUInt32LE(10);
  const bmpWidth = data.readInt32LE(18);
  const bmpHeight = data.readInt32LE(22);
  const bits = data.readUInt16LE(28);
  if (bmpWidth !== width || Math.abs(bmpHeight) !== height || (bits !== 24 && bits !== 32)) {
    throw new Error(`${file}: a ${bmpWidth}x${bmpHeight} ${bits}-bit picture, not ${width}x${height}`);
  }
  const bytes = bits / 8;
  const stride = Math.ceil((width * bytes) / 4) * 4;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = offset + (bmpHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      const source = row + x * bytes;
      const target = (y * width + x) * 3;
      rgb[target] = data[source + 2];
      rgb[target + 1] = data[source + 1];
      rgb[target + 2] = data[source];
    }
  }
  return rgb;
}

// Frame `number` of the native program's, as the test driver saved it in
// folder (under the name facts.mjs gives).
export function readNativeFrame(folder, number) {
  return readBmp(path.join(folder, savedFrameName(number)));
}

// The canvas's RGBA bytes, as the page hands them over, without the alpha.
export function fromRgba(rgba) {
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

export function pixel(frame, x, y) {
  const i = (y * width + x) * 3;
  return [frame[i], frame[i + 1], frame[i + 2]];
}

// The program's text is white blended over a blue background (0, 0, B): at
// coverage a, red = green = 255a and blue = B + (255 - B)a. Different
// blenders round differently by a step or two.
export function onTextRamp([r, g, b], background) {
  const expectedBlue = background + ((255 - background) * r) / 255;
  return Math.abs(r - g) <= 2 && Math.abs(b - expectedBlue) <= 3;
}

function near(frame, x, y, test) {
  for (let dy = -1; dy <= 1; dy++) {
    for (let dx = -1; dx <= 1; dx++) {
      const nx = x + dx;
      const ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < width && ny < height && test(pixel(frame, nx, ny))) {
        return true;
      }
    }
  }
  return false;
}

// Compares a browser frame with the native program's frame of the same
// number. The browser draws the text itself, from the same font file at the
// same place, but rasterises the glyphs its own way (antialiasing, hinting,
// positions within a pixel): so the frames may differ at the edges of the
// text, and nowhere else. Accepted, and only this:
// - a pixel that differs is, in both frames, white text blended over the
//   background (no other colour: not the satellite, not magenta), and lies
//   within 1 pixel of the native frame's text;
// - the text is there, at the same place: every solid text pixel (coverage
//   at least 3/4) of either frame has text of at least 3/8 coverage within
//   1 pixel in the other.
// A line 2 pixels off, text missing or in another font, a satellite 1 pixel
// off or a key colour that shows all fail. Returns the figures and every
// fault found (at most a few of each kind, with their places).
export function compareWithNative(browser, native) {
  const background = pixel(native, 0, height - 1)[2];
  const isText = (p) => onTextRamp(p, background) && p[0] > 0;
  const faults = [];
  const fault = (kind, x, y) => {
    if (faults.filter((f) => f.kind === kind).length < 5) {
      faults.push({kind, x, y, browser: pixel(browser, x, y), native: pixel(native, x, y)});
    }
  };
  let differing = 0;
  let largest = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const b = pixel(browser, x, y);
      const n = pixel(native, x, y);
      const difference = Math.max(...b.map((value, c) => Math.abs(value - n[c])));
      if (difference > 0) {
        differing++;
        largest = Math.max(largest, difference);
        if (!onTextRamp(b, background) || !onTextRamp(n, background)) {
          fault('a difference that is not text over the background', x, y);
        } else if (!near(native, x, y, isText)) {
          fault('a difference further than 1 pixel from the native text', x, y);
        }
      }
      const solid = (p) => onTextRamp(p, background) && p[0] >= 192;
      const covered = (p) => onTextRamp(p, background) && p[0] >= 96;
      if (solid(n) && !near(browser, x, y, covered)) {
        fault('native text the browser does not draw within 1 pixel', x, y);
      }
      if (solid(b) && !near(native, x, y, covered)) {
        fault('browser text the native frame does not have within 1 pixel', x, y);
      }
    }
  }
  return {differing, share: differing / (width * height), largest, faults};
}
