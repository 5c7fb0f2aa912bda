// The browser build in a real browser: Debian's Chromium driven by
// puppeteer-core against the page served by tools/serve-content.
//
//   node tests/web/browser_test.cjs URL SPKI SHOTS_DIR
//
// URL is the page (https://127.0.0.1:PORT/), SPKI the server key's hash that
// serve-content prints (the browser trusts that key and no other), SHOTS_DIR
// where the screenshots go. On a phone-sized screen with touch:
//   1. the main menu appears (the terms prompt of a first start over it);
//   2. a touch on the gear opens the language settings;
//   3. German is picked, saved into the browser's store, and after a reload
//      the app starts from the saved file, in German, without the prompt;
//   4. a course page is fetched from the server and shown;
//   5. a page whose images the server answers with 404 stores nothing and
//      shows the network alert;
//   6. a bad option in the page's address is shown on the page.
// Exit status 0 when all held; each failure says what was seen.
'use strict';
const fs = require('fs');
const path = require('path');
const { args, sleep, check, withBrowser, firstFrame, watch, checkClean, run } = require('./page_support.cjs');

const { url, spki, shots } = args('browser_test.cjs');
const DOCS = '/home/web_user/oxyra/documents';
// Where things are on a 390 x 844 screen, in CSS pixels (the layout of the
// tall phone class, letterboxed).
const AT = {
  termsContinue: [112, 482],
  gear: [365, 101],
  german: [66, 199],
  courseMaterial: [250, 540],
  sampleCollection: [127, 394],
  introduction: [90, 151],
  back: [48, 101],
};

async function tap(page, [x, y]) {
  await page.touchscreen.tap(x, y);
  await sleep(120);
}

// A saved file's text, read from the module's files (null if there is none).
function savedText(page, name) {
  return page.evaluate((file) => {
    try { return new TextDecoder().decode(Module.FS.readFile(file)); } catch (e) { return null; }
  }, DOCS + '/' + name);
}

// Waits until the copy of the saved files to IndexedDB has finished.
function storeSettled(page) {
  return page.waitForFunction(() => !Module.oxyraStore || !Module.oxyraStore.busy, { timeout: 10000 });
}

function pngFilesUnder(page, dir) {
  return page.evaluate((root) => {
    const out = [];
    const walk = (d) => {
      let names = [];
      try { names = Module.FS.readdir(d); } catch (e) { return; }
      for (const n of names) {
        if (n === '.' || n === '..') continue;
        const p = d + '/' + n;
        const st = Module.FS.stat(p);
        if (Module.FS.isDir(st.mode)) walk(p);
        else if (n.endsWith('.png')) out.push([p, st.size]);
      }
    };
    walk(root);
    return out;
  }, dir);
}

async function main() {
  let seen;
  let logged = false;
  await withBrowser(spki, async (browser) => {
    const page = await browser.newPage();
    seen = watch(page);
    page.on('console', (m) => {
      if (/^Running app as /.test(m.text())) logged = true;
    });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

    // 1. The main menu, the terms prompt over it.
    await page.goto(url + '?debug', { waitUntil: 'load' });
    await firstFrame(page);
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, 'main-menu.png') });
    check(true, 'the main menu was drawn');
    // The build's split saw this start: nothing of the rest of the code was needed before it came.
    const early = () => page.evaluate(() => Module.oxyraCodeNow || 0);
    check((await early()) === 0, 'the start ran only the first part of the module');

    // 2. The language settings from a touch on the gear.
    await tap(page, AT.termsContinue);
    await sleep(400);
    await storeSettled(page);
    check((await savedText(page, 'terms.json')) !== null, 'the terms prompt was answered and saved');
    // The first row's label ("Play"), which a change of language rewrites.
    const label = () => page.screenshot({ clip: { x: 130, y: 170, width: 180, height: 45 } });
    const englishLabel = await label();
    await tap(page, AT.gear);
    await sleep(900);
    await page.screenshot({ path: path.join(shots, 'language-settings.png') });

    // 3. German, shown at once, saved, and still there after a reload.
    await tap(page, AT.german);
    await sleep(1200);
    await storeSettled(page);
    const saved = await savedText(page, 'settings.json');
    check(saved !== null && saved.includes('german'), 'German was saved: ' + saved);
    await page.screenshot({ path: path.join(shots, 'main-menu-german-at-once.png') });
    check(!englishLabel.equals(await label()), 'the main menu is shown in German at once');
    const english = fs.readFileSync(path.join(shots, 'main-menu.png'));
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    await sleep(1500);
    const again = await savedText(page, 'settings.json');
    check(again !== null && again.includes('german'), 'the saved language survived the reload: ' + again);
    check((await early()) === 0, 'a start in German ran only the first part of the module');
    await page.screenshot({ path: path.join(shots, 'main-menu-german.png') });
    const german = fs.readFileSync(path.join(shots, 'main-menu-german.png'));
    check(!english.equals(german), 'the main menu after the reload differs from the English one');

    // 4. A course page from the content server.
    await tap(page, AT.courseMaterial);
    await sleep(900);
    await page.screenshot({ path: path.join(shots, 'course-menu.png') });
    await tap(page, AT.sampleCollection);
    await page.waitForFunction(() => !Module.oxyraFetches || Object.keys(Module.oxyraFetches).length === 0,
                               { timeout: 20000 });
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, 'course-page.png') });
    const pages = await pngFilesUnder(page, DOCS);
    const fetched = pages.filter(([p, size]) => /samplecollection/i.test(p) && size > 1000);
    check(fetched.length > 0, 'the page\'s images were fetched from the server: ' +
          fetched.map(([p, s]) => path.basename(p) + ' ' + s + ' B').join(', '));

    // 5. The server answers 404 for one page's images.
    await tap(page, AT.back);
    await sleep(900);
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (/\/introduction[^/]*\.png$/.test(r.url())) r.respond({ status: 404, body: 'not here' });
      else r.continue();
    });
    await tap(page, AT.introduction);
    await page.waitForFunction(() => !Module.oxyraFetches || Object.keys(Module.oxyraFetches).length === 0,
                               { timeout: 20000 });
    await sleep(1000);
    await page.screenshot({ path: path.join(shots, 'course-page-404.png') });
    const stored = (await pngFilesUnder(page, DOCS)).filter(([p]) => /introduction/i.test(p));
    check(stored.length === 0, 'nothing was stored of the page the server refused: ' +
          stored.map(([p]) => path.basename(p)).join(', '));
    // The alert dims the screen behind it: the menu's white shows grey.
    const behind = await page.evaluate(() => {
      const d = document.getElementById('canvas').getContext('2d').getImageData(5, 300, 1, 1).data;
      return [d[0], d[1], d[2]];
    });
    check(behind[0] < 200 && behind[1] < 200 && behind[2] < 200,
          'the network alert is up over the course menu (behind it: ' + behind.join(',') + ')');
    seen.errors = seen.errors.filter((e) => !/status of 404/.test(e));

    // 6. A page address with a bad option says so instead of loading for ever.
    const bad = await browser.newPage();
    await bad.goto(url + '?seed=abc', { waitUntil: 'load' });
    await bad.waitForFunction(() => /could not start/.test(document.getElementById('status').textContent),
                              { timeout: 20000 }).catch(() => {});
    const said = await bad.evaluate(() => document.getElementById('status').textContent);
    check(/could not start: --seed needs a whole number/.test(said), 'a bad option is shown on the page: ' + said);
    await bad.close();
  });
  checkClean(seen);
  check(logged, 'the app\'s debug log reached the console');
}

run('browser test', main, 'all checks held; screenshots in ' + shots);
