// A phone's whole screen: on the four common tall phones the bands above and
// below the layout take the navigation bar's blue and the app's white, never
// black; held sideways, the app is as high as the screen, the hint to turn
// the phone upright fills the rest, and a tap still plays.
//
//   node tests/web/fill_screen_test.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, firstFrame, run } = require('./page_support.cjs');

const { url, spki, shots } = args('fill_screen_test.cjs');
const PHONES = [[360, 800], [390, 844], [412, 915], [430, 932]];
const BLUE = [0, 116, 192];

// The screenshot's rows, each as the share of near-black pixels and the
// colour of its middle pixel (decoded by the browser itself, in the page).
function rowsOf(png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const rows = [];
    for (let y = 0; y < c.height; y++) {
      let dark = 0;
      for (let x = 0; x < c.width; x++) {
        const i = (y * c.width + x) * 4;
        if (d[i] < 30 && d[i + 1] < 30 && d[i + 2] < 30) dark++;
      }
      const m = (y * c.width + (c.width >> 1)) * 4;
      rows.push({ dark: dark / c.width, mid: [d[m], d[m + 1], d[m + 2]] });
    }
    return rows;
  }, png.toString('base64'));
}
let page = null;

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 12);

async function open(context, width, height) {
  page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  await sleep(2500);  // the menu's entry is over
  return page;
}

async function main() {
  await withBrowser(spki, async (browser) => {
    const context = await browser.createBrowserContext();
    for (const [w, h] of PHONES) {
      await open(context, w, h);
      const png = await page.screenshot({ path: path.join(shots, `fill-${w}x${h}.png`) });
      const rows = await rowsOf(png);
      const black = rows.filter((r) => r.dark > 0.9).length;
      check(black === 0, `${w} x ${h}: no black band (${black} black rows)`);
      check(near(rows[0].mid, BLUE) && near(rows[rows.length - 1].mid, [255, 255, 255]),
            `${w} x ${h}: blue above, white below (${rows[0].mid} / ${rows[rows.length - 1].mid})`);
      await page.close();
    }

    // Sideways: started so, and turned after an upright start.
    await open(context, 844, 390);
    const sideways = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const hint = document.getElementById('upright');
      return { h: c.height, w: c.width, left: c.left, hint: hint.textContent, shown: hint.offsetWidth };
    });
    await page.screenshot({ path: path.join(shots, 'fill-sideways.png') });
    check(Math.abs(sideways.h - 390) <= 1 && sideways.shown >= 844 - sideways.w - 1 &&
          sideways.hint === 'Turn your phone upright',
          `sideways: the app is as high as the screen (${sideways.w} x ${sideways.h}) and the hint ` +
          `fills the rest (${sideways.shown} px: "${sideways.hint}")`);
    // A tap on "Play" (the prompt answered first) opens the round.
    const s = sideways.h / 570;
    const at = (x, y) => [sideways.left + x * s, y * s];
    await page.touchscreen.tap(...at(92, 334));
    await sleep(1200);
    const before = await page.screenshot();
    await page.touchscreen.tap(...at(131, 96));
    await sleep(2000);
    const after = await page.screenshot({ path: path.join(shots, 'fill-sideways-round.png') });
    check(!before.equals(after), 'sideways: a tap on "Play" still opens the round');
    await page.close();

    await open(context, 390, 844);
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await sleep(500);
    const turned = await page.evaluate(() => ({
      h: document.getElementById('canvas').getBoundingClientRect().height,
      shown: document.getElementById('upright').offsetWidth > 0,
    }));
    await page.screenshot({ path: path.join(shots, 'fill-turned.png') });
    check(Math.abs(turned.h - 390) <= 1 && turned.shown,
          `turned sideways: as high as the screen (${turned.h} px), the hint shown`);
    await page.close();
    await context.close();
  });
}

run('fill screen test', main, 'the screen is filled on every phone');
