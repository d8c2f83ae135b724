// Builds of the web page for the tests that replace one: what a site's
// service worker holds (its version, each file's hash, its bound on a file
// that stalls), a new worker written for a site's files by the build's own
// step (src/web/service_worker.cmake), and a program's files changed as a
// new build changes them while they still work together.
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const webSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../src/web');

export function sha256(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

// The service worker of the site in FOLDER, as written into it.
export function workerOf(folder) {
  const source = fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8');
  const version = source.match(/^var version = '([0-9a-f]+)';$/m)?.[1];
  const listed = source.match(/^var files = \{\n((?:  '[^']+': '[0-9a-f]+',\n)*)\};$/m)?.[1];
  const stallSeconds = Number(source.match(/^var stallSeconds = (\d+);$/m)?.[1]);
  if (!version || listed === undefined || !stallSeconds) throw new Error(`no build's worker in ${folder}`);
  const files = Object.fromEntries([...listed.matchAll(/'([^']+)': '([0-9a-f]+)'/g)].map((m) => [m[1], m[2]]));
  return {version, files, stallSeconds};
}

// The bound the page itself holds a file to, in seconds.
export function pageStallSeconds(folder) {
  const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  return Number(page.match(/var stallSeconds = (\d+);/)[1]);
}

// Writes the site's worker anew for the files now in FOLDER, as the build
// does; returns it.
export function writeWorker(folder) {
  const {files, stallSeconds} = workerOf(folder);
  execFileSync('cmake', [`-DTEMPLATE=${path.join(webSource, 'service-worker.js')}`,
                         `-DOUTPUT=${path.join(folder, 'service-worker.js')}`, `-DSITE=${folder}`,
                         `-DFILES=${Object.keys(files).join(';')}`, `-DSTALL_SECONDS=${stallSeconds}`,
                         '-P', path.join(webSource, 'service_worker.cmake')]);
  return workerOf(folder);
}

// A new build's program files, each still working with the other's: the
// wasm with a custom section naming the build (the program ignores it), the
// data with bytes after the files in it (read by their places).
export function markProgramFiles(folder, mark) {
  const name = Buffer.from('orbitrak-build');
  const content = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  fs.appendFileSync(path.join(folder, 'orbitrak.wasm'), Buffer.concat([Buffer.from([0, content.length]), content]));
  fs.appendFileSync(path.join(folder, 'orbitrak.data'), Buffer.from(`build ${mark}`));
}
