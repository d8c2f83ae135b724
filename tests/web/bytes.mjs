// What a visit downloads, counted the same way every time: each file's bytes
// compressed by gzip at its strongest level (zlib 9), as a server that
// compresses sends them.
import fs from 'node:fs';
import zlib from 'node:zlib';

// A first visit downloads at most this much, everything fetched included.
export const firstVisitBudget = 100 * 1000;

export function gzippedSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
}
