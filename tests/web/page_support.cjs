// What the browser tests share: their arguments, a Chromium of its own that
// trusts the test server's key only, checks that are counted, the app's
// first frame, what went wrong on a page, and the end of a run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

/// URL, SPKI and SHOTS_DIR from the command line (the shots folder made).
function args(name) {
  const [url, spki, shots] = process.argv.slice(2);
  if (!url || !spki || !shots) {
    console.error(`usage: ${name} URL SPKI SHOTS_DIR`);
    process.exit(2);
  }
  fs.mkdirSync(shots, { recursive: true });
  return { url, spki, shots };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

/// Runs `body(browser)` in Debian's Chromium on a fresh profile, removed after;
/// with `gpu`, composited on SwiftShader (Chromium's GPU on the CPU), as a
/// phone composites on its GPU, else in software.
async function withBrowser(spki, body, { gpu = false } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.OXYRA_CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--ignore-certificate-errors-spki-list=' + spki, '--disable-dev-shm-usage',
           ...(gpu ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] : ['--disable-gpu'])],
  });
  try {
    return await body(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const DOCS = '/home/web_user/oxyra/documents';

/// Writes `files` ({name: text}) among the app's saved files and waits until
/// they are in the page's IndexedDB store, so that the next start reads them.
function saveFiles(page, files) {
  return page.evaluate((docs, named) => new Promise((done, fail) => {
    Module.FS.mkdirTree(docs);
    for (const [name, text] of Object.entries(named)) Module.FS.writeFile(docs + '/' + name, text);
    Module.FS.syncfs(false, (err) => (err ? fail(err) : done()));
  }), DOCS, files);
}

function firstFrame(page) {
  return page.waitForFunction(() => window.Module && Module.oxyraFirstFrameAt > 0, { timeout: 30000 });
}

/// Collects what a page reports as going wrong: script errors and pictures
/// the app could not find or read (its log lines).
function watch(page) {
  const seen = { errors: [], missing: [] };
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') seen.errors.push(m.text());
    if (/^Image (not found|unreadable)/.test(m.text())) seen.missing.push(m.text());
  });
  return seen;
}

/// The checks that nothing of the above was seen.
function checkClean({ errors, missing }) {
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  check(missing.length === 0, 'every picture was there' + (missing.length ? ': ' + missing.join(' | ') : ''));
}

/// Runs `main`; the exit status says whether every check held.
function run(name, main, done) {
  main()
    .then(() => {
      if (failures) {
        console.error(`${failures} check(s) failed`);
        process.exit(1);
      }
      console.log(done);
    })
    .catch((e) => {
      console.error(`${name}: ` + (e && e.stack ? e.stack : e));
      process.exit(1);
    });
}

module.exports = { args, sleep, check, withBrowser, DOCS, saveFiles, firstFrame, watch, checkClean, run };
