// Screenshots of the browser build on the three device classes a screen's
// shape chooses, and of a question and the maze on a phone; fails on a
// script error, a missing picture or a canvas that does not show the app's
// last frame.
//
//   node tests/web/device_shots.cjs URL SPKI SHOTS_DIR
'use strict';
const path = require('path');
const { args, sleep, check, withBrowser, saveFiles, firstFrame, run } = require('./page_support.cjs');

const { url, spki, shots } = args('device_shots.cjs');

// Each screen, and the class its shape gives (the app logs "Running app as ...").
const SCREENS = [
  { name: 'phone', width: 320, height: 480, cls: 'iphone' },
  { name: 'tall-phone', width: 390, height: 844, cls: 'iphone5' },
  { name: 'tablet', width: 768, height: 1024, cls: 'ipad' },
];
// On the tall phone (390 x 844 CSS pixels).
const AT = { play: [150, 192], practice: [150, 308], maze: [53, 368], start: [195, 684] };

// The centre of the canvas's strongly red pixels (the sample in the maze), in
// canvas pixels; null when there are none. Runs in the page.
function redBall() {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let x = 0, y = 0, n = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] > 190 && d[i + 1] < 70 && d[i + 2] < 70) {
      const p = i / 4;
      x += p % c.width; y += Math.floor(p / c.width); n++;
    }
  }
  return n ? { x: Math.round(x / n), y: Math.round(y / n), n } : null;
}

// The pixels on the canvas that differ from the app's last frame: the
// window's surface the page's ImageData views, which each changed rectangle
// is converted into and put from. Read in one go, between two frames; -1
// when the view is gone (the module's memory grew and it was not made anew).
function pixelsNotShown() {
  const c = document.getElementById('canvas');
  const p = Module.oxyraPixels;
  const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const drawn = p.image.data;
  if (!drawn.length) return -1;
  const row = p.rowWords * 4;
  let n = 0;
  for (let y = 0; y < c.height; y++)
    for (let x = 0; x < c.width * 4; x += 4) {
      const a = y * c.width * 4 + x, b = y * row + x;
      if (shown[a] !== drawn[b] || shown[a + 1] !== drawn[b + 1] || shown[a + 2] !== drawn[b + 2] ||
          shown[a + 3] !== drawn[b + 3]) n++;
    }
  return n;
}
async function checkShown(page, where) {
  const n = await page.evaluate(pixelsNotShown);
  check(n === 0, `${where}: the canvas shows the app's last frame (${n} pixels differ)`);
}

/// A page on a fresh profile whose saved files say: terms seen, every
/// mini-game unlocked; `log` collects the app's console lines.
async function openApp(browser, screen, log) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => log.push('ERROR ' + e));
  page.on('console', (m) => log.push((m.type() === 'error' ? 'ERROR ' : '') + m.text()));
  await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: 2,
                           isMobile: true, hasTouch: true });
  await page.goto(url + '?debug', { waitUntil: 'load' });
  await firstFrame(page);
  await saveFiles(page, { 'terms.json': '{"viewed":true}',
                          'unlockedMinigames.json': '{"game_1": true, "game_2": true, "game_3": true}' });
  log.length = 0;
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  await sleep(3000);  // the menu's entry and the logos' slide are over
  return page;
}

async function main() {
  const log = [];
  await withBrowser(spki, async (browser) => {
    for (const screen of SCREENS) {
      const page = await openApp(browser, screen, log);
      await page.screenshot({ path: path.join(shots, `main-menu-${screen.name}.png`) });
      await checkShown(page, `main menu, ${screen.name}`);
      // The app asks for its layout class's first pack (after the page's early
      // guess): its class, read from what it did, not from a log line, which
      // now and then did not reach the console after the reload.
      const asked = (await page.evaluate(() => Module.oxyraPacksAsked || [])).filter((n) => n.startsWith('menu-'));
      const appsPack = asked[asked.length - 1] || '';
      check(appsPack.startsWith('menu-' + screen.cls + '-'),
            `${screen.width} x ${screen.height} is laid out as ${screen.cls} (${appsPack})`);
      // The page asks for the first screen's pack before the app runs: it must be the app's choice.
      const menus = [...new Set(asked)];
      check(menus.length === 1 && menus[0].startsWith('menu-' + screen.cls + '-'),
            `${screen.width} x ${screen.height}: the page's early pack is the app's (${menus.join(', ')})`);
      if (screen.name === 'tall-phone') {
        await page.touchscreen.tap(...AT.play);
        await sleep(3000);
        await page.screenshot({ path: path.join(shots, 'question.png') });
        await page.reload({ waitUntil: 'load' });
        await firstFrame(page);
        await sleep(1500);
        await page.touchscreen.tap(...AT.practice);
        await sleep(1000);
        await page.touchscreen.tap(...AT.maze);
        await sleep(1500);
        await page.touchscreen.tap(...AT.start);
        await sleep(2500);
        await page.screenshot({ path: path.join(shots, 'maze.png') });
        // The phone's motion sensor steers by pushes: readings of a phone at
        // rest, then of one pushed steadily sideways (the reading grows faster
        // than the app's gravity filter follows), roll the sample (the red
        // ball) across the maze.
        const before = await page.evaluate(redBall);
        await page.evaluate(() => new Promise((done) => {
          let n = 0;
          const id = setInterval(() => {
            const x = n < 20 ? 0 : 0.25 * (n - 20);
            window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
              accelerationIncludingGravity: { x: x, y: 9.8, z: 0 }, interval: 16 }));
            if (++n === 110) { clearInterval(id); done(); }
          }, 16);
        }));
        const after = await page.evaluate(redBall);
        await page.screenshot({ path: path.join(shots, 'maze-tilted.png') });
        await checkShown(page, 'the maze, the sample rolled');
        const moved = before && after ? Math.hypot(after.x - before.x, after.y - before.y) : 0;
        check(moved > 10, `the sample rolls when the phone tilts: moved ${moved.toFixed(0)} px ` +
              `(${JSON.stringify(before)} -> ${JSON.stringify(after)})`);
      }
      await page.close();
    }
  });
  const errors = log.filter((l) => l.startsWith('ERROR '));
  const missing = log.filter((l) => /^Image (not found|unreadable)/.test(l));
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  check(missing.length === 0, 'every picture was there' + (missing.length ? ': ' + missing.join(' | ') : ''));
}

run('device shots', main, 'screenshots in ' + shots);
