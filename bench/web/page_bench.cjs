// Figures of the browser build in Debian's Chromium (not a test: it prints).
//
//   node bench/web/page_bench.cjs URL SPKI RUNS [NATIVE_COMMAND...]
//
// - first frame: from opening the page (a fresh profile each time, so nothing
//   is cached) to the app's first drawn frame, as the page's own clock says;
//   paired run by run with NATIVE_COMMAND (the window's start-up to its first
//   frame, a whole process), medians and the median of the ratios printed;
//   and on later visits of one profile (the browser's caches warm);
// - transferred: bytes over the network up to the first frame (compressed
//   as served), by file;
// - idle: CPU of all of Chromium's processes over 5 s of a still main menu,
//   in percent of one core, and the page's own main-thread time.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [url, spki, runsText, ...native] = process.argv.slice(2);
const runs = Number(runsText || 10);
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

async function openOnce(withTransfer) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-bench-'));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const bytes = {}, ended = {};
    let first = 0;
    if (withTransfer) {
      const cdp = await page.target().createCDPSession();
      await cdp.send('Network.enable');
      const urls = {};
      cdp.on('Network.requestWillBeSent', (e) => { if (!first) first = e.timestamp; });
      cdp.on('Network.responseReceived', (e) => { urls[e.requestId] = e.response.url; });
      cdp.on('Network.loadingFinished', (e) => {
        const name = path.basename(new URL(urls[e.requestId] || 'x:/?').pathname) || 'index.html';
        bytes[name] = (bytes[name] || 0) + e.encodedDataLength;
        ended[name] = (e.timestamp - first) * 1000;  // ms after the page was asked for
      });
    }
    await page.goto(url, { waitUntil: 'domcontentloaded' });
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

function nativeMs() {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(native[0], native.slice(1), { stdio: 'ignore' });
  if (r.status !== 0) throw new Error('native command failed: ' + native.join(' '));
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

function cpuTicks() {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!/chrom/.test(cmd)) continue;
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      total += Number(f[11]) + Number(f[12]);
    } catch (e) { /* gone */ }
  }
  return total;
}

async function main() {
  const pageMs = [], nativeRuns = [], ratios = [];
  // One warm-up of each, so the first pair is not the one that loads the disk cache.
  await close(await openOnce(false));
  if (native.length) nativeMs();
  for (let i = 0; i < runs; i++) {
    const r = await openOnce(false);
    pageMs.push(r.at);
    await close(r);
    if (native.length) {
      const n = nativeMs();
      nativeRuns.push(n);
      ratios.push(r.at / n);
    }
  }
  console.log(`first frame in the page: median ${median(pageMs).toFixed(0)} ms of ${runs} ` +
              `(min ${Math.min(...pageMs).toFixed(0)}, max ${Math.max(...pageMs).toFixed(0)})`);
  if (native.length)
    console.log(`native window: median ${median(nativeRuns).toFixed(0)} ms; ratio page / native: ` +
                `median ${median(ratios).toFixed(2)} (goal <= 2)`);

  // A second visit: the same profile, so the browser has the files and the
  // compiled module in its caches.
  {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-bench-'));
    const browser = await launch(profile);
    const warm = [];
    for (let i = 0; i <= runs; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 60000 });
      if (i > 0) warm.push(await page.evaluate(() => Module.oxyraFirstFrameAt));
      await sleep(1500);  // the compiled module reaches the code cache
      await page.close();
    }
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    console.log(`first frame on a later visit (cached): median ${median(warm).toFixed(0)} ms of ${runs}`);
  }

  const r = await openOnce(true);
  await sleep(3000);
  const mb = (names) => names.reduce((a, n) => a + r.bytes[n], 0) / 1e6;
  const list = (names) => names.sort((a, b) => r.bytes[b] - r.bytes[a])
    .map((n) => `${n} ${(r.bytes[n] / 1e6).toFixed(2)}`).join(', ');
  const before = Object.keys(r.bytes).filter((n) => r.ended[n] <= r.at);
  const after = Object.keys(r.bytes).filter((n) => r.ended[n] > r.at);
  console.log(`first frame at ${r.at.toFixed(0)} ms; ` + Object.entries(r.marks)
    .map(([n, t]) => `${n} ${t.toFixed(0)} ms`).join(', '));
  console.log(`transferred before the main menu's first frame: ${mb(before).toFixed(2)} MB (goal < 8 MB): ` +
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
  const m0 = await metric(), c0 = cpuTicks(), t0 = Date.now();
  await sleep(5000);
  const m1 = await metric(), c1 = cpuTicks(), secs = (Date.now() - t0) / 1000;
  console.log(`still main menu over ${secs.toFixed(1)} s: Chromium (all processes) ` +
              `${(100 * (c1 - c0) / hz / secs).toFixed(1)} % of a core, the page's main thread ` +
              `${(100 * (m1 - m0) / secs).toFixed(1)} % (goal < 2 %)`);
  await close(r);
}

main().catch((e) => { console.error(e); process.exit(1); });
