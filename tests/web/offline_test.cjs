// The page with no network: after one visit online (the terms answered, a
// course page read), the server is stopped; the page starts again from its
// service worker and plays round 1 and its mini-game to the results, and the
// course page opens from the store. Then a new build is deployed: the old one
// serves until the new one is cached whole, and the next start is the new
// build, its main menu saying "Updated". Online, Chromium finds the page
// installable.
//
//   node tests/web/offline_test.cjs WEB_DIR COURSE_TREE SHOTS_DIR
//
// It serves a copy of WEB_DIR with tools/serve-content, which it stops and
// starts again at the same port (a page's store belongs to its origin).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { sleep, check, withBrowser, firstFrame, run } = require('./page_support.cjs');

const [webDir, tree, shots] = process.argv.slice(2);
if (!webDir || !tree || !shots) {
  console.error('usage: offline_test.cjs WEB_DIR COURSE_TREE SHOTS_DIR');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });
const serve = path.join(__dirname, '../../tools/serve-content');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-offline-'));
const web = path.join(work, 'web');
const state = path.join(work, 'state');

function start(port) {
  const out = execFileSync(serve, ['--tree', tree, '--web', web, '--state', state, '--port', String(port),
                                   '--background'], { encoding: 'utf8' });
  return { url: out.match(/https:\/\/127\.0\.0\.1:\d+\/$/m)[0],
           spki: out.match(/--ignore-certificate-errors-spki-list=(\S+)/)[1] };
}
const stop = () => execFileSync(serve, ['--stop', '--state', state]);

// On a 390 x 844 screen: the tall layout (320 x 570) 1.21875 times, 74.5 px down.
const S = 390 / 320;
const at = (x, y) => [x * S, 74.5 + y * S];
const AT = {
  termsContinue: at(92, 334), playLabel: at(131, 96), card: at(82, 250), questionOkay: at(160, 472),
  gameButton: at(160, 500), plunger: at(160, 240), syringe: at(160, 315),
  courseMaterial: [250, 540], sampleCollection: [127, 394], back: [48, 101],
};

let page = null;
const log = [];
async function tap([x, y], wait) {
  await page.touchscreen.tap(x, y);
  await sleep(wait);
}
const shot = (name) => page.screenshot({ path: path.join(shots, 'offline-' + name + '.png') });

// The names this build's cache holds (runs in the page).
function cached() {
  return caches.open('oxyra-' + Module.oxyraBuild).then((c) => c.keys())
    .then((keys) => keys.map((r) => new URL(r.url).pathname.slice(1)));
}

// The share of canvas pixels, sampled, that differ from a sample taken before.
function sample() {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const out = [];
  for (let i = 0; i < d.length; i += 4 * 97) out.push(d[i], d[i + 1], d[i + 2]);
  return out;
}
const changed = (a, b) => a.filter((v, i) => v !== b[i]).length / a.length;

async function playRoundAndMiniGame() {
  await tap(AT.playLabel, 3200);  // the round's announcement, then its first question
  for (let q = 1; q <= 5; q++) {
    await tap(AT.card, 1300);
    if (q === 1) await shot('feedback');
    await tap(AT.questionOkay, 1300);
  }
  await sleep(2500);  // the mini-game's announcement
  await shot('minigame');
  // 1. the plunger: Start, then a pull of 40.
  await tap(AT.gameButton, 1200);
  const [px, py] = AT.plunger;
  await page.touchscreen.touchStart(px, py);
  for (let k = 1; k <= 8; k++) { await page.touchscreen.touchMove(px, py - 5 * k * S); await sleep(30); }
  await page.touchscreen.touchEnd();
  await sleep(2500);
  await shot('plunger');
  await tap(AT.gameButton, 2000);  // Okay; the next intro
  // 2. the puncture: Start, a tap on the syringe, five samples.
  await tap(AT.gameButton, 1200);
  await tap(AT.syringe, 7000);
  await shot('puncture');
  await tap(AT.gameButton, 2000);
  // 3. the bubbles: Start, taps for five seconds.
  await tap(AT.gameButton, 1200);
  for (let k = 0; k < 12; k++) await tap(at(160, 300), 250);
  await sleep(4000);
  await shot('bubbles');
  const before = await page.evaluate(sample);
  await tap(AT.gameButton, 2000);  // Okay: the results
  await shot('results');
  return changed(before, await page.evaluate(sample));
}

async function openPage(url) {
  await page.goto(url + '?debug&seed=7', { waitUntil: 'load' });
  await firstFrame(page).catch((e) => { console.log(log.join('\n')); throw e; });
  await sleep(2500);
}

async function main() {
  fs.cpSync(webDir, web, { recursive: true });
  const first = start(0);
  const port = new URL(first.url).port;
  await withBrowser(first.spki, async (browser) => {
    page = await browser.newPage();
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('ERROR ' + e));
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

    // Online: the terms answered, a course page read, the build cached.
    await openPage(first.url);
    const build = await page.evaluate(() => Module.oxyraBuild);
    await tap(AT.termsContinue, 800);
    await tap(AT.courseMaterial, 900);
    await tap(AT.sampleCollection, 0);
    await page.waitForFunction(() => !Module.oxyraFetches || Object.keys(Module.oxyraFetches).length === 0,
                               { timeout: 20000 });
    await sleep(1500);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    const packs = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((e) => new URL(e.name).pathname.slice(1)).filter((n) => n.endsWith('.pack')));
    const wanted = ['index.html', 'oxyra.js', 'oxyra.wasm', 'manifest.webmanifest', 'icon-192.png', ...packs];
    await page.waitForFunction((names) => caches.open('oxyra-' + Module.oxyraBuild).then((c) => c.keys())
      .then((keys) => { const held = keys.map((r) => new URL(r.url).pathname.slice(1));
                        return names.every((n) => held.includes(n)); }),
                               { timeout: 30000, polling: 500 }, wanted).catch(() => {});
    const held = await page.evaluate(cached);
    check(wanted.every((n) => held.includes(n)) && packs.length >= 3,
          'online, the build is cached: ' + wanted.filter((n) => !held.includes(n)).length + ' of ' +
          wanted.length + ' missing (packs ' + packs.join(', ') + ')');
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          'the page is installable' + installabilityErrors.map((e) => ': ' + e.errorId).join(''));
    check(await page.evaluate(() => typeof Module.oxyraPersisted === 'boolean'),
          'the page asked for a store the browser keeps');

    // Offline: the page starts, plays and opens the course page it read.
    stop();
    log.length = 0;
    await openPage(first.url);
    await shot('menu');
    check(await page.evaluate(() => Module.oxyraBuild) === build, 'with the server gone, the page starts');
    const share = await playRoundAndMiniGame();
    for (const step of ['plunger pulled', 'puncture at', 'bubbles left'])
      check(log.some((l) => l.startsWith('Take a sample: ') && l.includes(step)), `offline, the mini-game's ${step} step ran`);
    check(share > 0.3, `offline, round 1 and its mini-game reach the results (screen changed ${(share * 100).toFixed(0)} %)`);
    await openPage(first.url);
    await tap(AT.courseMaterial, 900);
    await tap(AT.sampleCollection, 2500);
    await shot('course-page');
    const behind = await page.evaluate(() => [...document.getElementById('canvas').getContext('2d')
      .getImageData(5, 300, 1, 1).data].slice(0, 3));
    check(behind.every((v) => v > 200), 'offline, the course page read before opens, no network alert (' +
          behind.join(',') + ')');

    // A new build on the server: the old one serves until the new one is
    // cached, the next start is the new one and says so.
    const next = build.split('').reverse().join('');
    // The compressed copies beside them are written anew too, as the build
    // writes them: the server sends those first.
    for (const name of ['index.html', 'sw.js']) {
      const file = path.join(web, name);
      const text = Buffer.from(fs.readFileSync(file, 'utf8').split(build).join(next));
      fs.writeFileSync(file, text);
      if (fs.existsSync(file + '.br')) fs.writeFileSync(file + '.br', zlib.brotliCompressSync(text));
      if (fs.existsSync(file + '.gz')) fs.writeFileSync(file + '.gz', zlib.gzipSync(text));
    }
    start(port);
    await openPage(first.url);
    check(await page.evaluate(() => Module.oxyraBuild) === build, 'a start while the new build loads is the old build');
    const footer = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(c.width * 0.35, c.height - 0.045 * c.height, c.width * 0.3,
                                                0.03 * c.height).data;
      let dark = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] < 150) dark++;
      return dark;
    });
    const oldFooter = await footer();
    await page.waitForFunction((b) => caches.keys().then((k) => k.includes('oxyra-' + b) && k.length === 1),
                               { timeout: 30000, polling: 500 }, next).catch(() => {});
    check((await page.evaluate(() => caches.keys())).join() === 'oxyra-' + next,
          'the new build is cached whole and the old cache is gone');
    await openPage(first.url);
    await shot('updated');
    check(await page.evaluate(() => Module.oxyraBuild) === next, 'the next start is the new build');
    check(oldFooter === 0 && (await footer()) > 0, 'the main menu\'s footer says "Updated"');
  });
  const errors = log.filter((l) => l.startsWith('ERROR '));
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
}

function cleanUp() {
  try { stop(); } catch (e) {}
  fs.rmSync(work, { recursive: true, force: true });
}
run('offline test', () => main().finally(cleanUp), 'the page works offline; screenshots in ' + shots);
