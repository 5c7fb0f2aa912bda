// A tap on a main-menu label on a first start, as a nurse's phone gives it:
// on ten fresh pages at 390 x 844 with touch, the terms prompt is answered
// by a touch on "Continue" and, 1.5 s later, "Play"'s label is tapped. The
// round must open every time, whether or not the page's loop was asleep when
// the finger came down (a sleeping loop's clock is that of its last frame).
//
//   node tests/web/label_tap_test.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, firstFrame, run } = require('./page_support.cjs');

const { url, spki, shots } = args('label_tap_test.cjs');
const PAGES = 10;
// On a 390 x 844 screen, in CSS pixels: the prompt's button, and the word
// "Play" beside its icon (the icon itself is a button, which was never lost).
const AT = { termsContinue: [112, 482], playLabel: [160, 192] };

// A tap as a finger gives it: down, 100 ms, up (a tap of the DevTools
// protocol sends both at once, which a sleeping loop reads in one go).
async function fingerTap(page, [x, y]) {
  await page.touchscreen.touchStart(x, y);
  await sleep(100);
  await page.touchscreen.touchEnd();
}

// The canvas's pixels, sampled on a grid (runs in the page).
function sample() {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const out = [];
  for (let y = 0; y < c.height; y += 8)
    for (let x = 0; x < c.width; x += 8) {
      const i = (y * c.width + x) * 4;
      out.push(d[i], d[i + 1], d[i + 2]);
    }
  return out;
}

// The share of sampled pixels that differ between two samples.
function changed(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 3)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n / (a.length / 3);
}

async function onePage(browser, k, errors) {
  // A context of its own: a fresh profile's store, so the terms prompt shows.
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    await sleep(1500);
    await fingerTap(page, AT.termsContinue);
    await sleep(1500);
    const menu = await page.evaluate(sample);
    const asleep = await page.evaluate(() => !!(Module.oxyraSleep && Module.oxyraSleep.asleep));
    await fingerTap(page, AT.playLabel);
    await sleep(2500);
    const after = await page.evaluate(sample);
    const share = changed(menu, after);
    if (share <= 0.3) await page.screenshot({ path: path.join(shots, `label-tap-lost-${k}.png`) });
    return { reached: share > 0.3, asleep, share };
  } finally {
    await context.close();
  }
}

async function main() {
  const errors = [];
  await withBrowser(spki, async (browser) => {
    for (let k = 1; k <= PAGES; k++) {
      const r = await onePage(browser, k, errors);
      check(r.reached, `page ${k}: a tap on "Play" opens the round (screen changed ` +
            `${(r.share * 100).toFixed(0)} %, loop ${r.asleep ? 'asleep' : 'awake'} at the tap)`);
    }
  });
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
}

run('label tap test', main, 'label taps counted on every page');
