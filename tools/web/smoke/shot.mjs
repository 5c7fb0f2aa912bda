// Serves a built smoke folder over HTTP (preloaded files are fetched, which a
// file:// page may not do), opens it in Debian's Chromium and saves a
// screenshot of the canvas once the program reports its result.
//   node tools/web/smoke/shot.mjs BUILD_DIR OUT.png
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const [buildDir, outPng] = process.argv.slice(2);
if (!buildDir || !outPng) {
  console.error('usage: node shot.mjs BUILD_DIR OUT.png');
  process.exit(2);
}
// Canvas pixels the frame must show: one of the decoded PNG (drawn twice its
// size at 16,16) and the middle of the box resting on the ground.
const EXPECTED = [
  { x: 16 + 21, y: 16 + 41, rgb: [40, 80, 128], what: 'PNG pixel (10, 20)' },
  { x: 240, y: 220, rgb: [230, 160, 40], what: 'the box' },
];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  try {
    const body = await readFile(join(buildDir, path === '/' ? 'index.html' : path));
    res.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' });
    res.end(body);
  } catch {
    console.log(`[server] 404 ${path}`);
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const started = Date.now();
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  // Chromium's sandbox refuses to run as root, as in a container.
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});
let result = 'no result';
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 480, height: 270 });
  const reported = new Promise((resolve) => {
    page.on('console', (msg) => {
      console.log(`[page] ${msg.text()}`);
      if (msg.text().startsWith('SMOKE ')) resolve(msg.text());
    });
    page.on('pageerror', (err) => resolve(`SMOKE FAIL page error: ${err.message}`));
  });
  await page.goto(url);
  result = await Promise.race([reported,
    new Promise((resolve) => setTimeout(() => resolve('SMOKE FAIL timeout'), 30000))]);
  await (await page.$('#canvas')).screenshot({ path: outPng });
  if (result.startsWith('SMOKE OK')) {
    const seen = await page.evaluate((points) => {
      const ctx = document.getElementById('canvas').getContext('2d');
      return points.map((p) => Array.from(ctx.getImageData(p.x, p.y, 1, 1).data.slice(0, 3)));
    }, EXPECTED);
    const wrong = EXPECTED.filter((p, i) => p.rgb.some((v, k) => Math.abs(v - seen[i][k]) > 2))
      .map((p) => `${p.what} is ${seen[EXPECTED.indexOf(p)]}, not ${p.rgb}`);
    if (wrong.length) result = `SMOKE FAIL canvas: ${wrong.join('; ')}`;
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`${result} (${Date.now() - started} ms from launch to screenshot)`);
process.exit(result.startsWith('SMOKE OK') ? 0 : 1);
