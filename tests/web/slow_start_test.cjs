// A first start on a slow link (the DevTools protocol's network emulation at
// 1.6 Mbit/s down, 0.75 up, 150 ms round trip), at 390 x 844 with touch:
//   1. the first screen is drawn before the rest of the app has come, every
//      picture of it there;
//   2. a touch on "Continue" and one on "Play" while the rest is coming are
//      held, and the page shows that it is still loading;
//   3. once the rest is in, the held touches reach the app in order: the
//      round opens, with every picture, and the whole Latin font has taken
//      the place of the cut one;
//   4. where the rest of the module's code has not come when a touch needs it
//      (?code-late: the page does not fetch it ahead), the touch still opens
//      the round: the code is fetched there and then.
//
//   node tests/web/slow_start_test.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, firstFrame, watch, checkClean, run } = require('./page_support.cjs');

const { url, spki, shots } = args('slow_start_test.cjs');
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const AT = { termsContinue: [112, 482], playLabel: [160, 192] };

async function fingerTap(page, [x, y]) {
  await page.touchscreen.touchStart(x, y);
  await sleep(100);
  await page.touchscreen.touchEnd();
}

// The share of the canvas's pixels (sampled on a grid) that differ from `before`.
function changedSince(page, before) {
  return page.evaluate((b) => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const now = [];
    for (let y = 0; y < c.height; y += 8)
      for (let x = 0; x < c.width; x += 8) now.push((y * c.width + x) * 4);
    if (!b) return now.map((i) => d[i] * 65536 + d[i + 1] * 256 + d[i + 2]);
    let n = 0;
    now.forEach((i, k) => { if (d[i] * 65536 + d[i + 1] * 256 + d[i + 2] !== b[k]) n++; });
    return n / now.length;
  }, before);
}

const ready = (page) => page.evaluate(() => performance.getEntriesByName('oxyra-ready').length > 0);

async function main() {
  let seen;
  await withBrowser(spki, async (browser) => {
    const page = await browser.newPage();
    seen = watch(page);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', SLOW);

    // 1. The first screen, before the rest.
    await page.goto(url + '?debug', { waitUntil: 'domcontentloaded' });
    await firstFrame(page);
    check(!(await ready(page)), 'the first screen was drawn before the rest of the app had come');
    // The menu's rows slide in under the prompt: wait until the screen is still.
    let prompt = await changedSince(page, null);
    for (let i = 0; i < 40; i++) {
      await sleep(150);
      const now = await changedSince(page, null);
      const same = now.every((v, k) => v === prompt[k]);
      prompt = now;
      if (same) break;
    }
    await page.screenshot({ path: path.join(shots, 'slow-start-first-screen.png') });

    // 2. Touches while the rest is coming.
    await fingerTap(page, AT.termsContinue);
    await sleep(300);
    await fingerTap(page, AT.playLabel);
    await sleep(300);
    const bar = await page.evaluate(() => getComputedStyle(document.getElementById('waiting')).display);
    const early = await ready(page);
    check(early || bar === 'block', 'a touch before the rest came shows the loading bar (' + bar + ')');
    check(early || (await changedSince(page, prompt)) < 0.05, 'the held touches changed nothing yet');
    await page.screenshot({ path: path.join(shots, 'slow-start-held.png') });

    // 3. The rest, then the held touches.
    await page.waitForFunction(() => performance.getEntriesByName('oxyra-ready').length > 0, { timeout: 60000 });
    await sleep(2500);
    const share = await changedSince(page, prompt);
    await page.screenshot({ path: path.join(shots, 'slow-start-round.png') });
    check(share > 0.3, `the held touches opened the round (screen changed ${(share * 100).toFixed(0)} %)`);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('waiting')).display) === 'none',
          'the loading bar is gone');
    const font = await page.evaluate(() => Module.FS.stat('/oxyra/resources/fonts/DejaVuSans.ttf').size);
    check(font > 500000, `the whole Latin font replaced the cut one (${font} bytes)`);

    // 4. A split module whose rest has not come: a fresh store, no network emulation.
    if (!(await page.evaluate(() => Module.oxyraDeferred))) return console.log('skip the module is whole: nothing comes late');
    const context = await browser.createBrowserContext();
    const late = await context.newPage();
    const lateSeen = watch(late);
    await late.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await late.goto(url + '?code-late', { waitUntil: 'domcontentloaded' });
    await late.waitForFunction(() => performance.getEntriesByName('oxyra-ready').length > 0, { timeout: 30000 });
    await sleep(1500);
    const menu = await changedSince(late, null);
    await fingerTap(late, AT.termsContinue);
    await sleep(600);
    await fingerTap(late, AT.playLabel);
    await sleep(2500);
    await late.screenshot({ path: path.join(shots, 'slow-start-code-late.png') });
    const lateShare = await changedSince(late, menu);
    const fetched = await late.evaluate(() => Module.oxyraCodeNow || 0);
    // Once: the code joined stays joined, callbacks the page's script kept included.
    check(fetched === 1 && lateShare > 0.3, `the code fetched when a touch needed it opened the round ` +
          `(fetched ${fetched} time(s), screen changed ${(lateShare * 100).toFixed(0)} %)`);
    checkClean(lateSeen);
    await context.close();
  });
  checkClean(seen);
}

run('slow start test', main, 'the first screen came first and held touches waited for the rest');
