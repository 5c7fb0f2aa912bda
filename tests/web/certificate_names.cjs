// Names in six scripts on the certificate, in the browser on the tall phone
// class (320 x 568 CSS pixels at two device pixels each): a whole game is
// played to the certificate, each name typed into the page's text field, and
// a screenshot taken once the fonts it needs have arrived
// (certificate-name-1.png ... -6.png). Fails on a script error, a font
// that did not come, or a name the field did not take.
//
//   node tests/web/certificate_names.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, DOCS, saveFiles, firstFrame, run } = require('./page_support.cjs');

const { url, spki, shots } = args('certificate_names.cjs');

const FONTS = '/oxyra/resources/fonts';
// Each name, and the fonts it needs beyond the Latin ones: each comes in a
// pack (font-NotoSans<Script>.pack) fetched when a text first needs it, or
// from the page's cache, and is unpacked into FONTS. The Latin face (DejaVu
// Sans) has Arabic and Hebrew letters of its own.
const NAMES = [
  { name: 'محمد الأحمد', fonts: [] },
  { name: 'דנה לוי', fonts: [] },
  { name: 'अनन्या शर्मा', fonts: ['NotoSansDevanagari-Regular.ttf'] },
  { name: 'สมชาย ใจดี', fonts: ['NotoSansThai-Regular.ttf'] },
  { name: 'Nguye\u0302\u0303n Va\u0306n An', fonts: [] },  // marks typed after their letters
  { name: 'Omar محمد Haddad', fonts: [] },
];

// Where things are on the 320 x 568 layout, in CSS pixels.
const AT = {
  play: [131, 96],
  answers: [[82, 400], [237, 400], [82, 284], [237, 284]],
  panelButton: [160, 490],  // a question's Okay; a mini-game's Start and Okay
  plunger: [160, 203],      // dragged up 37: the plunger preset
  roll: [175, 319],         // the sample roll: touched, the mixing's five seconds start
  syringe: [160, 314],      // the puncture
  rightButton: [237, 467],  // Next Round, Overall Scores, My Certificate
  nameField: [160, 206],
};

async function drag(page, [x, y], dy) {
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= 5; i++) {
    await page.touchscreen.touchMove(x, y + (dy * i) / 5);
    await sleep(30);
  }
  await page.touchscreen.touchEnd();
}

function fileExists(page, file) {
  return page.evaluate((f) => {
    try { Module.FS.stat(f); return true; } catch (e) { return false; }
  }, file);
}

async function fontsThere(page, fonts) {
  for (const f of fonts) if (!(await fileExists(page, FONTS + '/' + f))) return false;
  return true;
}

/// Plays to the overall results: any answer, each mini-game's steps done or
/// left to run out. The same round of taps suits every screen of the game, so
/// no screen needs to be recognised; the third round's totals are saved
/// (scores.json) before its results are shown, which ends the round of taps.
async function playWholeGame(page) {
  await page.touchscreen.tap(...AT.play);
  await sleep(2600);
  const until = Date.now() + 6 * 60 * 1000;
  while (!(await fileExists(page, DOCS + '/scores.json'))) {
    if (Date.now() > until) throw new Error('the game did not end within six minutes');
    for (const at of AT.answers) await page.touchscreen.tap(...at);
    await sleep(100);
    await page.touchscreen.tap(...AT.panelButton);
    await sleep(100);
    await drag(page, AT.plunger, -37);
    await page.touchscreen.tap(...AT.roll);
    await page.touchscreen.tap(...AT.syringe);
    await page.touchscreen.tap(...AT.rightButton);
    await sleep(300);
  }
  await sleep(2500);  // the last mini-game's panel and the results' gauge
}

/// Types `name` as an input method hands over a composed text.
async function typeName(page, name) {
  await page.evaluate((text) => {
    const field = document.getElementById('oxyra-text');
    for (let i = 0; i < 40; i++) Module._oxyra_web_key(2);  // the last name away
    field.value = text;
    field.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
    Module._oxyra_web_key(0);
  }, name);
}

// A digest of the canvas's name line (CSS 60..260 x 195..220), to tell
// whether what it shows changed. Runs in the page.
function nameLine() {
  const c = document.getElementById('canvas');
  const k = c.width / 320;
  const d = c.getContext('2d').getImageData(60 * k, 195 * k, 200 * k, 25 * k).data;
  let h = 0;
  for (let i = 0; i < d.length; i += 4) h = (Math.imul(h, 31) + d[i] + 3 * d[i + 1] + 7 * d[i + 2]) | 0;
  return h;
}

async function main() {
  const errors = [];
  await withBrowser(spki, async (browser) => {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.setViewport({ width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(url + '?debug', { waitUntil: 'load' });
    await firstFrame(page);
    await saveFiles(page, { 'terms.json': '{"viewed":true}' });
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    await sleep(3000);  // the menu's entry

    const started = Date.now();
    await playWholeGame(page);
    await page.touchscreen.tap(...AT.rightButton);  // Overall Scores
    await sleep(2000);
    await page.touchscreen.tap(...AT.rightButton);  // My Certificate
    await sleep(2000);
    console.log(`the game took ${((Date.now() - started) / 1000).toFixed(0)} s`);
    await page.screenshot({ path: path.join(shots, 'certificate-blank.png') });
    const seen = [await page.evaluate(nameLine)];

    for (let i = 0; i < NAMES.length; i++) {
      const { name, fonts } = NAMES[i];
      await page.touchscreen.tap(...AT.nameField);
      await sleep(300);
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
      check(focused === 'oxyra-text', `the name field opens the page's text field (${focused})`);
      const before = await fontsThere(page, fonts);
      await typeName(page, name);
      const waitUntil = Date.now() + 20000;
      while (!(await fontsThere(page, fonts)) && Date.now() < waitUntil) await sleep(100);
      check(await fontsThere(page, fonts), `${name}: fonts arrived: ${fonts.join(', ') || 'none needed'}`);
      await sleep(1000);  // the name drawn again with the font
      const line = await page.evaluate(nameLine);
      check(!seen.includes(line), `${name}: the name line shows something new`);
      seen.push(line);
      const shot = path.join(shots, `certificate-name-${i + 1}.png`);
      await page.screenshot({ path: shot });
      console.log(`${name}: ${shot}` + (fonts.length && before ? ' (its fonts were there before)' : ''));
    }
  });
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
}

run('certificate names', main, 'screenshots in ' + shots);
