// Frames a second of the browser build on a slow phone, in Debian's Chromium
// (not a test: it prints). The CPU is slowed four times
// (Emulation.setCPUThrottlingRate) on a 390 x 844 screen at three device
// pixels a CSS pixel (a 1170 x 2532 screen; the canvas has the tall layout's
// shape, 1170 x 2085, centred on it); the goal is 55 frames a second
// or more for the main menu's entry animation and for the maze.
//
//   node bench/web/slow_phone_bench.cjs URL SPKI [RUNS]
//
// Chromium composites on a GPU, as a phone does: SwiftShader, the CPU's GPU
// (the 2D canvas and the compositor accelerated; it runs in the GPU process,
// not slowed, as a phone's GPU is not). OXYRA_BENCH_GPU=0 runs it with
// --disable-gpu instead, as this bench first did: software compositing,
// where each frame the whole canvas is copied for the compositor
// (Canvas2DResourceProvider::ProduceCanvasResource), which no phone with a
// GPU does. OXYRA_BENCH_TRACE=DIR writes a Chromium trace of each scene of
// the first run (DIR/entry.json, DIR/maze.json; see
// bench/web/trace_summary.cjs); OXYRA_BENCH_PROFILE=DIR the page's JavaScript
// and WebAssembly samples (DIR/entry.cpuprofile, DIR/maze.cpuprofile: a
// build linked with --profiling-funcs names the functions; see
// bench/web/profile_summary.cjs). That run is slowed by the recording.
//
// Two counts over the same span, read in the page each display frame: the
// frames the app drew (Module.oxyraFramesDrawn) and the display frames the
// page got (requestAnimationFrame, the yardstick: what the browser could
// show). A build without the counter reports the display frames alone. The
// still main menu after the animation, where nothing is drawn, gives the
// display frames a page that does nothing gets on the same machine.
'use strict';
const fs = require('fs');
const path = require('path');
const { sleep, withBrowser, saveFiles } = require('../../tests/web/page_support.cjs');

const [url, spki, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
const RATE = 4;
const GPU = process.env.OXYRA_BENCH_GPU !== '0';
const TRACE = process.env.OXYRA_BENCH_TRACE || '';
const PROFILE = process.env.OXYRA_BENCH_PROFILE || '';
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'cc', 'gpu', 'viz',
                    'blink', 'disabled-by-default-devtools.timeline.frame', 'toplevel', 'v8.execute'];
// On the tall phone (390 x 844 CSS pixels), as tests/web/device_shots.cjs taps them.
const AT = { practice: [150, 308], maze: [53, 368], start: [195, 684] };
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Runs in the page from its first script on: one sample a display frame.
function sampleFrames() {
  window.oxyraSamples = [];
  const tick = (t) => {
    const drawn = window.Module && typeof Module.oxyraFramesDrawn === 'number' ? Module.oxyraFramesDrawn : null;
    window.oxyraSamples.push([t, drawn]);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/// Display frames and frames drawn a second between two page times (ms).
async function rates(page, from, to) {
  return page.evaluate((a, b) => {
    const s = window.oxyraSamples.filter(([t]) => t >= a && t <= b);
    if (s.length < 2) return { display: 0, drawn: null };
    const secs = (s[s.length - 1][0] - s[0][0]) / 1000;
    const d0 = s[0][1], d1 = s[s.length - 1][1];
    return { display: (s.length - 1) / secs, drawn: d0 === null || d1 === null ? null : (d1 - d0) / secs };
  }, from, to);
}

async function openPhone(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(sampleFrames);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 60000 });
  // Saved files: the terms seen, the mini-games unlocked; then a fresh start.
  await saveFiles(page, { 'terms.json': '{"viewed":true}',
                          'unlockedMinigames.json': '{"game_1": true, "game_2": true, "game_3": true}' });
  await sleep(1000);  // every pack in the browser's cache
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
  return page;
}

// Records what runs from here to the returned function's call: a trace into
// TRACE/NAME.json, samples into PROFILE/NAME.cpuprofile.
async function recordFrom(page, name) {
  if (!name) return async () => {};
  if (TRACE) await page.tracing.start({ path: path.join(TRACE, name + '.json'), categories: CATEGORIES });
  const cdp = PROFILE ? await page.target().createCDPSession() : null;
  if (cdp) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  return async () => {
    if (TRACE) await page.tracing.stop();
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      fs.writeFileSync(path.join(PROFILE, name + '.cpuprofile'), JSON.stringify(profile));
      await cdp.detach();
    }
  };
}

async function once(browser, traced) {
  const page = await openPhone(browser);
  // The entry animation: rows fly in from the first frame on, the last one
  // 150 ms x 5 after the first frame and for 750 ms.
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 120000 });
  const entryRecorded = await recordFrom(page, traced && 'entry');
  await sleep(1500);
  await entryRecorded();
  await sleep(1000);
  const first = await page.evaluate(() => Module.oxyraFirstFrameAt);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width,
                                            document.getElementById('canvas').height]);
  const entry = await rates(page, first + 100, first + 1500);
  // The menu still, nothing drawn: the display frames a page doing nothing gets.
  const still = await rates(page, first + 1800, first + 2500);
  // The maze, the ball rolling as the phone tilts.
  await page.touchscreen.tap(...AT.practice);
  await sleep(2500);
  await page.touchscreen.tap(...AT.maze);
  await sleep(3000);
  await page.touchscreen.tap(...AT.start);
  await sleep(1500);
  const mazeRecorded = await recordFrom(page, traced && 'maze');
  const t0 = await page.evaluate(() => performance.now());
  await page.evaluate(() => new Promise((done) => {
    let n = 0;
    const id = setInterval(() => {
      const x = 2.5 * Math.sin(n / 15);
      window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
        accelerationIncludingGravity: { x: x, y: 9.8, z: 0 }, interval: 16 }));
      if (++n === 250) { clearInterval(id); done(); }
    }, 16);
  }));
  const t1 = await page.evaluate(() => performance.now());
  await mazeRecorded();
  const maze = await rates(page, t0, t1);
  await page.close();
  return { canvas, entry, maze, still };
}

async function main() {
  const all = [];
  await withBrowser(spki, async (browser) => {
    for (let i = 0; i < runs; i++) all.push(await once(browser, (TRACE || PROFILE) && i === 0));
  }, { gpu: GPU });
  const fmt = (v) => (v === null ? 'n/a' : v.toFixed(1));
  const med = (pick) => {
    const v = all.map(pick);
    return v.some((x) => x === null) ? null : median(v);
  };
  console.log(`slow phone: CPU slowed ${RATE} times, canvas ${all[0].canvas.join(' x ')}, ${runs} runs, ` +
              `${GPU ? 'GPU compositing (SwiftShader)' : 'software compositing (--disable-gpu)'}` +
              `${TRACE || PROFILE ? ', the first run recorded' : ''}`);
  for (const [name, key] of [['main menu entry animation', 'entry'], ['maze', 'maze'], ['still main menu', 'still']]) {
    console.log(`${name}: frames drawn ${fmt(med((r) => r[key].drawn))} a second, ` +
                `display frames ${fmt(med((r) => r[key].display))} a second (medians; goal >= 55 drawn); ` +
                `runs: ${all.map((r) => fmt(r[key].drawn) + '/' + fmt(r[key].display)).join(', ')}`);
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
