// A tap on a main-menu label on a first start, as a nurse's phone gives it:
// on ten fresh pages at 390 x 844 with touch, the terms prompt is answered
// by a touch on "Continue" and, 1.5 s later, a label is tapped: each page
// the next of the four that open a scene ("Scoreboard" is off until a game
// is played). Its scene must open every time, whether or not the page's loop
// was asleep when the finger came down (a sleeping loop's clock is that of
// its last frame).
//
//   node tests/web/label_tap_test.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, firstFrame, run } = require('./page_support.cjs');

const { url, spki, shots } = args('label_tap_test.cjs');
const PAGES = 10;
// On a 390 x 844 screen, in CSS pixels: the prompt's button, and the words
// beside the icons (an icon itself is a button, which was never lost).
const AT = { termsContinue: [112, 482] };
const LABELS = [['Play', [160, 192]], ['Practice', [180, 308]], ['Course Material', [220, 540]],
                ['Watch Video', [200, 656]]];

// A tap as a finger gives it: down, 100 ms, up (a tap of the DevTools
// protocol sends both at once, which a sleeping loop reads in one go).
async function fingerTap(page, [x, y]) {
  await page.touchscreen.touchStart(x, y);
  await sleep(100);
  await page.touchscreen.touchEnd();
}

// The pixels of the navigation bar's title, where every scene writes its
// name, sampled on a grid (runs in the page): the middle of the bar, 0.01 to
// 0.07 of the canvas's height down.
function sample() {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const out = [];
  for (let y = Math.round(c.height * 0.01); y < c.height * 0.07; y += 2)
    for (let x = Math.round(c.width * 0.2); x < c.width * 0.8; x += 2) {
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

async function onePage(browser, k, label, errors) {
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
    await fingerTap(page, label);
    await sleep(2500);
    const after = await page.evaluate(sample);
    const share = changed(menu, after);
    if (share <= 0.02) await page.screenshot({ path: path.join(shots, `label-tap-lost-${k}.png`) });
    return { reached: share > 0.02, asleep, share };
  } finally {
    await context.close();
  }
}

async function main() {
  const errors = [];
  await withBrowser(spki, async (browser) => {
    for (let k = 1; k <= PAGES; k++) {
      const [name, label] = LABELS[(k - 1) % LABELS.length];
      const r = await onePage(browser, k, label, errors);
      check(r.reached, `page ${k}: a tap on "${name}" opens its scene (title changed ` +
            `${(r.share * 100).toFixed(0)} %, loop ${r.asleep ? 'asleep' : 'awake'} at the tap)`);
    }
  });
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
}

run('label tap test', main, 'label taps counted on every page');
