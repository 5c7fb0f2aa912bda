// Which functions of the module the page runs as it starts: opens the page in
// Chromium with a module instrumented by `wasm-split --instrument` and writes
// the profile that module keeps (tools/web/split.py splits the module by it).
//
//   node start_profile.cjs WEB_DIR PAGE OUT_PREFIX
//
// WEB_DIR is served as the page's folder, with PAGE (a stamped index.html) as
// its page, on a loopback port of its own. Each start writes OUT_PREFIX-N.prof:
// a phone's first start (the terms prompt), its next start (the terms seen,
// German saved: the texts looked up in the app's translations) and a desktop
// window's first start (the tablet layout); the last two with the app's debug
// log on (?debug), as the browser tests start it. A start is profiled until every pack is in and the main menu has
// stood still a while, so what a start runs before the user's input is let
// through is in the profile.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [webDir, pagePath, outPrefix] = process.argv.slice(2);
if (!outPrefix) {
  console.error('usage: node start_profile.cjs WEB_DIR PAGE OUT_PREFIX');
  process.exit(2);
}
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// The page's folder; nothing outside it, nothing of the course (the first
// screen needs none of it).
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = name === '' || name === 'index.html' ? pagePath : path.join(webDir, name);
    if (name.split('/').includes('..') || name.startsWith('apps/') || name === 'sw.js' ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function profileOf(page) {
  await page.waitForFunction(() => performance.getEntriesByName('oxyra-ready').length > 0, { timeout: 120000 });
  await new Promise((r) => setTimeout(r, 2500));
  const bytes = await page.evaluate(() => {
    const size = 1 << 20, at = Module._malloc(size);
    const n = Module.asm.__write_profile(at, size);
    return Array.from(Module.HEAPU8.subarray(at, at + n));
  });
  if (!bytes.length) throw new Error('the module wrote no profile (is it instrumented?)');
  return Buffer.from(bytes);
}

/// The saved files of a user who has seen the terms and chose German.
function saveSettings(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const docs = '/home/web_user/oxyra/documents';
    Module.FS.mkdirTree(docs);
    Module.FS.writeFile(docs + '/terms.json', '{"viewed":true}');
    Module.FS.writeFile(docs + '/settings.json', '{"language":"german"}');
    Module.FS.syncfs(false, (err) => (err ? fail(err) : done()));
  }));
}

async function main() {
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const screens = [
    { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true, starts: 2 },
    { width: 1280, height: 900, deviceScaleFactor: 1, isMobile: false, hasTouch: false, starts: 1 },
  ];
  let n = 0;
  try {
    for (const screen of screens) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oxyra-profile-'));
      const browser = await puppeteer.launch({
        executablePath: process.env.OXYRA_CHROMIUM || '/usr/bin/chromium', headless: 'new', userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
      try {
        const page = await browser.newPage();
        page.on('pageerror', (e) => console.error('start_profile: the page failed: ' + e.message));
        await page.setViewport(screen);
        for (let start = 0; start < screen.starts; start++) {
          await page.goto(url + (n === 0 ? '' : '?debug'), { waitUntil: 'domcontentloaded' });
          fs.writeFileSync(`${outPrefix}-${++n}.prof`, await profileOf(page));
          if (start + 1 < screen.starts) await saveSettings(page);
        }
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    server.close();
  }
  console.log(`start_profile: ${n} starts profiled`);
}

main().catch((e) => { console.error('start_profile: ' + (e && e.stack || e)); process.exit(1); });
