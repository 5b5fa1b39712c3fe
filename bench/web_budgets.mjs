// The web build's budgets, measured: what the page transfers (compressed), navigation to the
// first drawn frame in headless chromium against the desktop program's headless start-up in
// the same run, an item press to the next drawn frame (full view and closest zoom), and what an
// idle page costs. Run after bash scripts/web and a release build:
//   node bench/web_budgets.mjs [--runs N]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { get } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SOURCE, WEB, serve, launch, phonePage, openGame, settle, tap, sleep } from '../tests/web/lib.mjs';

const runs = Number((process.argv.join(' ').match(/--runs[ =](\d+)/) || [])[1] || 5);
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;

function transferSize(url, file) {
  return new Promise((resolve, reject) => {
    get(url + file, { headers: { 'Accept-Encoding': 'gzip' } }, (res) => {
      let n = 0;
      res.on('data', (d) => (n += d.length));
      res.on('end', () => resolve(n));
    }).on('error', reject);
  });
}

function nativeStartup() {
  const bin = ['build/release/dressup', 'build/bench/dressup'].map((p) => join(SOURCE, p)).find(existsSync);
  if (!bin) return null;
  const times = [];
  for (let i = 0; i < runs; i++) {
    const data = mkdtempSync(join(tmpdir(), 'dressup-bench-'));
    const t0 = process.hrtime.bigint();
    execFileSync(bin, ['--headless', '--frames', '1', '--data-dir', data], {
      stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    rmSync(data, { recursive: true, force: true });
  }
  return median(times);
}

// Presses at (x, y) and times the touch to the next picture on the screen.
async function pressToFrame(page, x, y) {
  await page.evaluate(() => {
    window.pressedAt = 0;
    window.addEventListener('touchend', () => (window.pressedAt = performance.now()), { capture: true, once: true });
  });
  await tap(page, x, y);
  await page.waitForFunction(() => window.pressedAt && Module.lastShown > window.pressedAt, { timeout: 10000, polling: 'raf' });
  return page.evaluate(() => Module.lastShown - window.pressedAt);
}

const server = await serve();
try {
  // 1. Transfer size: every file of the offline list, as the server sends it compressed.
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(readFileSync(join(WEB, 'sw.js'), 'utf8'))[1]);
  let total = 0;
  for (const f of files) total += await transferSize(server.url, f === './' ? '' : f);
  console.log(`transfer size (gzip): ${(total / 1e6).toFixed(2)} MB for ${files.length} files (goal <= 8 MB)`);

  // 2. Navigation to the first drawn frame: a new profile each time (nothing cached).
  const nav = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    try {
      const page = await phonePage(browser);
      await openGame(page, server.url);
      nav.push(await page.evaluate(() => Module.firstShown));
    } finally {
      await browser.close();
    }
  }
  const native = nativeStartup();
  console.log(`navigation to first frame: median ${ms(median(nav))} of ${runs} (${nav.map((v) => v.toFixed(0)).join(', ')})`);
  if (native) console.log(`desktop headless start-up (--frames 1): median ${ms(native)}; ratio ${(median(nav) / native).toFixed(2)} (goal <= 1.5)`);
  else console.log('desktop headless start-up: no build/release/dressup to time');

  // The idle page, then item presses, in one session.
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await openGame(page, server.url);
    await settle(page, 1500);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const a = await metric();
    const framesBefore = await page.evaluate(() => Module.framesShown);
    await sleep(5000);
    const b = await metric();
    const framesAfter = await page.evaluate(() => Module.framesShown);
    const busy = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
    console.log(`idle page over 5 s: ${framesAfter - framesBefore} frames drawn, main thread busy ${(100 * busy).toFixed(1)}% (scripts ${(1000 * (b.ScriptDuration - a.ScriptDuration) / 5).toFixed(1)} ms/s)`);
    const full = [];
    for (const i of [0, 2, 1, 3, 4, 5]) { full.push(await pressToFrame(page, 149 + 98 * i, 1135)); await settle(page); }
    console.log(`item press to next frame, full view: median ${ms(median(full))}, worst ${ms(Math.max(...full))} (goal <= 16 ms)`);
    await tap(page, 149 + 98 * 2, 1028); // the Eyes group: the camera's closest framing
    await settle(page, 1500);
    const close = [];
    for (const i of [0, 2, 1, 3, 0]) { close.push(await pressToFrame(page, 149 + 98 * i, 1135)); await settle(page); }
    console.log(`item press to next frame, closest zoom: median ${ms(median(close))}, worst ${ms(Math.max(...close))} (goal <= 33 ms)`);

  } finally {
    await browser.close();
  }
} finally {
  server.close();
}
