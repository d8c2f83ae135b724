// The web page's folder served on 127.0.0.1 and Debian's Chromium or Firefox
// ESR started headless, for the browser test and the web page's benchmark.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.LICENSE': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The folder, served as any static web server would, on a free port. Each
// request's path is handed to onRequest, if given, as it comes, and what it
// returns is how the server answers: as usual (undefined or true); false
// drops the connection, as a network that is gone does; {status} answers
// with that status and nothing else; {body} answers with those bytes in
// place of the file's; {stallAfter: n} answers, sends the first n bytes of
// the file and then nothing more, and 'no answer' never answers at all, as a
// server that stalls.
export function serve(folder, onRequest) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const requested = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const answer = onRequest?.(requested);
    if (answer === false) {
      request.socket.destroy();
      return;
    }
    if (answer === 'no answer') return;
    if (answer?.status) {
      response.writeHead(answer.status);
      response.end();
      return;
    }
    let file = path.join(root, requested);
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (error, content) => {
      const body = answer?.body ?? content;
      if (error || !file.startsWith(root)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
                               'Content-Length': body.length});
      if (answer?.stallAfter !== undefined) {
        response.write(body.subarray(0, answer.stallAfter));
        return;
      }
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Stops a server, ending the answers it still holds back.
export function stopServing(server) {
  server?.closeAllConnections();
  server?.close();
}

export function address(server) {
  return `http://127.0.0.1:${server.address().port}/`;
}

// Chromium as root, with a profile of its own that close() removes, and
// without the connections it makes by itself (this machine reaches no other).
export async function startChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbitrak-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           `--user-data-dir=${profile}`],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Debian's Firefox ESR, driven through WebDriver BiDi, with a profile of its
// own that puppeteer makes and close() removes; puppeteer's preferences keep
// it from connecting anywhere by itself.
export async function startFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
  });
  return {
    browser,
    async close() {
      await browser.close();
    },
  };
}

// The browser the tests that run in both are run in: ORBITRAK_BROWSER,
// "chromium" (the default) or "firefox".
export const browserName = process.env.ORBITRAK_BROWSER ?? 'chromium';

export function startBrowser() {
  if (browserName === 'firefox') return startFirefox();
  if (browserName === 'chromium') return startChromium();
  throw new Error(`ORBITRAK_BROWSER is ${browserName}, not chromium or firefox`);
}
