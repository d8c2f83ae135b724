// The time to the title on a slow link, on a first visit (nothing cached) and
// on a repeat visit (the service worker's cache): the page's folder served
// gzip-compressed through a link of 1.6 Mbit/s, shared by every request, each
// of which waits 150 ms for its first byte. Figures only.
// Usage: node bench/web/slow-link.mjs WEB_DIR  (bench/web/run.sh builds and runs it)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const {contentTypes, startChromium} = await import(new URL('../../tests/web/browser.mjs', import.meta.url));
const {presentedTimes, waitForFrame, watchFrames} = await import(
  new URL('../../tests/web/watch.mjs', import.meta.url));
const {titleFrame} = await import(
  new URL('../../tests/web/facts.mjs', import.meta.url));

const linkBytesPerSecond = 1.6e6 / 8;
const latencyMs = 150;
const packetBytes = 1460;
const visits = 3;
const webDir = path.resolve(process.argv[2]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One link for every response: each packet waits for the ones before it.
let linkFreeAt = 0;
let bytesSent = 0;
async function sendOverLink(response, body) {
  for (let at = 0; at < body.length; at += packetBytes) {
    const packet = body.subarray(at, at + packetBytes);
    linkFreeAt = Math.max(Date.now(), linkFreeAt) + (packet.length / linkBytesPerSecond) * 1000;
    await sleep(linkFreeAt - Date.now());
    response.write(packet);
    bytesSent += packet.length;
  }
  response.end();
}

const compressed = {};
const server = http.createServer(async (request, response) => {
  await sleep(latencyMs);
  let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).slice(1) || 'index.html';
  const file = path.join(webDir, name);
  if (!file.startsWith(webDir) || !fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  compressed[name] ??= zlib.gzipSync(fs.readFileSync(file), {level: 9});
  response.writeHead(200, {'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream',
                           'Content-Encoding': 'gzip', 'Content-Length': compressed[name].length});
  await sendOverLink(response, compressed[name]);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// From asking for the page to the title presented, in a page that counts
// the frames.
async function timeToTitle(page) {
  await page.goto(url);
  await waitForFrame(page, titleFrame, 60000);
  return (await presentedTimes(page))[titleFrame - 1];
}

const first = [];
const repeat = [];
const firstBytes = [];
for (let i = 0; i < visits; i++) {
  const chromium = await startChromium();
  const page = await chromium.browser.newPage();
  await page.setViewport({width: 1000, height: 800});
  await page.evaluateOnNewDocument(watchFrames, []);
  bytesSent = 0;
  first.push(await timeToTitle(page));
  await sleep(2000); // the rest of the first visit's downloads, if any
  firstBytes.push(bytesSent);
  repeat.push(await timeToTitle(page));
  await chromium.close();
}
server.close();

const list = (times) => times.map((time) => time.toFixed(0)).join(' ');
console.log(`slow link (${(linkBytesPerSecond * 8) / 1e6} Mbit/s, ${latencyMs} ms a request), ` +
            `time to the title (ms, ${visits} fresh browsers): first visit ${list(first)}; ` +
            `repeat visit ${list(repeat)}; a first visit sends ${firstBytes.join(' ')} bytes`);
