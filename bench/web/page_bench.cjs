// Figures of the browser build in Debian's Chromium (not a test: it prints).
//
//   node bench/web/page_bench.cjs URL SPKI RUNS
//
// URL is the app's page; its yardstick is URL + "yardstick/", a page of the
// same toolchain that shows one cleared frame (bench/web/minimal_page.cpp).
// - first frame on a fast network: from opening the page (a fresh profile each
//   time, so nothing is cached) to the app's first drawn frame, as the page's
//   own clock says; paired run by run with the yardstick, medians and the
//   median of the ratios printed (goal <= 1.5);
// - first frame on a slow network: the same through the DevTools protocol's
//   network emulation at 1.6 Mbit/s down, 0.75 Mbit/s up and 150 ms round trip
//   (goal <= 3 s), the yardstick beside it;
// - first frame on later visits of one profile (the page from its service
//   worker, the yardstick from the HTTP cache), and their ratio (goal <= 1.5,
//   and the page within 500 ms);
// - transferred: bytes over the network up to the first frame (compressed
//   as served), by file, and those fetched while the main menu is up;
// - idle: CPU of the processes of the browser this benchmark started over 5 s
//   of a still main menu, in percent of one core, and the page's own
//   main-thread time.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [url, spki, runsText] = process.argv.slice(2);
const runs = Number(runsText || 10);
const yardstick = new URL('yardstick/', url).href;
// Network.emulateNetworkConditions takes bytes per second and milliseconds.
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.OXYRA_CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--ignore-certificate-errors-spki-list=' + spki, '--disable-gpu', '--disable-dev-shm-usage'],
  });
}

async function openOnce(address, { withTransfer = false, network = null } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-bench-'));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const bytes = {}, ended = {};
    let first = 0;
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    if (withTransfer) {
      const urls = {};
      cdp.on('Network.requestWillBeSent', (e) => { if (!first) first = e.timestamp; });
      cdp.on('Network.responseReceived', (e) => { urls[e.requestId] = e.response.url; });
      cdp.on('Network.loadingFinished', (e) => {
        const name = path.basename(new URL(urls[e.requestId] || 'x:/?').pathname) || 'index.html';
        bytes[name] = (bytes[name] || 0) + e.encodedDataLength;
        ended[name] = (e.timestamp - first) * 1000;  // ms after the page was asked for
      });
    }
    await page.goto(address, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 60000 });
    const at = await page.evaluate(() => Module.oxyraFirstFrameAt);
    const marks = await page.evaluate(() => Object.fromEntries(
      performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
    return { at, bytes, ended, marks, page, browser, profile };
  } catch (e) {
    await browser.close();
    throw e;
  }
}

async function close(r) {
  await r.browser.close();
  fs.rmSync(r.profile, { recursive: true, force: true });
}

// The browser's own process and every process below it (its zygotes,
// renderers, GPU and utility processes), not other browsers on the machine.
function processTree(root) {
  const parent = {};
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      parent[pid] = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
    } catch (e) { /* gone */ }
  }
  const tree = new Set([String(root)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of Object.entries(parent))
      if (!tree.has(pid) && tree.has(ppid)) tree.add(pid), grew = true;
  }
  return tree;
}

function cpuTicks(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      total += Number(f[11]) + Number(f[12]);
    } catch (e) { /* gone */ }
  }
  return total;
}

// Opens the page and the yardstick in turn, `count` times; first frames in ms.
async function paired(count, network) {
  const app = [], stick = [], ratios = [];
  for (let i = 0; i < count; i++) {
    const a = await openOnce(url, { network });
    await close(a);
    const y = await openOnce(yardstick, { network });
    await close(y);
    app.push(a.at);
    stick.push(y.at);
    ratios.push(a.at / y.at);
  }
  return { app, stick, ratios };
}

// First frames of `runs` visits of one profile, after a first visit not counted.
async function laterVisits(address) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-bench-'));
  const browser = await launch(profile);
  const warm = [];
  try {
    for (let i = 0; i <= runs; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.goto(address, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 60000 });
      if (i > 0) warm.push(await page.evaluate(() => Module.oxyraFirstFrameAt));
      await sleep(1500);  // the compiled module reaches the code cache, the worker installs
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return warm;
}

const range = (v) => `median ${median(v).toFixed(0)} ms (min ${Math.min(...v).toFixed(0)}, ` +
                     `max ${Math.max(...v).toFixed(0)})`;

async function main() {
  // One warm-up of each, so the first pair is not the one that loads the disk cache.
  await close(await openOnce(url));
  await close(await openOnce(yardstick));
  const fast = await paired(runs, null);
  console.log(`first visit, fast network: page ${range(fast.app)}, yardstick ${range(fast.stick)} ` +
              `of ${runs}; ratio page / yardstick: median ${median(fast.ratios).toFixed(2)} (goal <= 1.5)`);
  const slowRuns = Math.min(runs, 5);
  const slow = await paired(slowRuns, SLOW);
  console.log(`first visit, 1.6 Mbit/s down, 0.75 up, 150 ms round trip: page ${range(slow.app)} ` +
              `(goal <= 3000 ms), yardstick ${range(slow.stick)} of ${slowRuns}`);

  // Later visits: the same profile, so the page comes from its service worker
  // and the browser has the compiled module in its code cache; the yardstick
  // from the browser's HTTP cache.
  const warm = await laterVisits(url), warmStick = await laterVisits(yardstick);
  console.log(`first frame on a later visit (cached): page median ${median(warm).toFixed(0)} ms ` +
              `(goal <= 500 ms), yardstick ${median(warmStick).toFixed(0)} ms of ${runs}; ratio of the ` +
              `medians ${(median(warm) / median(warmStick)).toFixed(2)} (goal <= 1.5)`);

  const r = await openOnce(url, { withTransfer: true });
  await sleep(3000);
  const mb = (names) => names.reduce((a, n) => a + r.bytes[n], 0) / 1e6;
  const list = (names) => names.sort((a, b) => r.bytes[b] - r.bytes[a])
    .map((n) => `${n} ${(r.bytes[n] / 1e6).toFixed(2)}`).join(', ');
  const before = Object.keys(r.bytes).filter((n) => r.ended[n] <= r.at);
  const after = Object.keys(r.bytes).filter((n) => r.ended[n] > r.at);
  console.log(`first frame at ${r.at.toFixed(0)} ms; ` + Object.entries(r.marks)
    .map(([n, t]) => `${n} ${t.toFixed(0)} ms`).join(', '));
  console.log(`transferred before the main menu's first frame: ${mb(before).toFixed(2)} MB: ` +
              list(before));
  console.log(`transferred while the main menu is up: ${mb(after).toFixed(2)} MB: ` + list(after));
  // A still main menu: the terms prompt answered, the entry animation over.
  await r.page.touchscreen.tap(112, 482);
  await sleep(3000);
  const cdp = await r.page.target().createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const hz = 100;  // USER_HZ on Linux
  const pids = processTree(r.browser.process().pid);
  const m0 = await metric(), c0 = cpuTicks(pids), t0 = Date.now();
  await sleep(5000);
  const m1 = await metric(), c1 = cpuTicks(pids), secs = (Date.now() - t0) / 1000;
  console.log(`still main menu over ${secs.toFixed(1)} s: this Chromium (${pids.size} processes) ` +
              `${(100 * (c1 - c0) / hz / secs).toFixed(1)} % of a core, the page's main thread ` +
              `${(100 * (m1 - m0) / secs).toFixed(1)} % (goal < 2 %)`);
  await close(r);
}

main().catch((e) => { console.error(e); process.exit(1); });
