// The web page's folder as tools/make-web.sh writes it, looked at file by
// file: the font inside orbitrak.data (cut down, renamed, the original's
// glyphs, metrics, hinting and kerning for every character the program
// draws), its licence and credit, the bytes a visit downloads, the manifest
// and its icons, and the service worker's list of files and their hashes.
//
// Environment: ORBITRAK_WEB_DIR, the folder tools/make-web.sh writes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {sha256, workerOf} from './builds.mjs';
import {firstVisitBudget, gzippedSize} from './bytes.mjs';

const webDir = process.env.ORBITRAK_WEB_DIR;
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const file = (name) => path.join(webDir, name);

// The names the original font's licence reserves for the original.
const reservedNames = ['Liberation', 'Arimo'];

// A TrueType font's tables, and what the tests read from them.
function readFont(bytes) {
  const tables = {};
  for (let i = 0; i < bytes.readUInt16BE(4); i++) {
    const entry = 12 + 16 * i;
    tables[bytes.toString('latin1', entry, entry + 4)] =
      bytes.subarray(bytes.readUInt32BE(entry + 8), bytes.readUInt32BE(entry + 8) + bytes.readUInt32BE(entry + 12));
  }
  const font = {tables};
  // The name table's records, as text.
  const name = tables.name;
  const strings = name.readUInt16BE(4);
  font.names = [];
  for (let i = 0; i < name.readUInt16BE(2); i++) {
    const record = 6 + 12 * i;
    const [platform, , , id, length, offset] = [0, 2, 4, 6, 8, 10].map((at) => name.readUInt16BE(record + at));
    const raw = name.subarray(strings + offset, strings + offset + length);
    const text = platform === 1 ? raw.toString('latin1') : Buffer.from(raw).swap16().toString('utf16le');
    font.names.push({id, text});
  }
  // Characters to glyphs, from the Windows Unicode map (format 4).
  const cmap = tables.cmap;
  let map = null;
  for (let i = 0; i < cmap.readUInt16BE(2); i++) {
    const record = 4 + 8 * i;
    if (cmap.readUInt16BE(record) === 3 && cmap.readUInt16BE(record + 2) === 1) {
      map = cmap.subarray(cmap.readUInt32BE(record + 4));
    }
  }
  assert.ok(map && map.readUInt16BE(0) === 4, 'no Windows Unicode character map of format 4');
  const segments = map.readUInt16BE(6) / 2;
  font.glyph = (character) => {
    const code = character.codePointAt(0);
    for (let s = 0; s < segments; s++) {
      const end = map.readUInt16BE(14 + 2 * s);
      const start = map.readUInt16BE(16 + 2 * segments + 2 * s);
      if (code > end || code < start) continue;
      const delta = map.readInt16BE(16 + 4 * segments + 2 * s);
      const rangeAt = 16 + 6 * segments + 2 * s;
      const range = map.readUInt16BE(rangeAt);
      if (range === 0) return (code + delta) & 0xffff;
      const glyph = map.readUInt16BE(rangeAt + range + 2 * (code - start));
      return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
    }
    return 0;
  };
  // A glyph's advance, and its outline with its instructions (hinting),
  // without the zeros that pad it to a word or two.
  const metrics = tables.hhea.readUInt16BE(34);
  font.advance = (glyph) => tables.hmtx.readUInt16BE(4 * Math.min(glyph, metrics - 1));
  const longOffsets = tables.head.readInt16BE(50) === 1;
  const offset = (glyph) => (longOffsets ? tables.loca.readUInt32BE(4 * glyph) : 2 * tables.loca.readUInt16BE(2 * glyph));
  font.outline = (glyph) => {
    let end = offset(glyph + 1);
    while (end > offset(glyph) && tables.glyf[end - 1] === 0) end--;
    return tables.glyf.subarray(offset(glyph), end);
  };
  // The kerning of a pair, from the 'kern' table (format 0), as FreeType
  // gives it to SDL_ttf.
  const kern = tables.kern;
  font.kerning = (left, right) => {
    if (!kern) return undefined;
    const pairs = kern.readUInt16BE(4 + 6 + 0);
    for (let i = 0; i < pairs; i++) {
      const at = 4 + 14 + 6 * i;
      if (kern.readUInt16BE(at) === left && kern.readUInt16BE(at + 2) === right) return kern.readInt16BE(at + 4);
    }
    return 0;
  };
  return font;
}

// The font as the page carries it: the file the program opens, from the
// place in orbitrak.data that the loader's list in orbitrak.js gives.
function pageFont() {
  const loader = fs.readFileSync(file('orbitrak.js'), 'utf8');
  const [, start, end] = loader.match(/"?filename"?:"\/arial\.ttf","?start"?:(\d+),"?end"?:(\d+)/);
  return fs.readFileSync(file('orbitrak.data')).subarray(Number(start), Number(end));
}

// Every character of every line the program draws.
function drawnCharacters() {
  const constants = fs.readFileSync(path.join(sourceDir, 'src/constants.h'), 'utf8');
  const lines = [...constants.matchAll(/const char \w+_text\[\] = "((?:[^"\\]|\\.)*)";/g)].map((m) => m[1]);
  assert.ok(lines.length >= 6, `${lines.length} lines found in constants.h`);
  return [...new Set(lines.join(''))].sort();
}

const printableAscii = Array.from({length: 0x7f - 0x20}, (_, i) => String.fromCharCode(0x20 + i));

test('the font carries none of the names its licence reserves, under a family of its own', async (t) => {
  const bytes = pageFont();
  const font = readFont(bytes);
  t.diagnostic(font.names.map(({id, text}) => `${id}: ${text}`).join(' | '));
  for (const {id, text} of font.names) {
    for (const reserved of reservedNames) {
      assert.ok(!text.toLowerCase().includes(reserved.toLowerCase()), `name ${id} "${text}" carries ${reserved}`);
    }
  }
  assert.equal(font.names.find(({id}) => id === 1)?.text, 'Orbitrak Sans');
  // Nor anywhere else in the file, in one-byte or two-byte text.
  for (const reserved of reservedNames) {
    for (const encoded of [Buffer.from(reserved, 'latin1'), Buffer.from(reserved, 'utf16le').swap16()]) {
      assert.equal(bytes.indexOf(encoded), -1, `${reserved} is in the font's bytes`);
    }
  }
});

test('every character the program draws is in the font, as the original has it', async (t) => {
  const font = readFont(pageFont());
  const original = readFont(fs.readFileSync(path.join(sourceDir, 'data/arial.ttf')));
  const drawn = drawnCharacters();
  t.diagnostic(`drawn: ${JSON.stringify(drawn.join(''))}; the font is ${pageFont().length} bytes`);
  for (const table of ['glyf', 'hmtx', 'kern', 'GPOS', 'fpgm', 'prep', 'cvt ', 'gasp']) {
    assert.ok(font.tables[table], `no ${table} table`);
  }
  for (const character of new Set([...drawn, ...printableAscii])) {
    const glyph = font.glyph(character);
    const originalGlyph = original.glyph(character);
    assert.ok(glyph !== 0, `${JSON.stringify(character)} is not in the font`);
    assert.equal(font.advance(glyph), original.advance(originalGlyph), `${character}'s advance`);
    // Simple glyphs keep their bytes: outline and hinting instructions.
    if (original.outline(originalGlyph).length === 0 || original.outline(originalGlyph).readInt16BE(0) >= 0) {
      assert.ok(font.outline(glyph).equals(original.outline(originalGlyph)), `${character}'s outline or hinting`);
    }
  }
  let kernedPairs = 0;
  for (const left of printableAscii) {
    for (const right of printableAscii) {
      const kerning = font.kerning(font.glyph(left), font.glyph(right));
      assert.equal(kerning, original.kerning(original.glyph(left), original.glyph(right)), `${left}${right}'s kerning`);
      if (kerning !== 0) kernedPairs++;
    }
  }
  t.diagnostic(`${kernedPairs} kerned pairs of printable ASCII`);
  assert.ok(kernedPairs > 0);
});

test('the licence beside the page, and the credit on it', () => {
  assert.match(fs.readFileSync(file('arial.ttf.LICENSE'), 'utf8'), /SIL OPEN FONT LICENSE Version 1\.1/);
  const page = fs.readFileSync(file('index.html'), 'utf8').replace(/\s+/g, ' ');
  assert.match(page, /derived from Liberation Sans \(<a href="arial\.ttf\.LICENSE">SIL Open Font License<\/a>\)/);
});

test('all the files together, gzip-compressed, are within a first visit\'s budget', (t) => {
  let total = 0;
  for (const name of fs.readdirSync(webDir).sort()) {
    const raw = fs.statSync(file(name)).size;
    const gzipped = gzippedSize(file(name));
    total += gzipped;
    t.diagnostic(`${name.padEnd(22)} ${String(raw).padStart(7)} bytes, ${String(gzipped).padStart(6)} gzip-compressed`);
  }
  t.diagnostic(`together: ${total} bytes gzip-compressed, of ${firstVisitBudget}`);
  assert.ok(total <= firstVisitBudget, `${total} bytes gzip-compressed, more than ${firstVisitBudget}`);
});

// A PNG's size, from its header.
function pngSize(name) {
  const bytes = fs.readFileSync(file(name));
  assert.equal(bytes.toString('latin1', 12, 16), 'IHDR', `${name} is not a PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test('the manifest: the page installs full screen, on its side, with its icons', () => {
  const page = fs.readFileSync(file('index.html'), 'utf8');
  const linked = page.match(/<link rel="manifest" href="([^"]+)">/);
  assert.ok(linked, 'the page links no manifest');
  const manifest = JSON.parse(fs.readFileSync(file(linked[1]), 'utf8'));
  assert.equal(manifest.name, 'Orbitrak');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  assert.equal(manifest.start_url, './', 'the start must be relative, for a site in a subfolder');
  assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['64x64', '128x128', '256x256']);
  for (const icon of manifest.icons) {
    assert.equal(icon.type, 'image/png');
    assert.equal(pngSize(icon.src), icon.sizes, `${icon.src}'s size`);
    assert.ok(fs.readFileSync(file(icon.src)).equals(fs.readFileSync(path.join(sourceDir, 'data', icon.src))));
  }
});

test('the service worker caches every other file of the site, each as this build made it', () => {
  const {version, files} = workerOf(webDir);
  const others = fs.readdirSync(webDir).filter((name) => name !== 'service-worker.js');
  assert.deepEqual(Object.keys(files).sort(), others.sort());
  for (const name of others) assert.equal(files[name], sha256(file(name)), `${name}'s hash`);
  assert.match(version, /^[0-9a-f]{16}$/);
});
