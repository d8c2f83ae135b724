// Lighthouse's four category scores for the web page (performance,
// accessibility, best practices, SEO), as a phone (Lighthouse's default:
// a mid-range phone on a slow 4G link, simulated) and as a desktop, from
// Debian's headless Chromium, each in a fresh profile; the audits that did
// not pass in full; and, over a few runs (it varies from run to run), the
// total blocking time and the page's long tasks. Figures only.
// Usage: node bench/web/lighthouse.mjs WEB_DIR  (bench/web/run.sh builds and runs it)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';

const {address, serve} = await import(new URL('../../tests/web/browser.mjs', import.meta.url));

const webDir = process.argv[2];
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const runs = 3;
const server = await serve(webDir);

// One Lighthouse run in a fresh profile: its report.
async function run(config) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbitrak-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    userDataDir: profile,
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const result = await lighthouse(address(server), {port: chrome.port, onlyCategories: categories,
                                                      logLevel: 'error'}, config);
    return result.lhr;
  } finally {
    chrome.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// The scores and the audits not passed in full, of the first run; the
// blocking time and the long tasks of every run.
async function audit(formFactor, config) {
  const reports = [];
  for (let i = 0; i < runs; i++) reports.push(await run(config));
  const [lhr] = reports;
  const scores = categories.map((name) => `${lhr.categories[name].title} ${Math.round(lhr.categories[name].score * 100)}`);
  console.log(`lighthouse ${lhr.lighthouseVersion}, ${formFactor}: ${scores.join(', ')}`);
  for (const name of categories) {
    for (const ref of lhr.categories[name].auditRefs) {
      const item = lhr.audits[ref.id];
      if (ref.weight > 0 && item.score !== null && item.score < 1) {
        console.log(`  ${name}: ${ref.id} ${Math.round(item.score * 100)}${item.displayValue ? ` (${item.displayValue})` : ''}`);
      }
    }
  }
  const deprecations = lhr.audits.deprecations?.details?.items ?? [];
  for (const item of deprecations) console.log(`  deprecation: ${item.value}`);
  const blocking = reports.map((report) => Math.round(report.audits['total-blocking-time'].numericValue));
  console.log(`  total blocking time (ms, ${runs} runs): ${blocking.join(' ')}`);
  for (const [i, report] of reports.entries()) {
    const tasks = report.audits['long-tasks']?.details?.items ?? [];
    const listed = tasks.map((task) => `${Math.round(task.duration)} ms at ${Math.round(task.startTime)} ms ` +
                                       `(${task.url.split('/').pop() || task.url})`);
    console.log(`  long tasks, run ${i + 1}: ${listed.join(', ') || 'none'}`);
  }
}

try {
  await audit('mobile', undefined);
  await audit('desktop', desktopConfig);
} finally {
  server.close();
}
