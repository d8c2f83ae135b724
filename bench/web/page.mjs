// Figures for the web page in headless Chromium: the time from asking for
// the page to the title being presented, the share of the page's main thread
// used while the title and the result wait for a key (and, for comparison,
// once the show has ended), and the frames' pacing. Figures only.
// Usage: node bench/web/page.mjs WEB_DIR  (bench/web/run.sh builds and runs it)
const {address, serve, startChromium} = await import(
  new URL('../../tests/web/browser.mjs', import.meta.url));
const {presentedTimes, waitForFrame, watchFrames} = await import(
  new URL('../../tests/web/watch.mjs', import.meta.url));
const {resultFrame, titleFrame} = await import(
  new URL('../../tests/web/facts.mjs', import.meta.url));

const loads = 5;
const idleSeconds = 3;
const webDir = process.argv[2];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await serve(webDir);
const chromium = await startChromium();
const page = await chromium.browser.newPage();
await page.setViewport({width: 1000, height: 800});
await page.evaluateOnNewDocument(watchFrames, []);
const framesPresented = (count) => waitForFrame(page, count, 60000);

// The main thread's busy time over a few seconds of waiting, from the
// browser's own count of its tasks.
async function mainThreadShare() {
  await sleep(500);
  const before = (await page.metrics()).TaskDuration;
  const started = Date.now();
  await sleep(idleSeconds * 1000);
  return ((await page.metrics()).TaskDuration - before) / ((Date.now() - started) / 1000);
}

const titles = [];
for (let i = 0; i < loads; i++) {
  await page.goto(address(server));
  await framesPresented(titleFrame);
  titles.push((await presentedTimes(page))[titleFrame - 1]);
}
const onTitle = await mainThreadShare();
await page.keyboard.press('Enter', {delay: 100});
await framesPresented(resultFrame);
const times = await presentedTimes(page);
const onResult = await mainThreadShare();
await page.keyboard.press('Enter', {delay: 100});
await page.waitForSelector('#end:not([hidden])');
const ended = await mainThreadShare();
await chromium.close();
server.close();

const intervals = times.slice(2).map((time, i) => time - times[i + 1]).sort((a, b) => a - b);
const at = (share) => intervals[Math.floor(share * (intervals.length - 1))].toFixed(1);
const percent = (share) => `${(share * 100).toFixed(1)} %`;
console.log(`time to the title (ms, ${loads} loads, the first one cold): ` +
            titles.map((time) => time.toFixed(0)).join(' '));
console.log(`main thread busy: title ${percent(onTitle)}, result ${percent(onResult)}, ` +
            `after the end ${percent(ended)}`);
console.log(`frame intervals (ms): 10 % ${at(0.1)}, median ${at(0.5)}, 90 % ${at(0.9)}; ` +
            `locating and found: ${((times[resultFrame - 1] - times[titleFrame]) / 1000).toFixed(2)} s ` +
            `for ${intervals.length} intervals`);
