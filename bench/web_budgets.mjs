// The web build's budgets, measured: what the page transfers (compressed), navigation to the
// first drawn frame in headless chromium against the desktop program's headless start-up in
// the same run, an item press to the next drawn frame (full view and closest zoom), and what an
// idle page costs. Run after bash scripts/web and a release build:
//   node bench/web_budgets.mjs [--runs N] [--start-only]
// (--start-only: the transfer and the start-up alone; DRESSUP_WEB_DIR names another build to
// serve, such as a copy kept from before a change, for paired runs.)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SOURCE, serve, launch, phonePage, openGame, settle, tap, toPage, sleep } from '../tests/web/lib.mjs';

const runs = Number((process.argv.join(' ').match(/--runs[ =](\d+)/) || [])[1] || 5);
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;
const startOnly = process.argv.includes('--start-only');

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

// A finger on (x, y) for 80 ms, as a quick tap on a phone lasts; times its lift (when the
// button acts) to the first picture drawn after it (not the latest one by the time this script
// looks: later frames swap in sharp rasters and would make a press look slower than it is), and
// how much of that the frame's own work took (from the start of the animation frame that drew
// it, or from the lift when the frame ran at once). "Drawn" is when the game has issued its draw
// calls and presented; "shown" is when the page's thread has handed that picture to the
// compositor: the end of the first animation frame's rendering that follows the draw (a task
// posted from that animation frame runs once its rendering is done), the same definition for a
// frame drawn in an animation frame and one drawn at once in the input's handler.
async function pressToFrame(page, x, y) {
  await page.evaluate(() => {
    window.pressedAt = 0;
    window.firstAfter = 0;
    window.shownAt = 0;
    window.addEventListener('touchend', () => (window.pressedAt = performance.now()), { capture: true, once: true });
  });
  const p = await toPage(page, x, y);
  const finger = await page.touchscreen.touchStart(p.x, p.y);
  await sleep(80);
  await finger.end();
  await page.waitForFunction(() => window.shownAt, { timeout: 10000, polling: 20 });
  return page.evaluate(() => {
    const start = Math.max(...window.frameStarts.filter((t) => t <= window.firstAfter));
    return {
      total: window.firstAfter - window.pressedAt,
      work: window.firstAfter - Math.max(start, window.pressedAt),
      shown: window.shownAt - window.pressedAt,
    };
  });
}
// Notes when each animation frame starts (the game's frames run in them), and the first frame
// drawn after a press.
function noteFrameStarts() {
  window.frameStarts = [];
  // Posted at the start of each animation frame while a press waits to be shown, so it runs as
  // soon as this frame's rendering is done, before any task the game's frame posts (the plain
  // build's raster slices); it counts only once the press's picture was drawn.
  const afterRendering = new MessageChannel();
  afterRendering.port1.onmessage = () => {
    if (window.firstAfter && !window.shownAt) window.shownAt = performance.now();
  };
  const real = window.requestAnimationFrame.bind(window);
  // The first picture after a press is drawn in the press's own handler (seen before this
  // animation frame's work, which may draw another) or in this animation frame (seen after it);
  // either way this frame's rendering hands it to the compositor.
  const seen = () => {
    if (window.pressedAt && !window.firstAfter && Module.lastShown > window.pressedAt) window.firstAfter = Module.lastShown;
  };
  window.requestAnimationFrame = (f) => real((t) => {
    window.frameStarts.push(performance.now());
    if (window.frameStarts.length > 600) window.frameStarts.splice(0, 300);
    if (window.pressedAt && !window.shownAt) afterRendering.port2.postMessage(0);
    seen();
    f(t);
    seen();
  });
}
const pressLine = (what, list, goal) =>
  `item press to next frame, ${what}: drawn median ${ms(median(list.map((r) => r.total)))}, worst ${ms(Math.max(...list.map((r) => r.total)))} of ${list.length}; ` +
  `the frame's own work median ${ms(median(list.map((r) => r.work)))}; shown median ${ms(median(list.map((r) => r.shown)))}, worst ${ms(Math.max(...list.map((r) => r.shown)))} (goal <= ${goal} ms)`;

// When each step of a page load ended, in ms from the navigation: the downloads, the drawing
// context, the game's code compiled, then instantiated, its runtime ready (content package unpacked, the
// workers loaded), the game set up (main returned) and its first frame drawn.
function startParts() {
  const end = (file) => {
    const e = performance.getEntriesByType('resource').find((r) => r.name.split('?')[0].endsWith('/' + file));
    return e ? e.responseEnd : NaN;
  };
  const mark = (name) => (performance.getEntriesByName(`dressup:${name}`)[0] || { startTime: NaN }).startTime;
  return {
    'page.js': end('page.js'), wasm: end(Module.gameBuild === 'threads' ? 'dressup-mt.wasm' : 'dressup.wasm'),
    'dressup.data': end('dressup.data'), canvas: mark('canvas-ready'), compiled: mark('code-compiled'), code: mark('code-ready'),
    runtime: mark('runtime-ready'), 'set up': mark('game-set-up'), 'first frame': Module.firstShown,
  };
}

// What a page load fetched, as the network sent it (compressed), from the DevTools protocol.
async function countTransfer(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const bytes = new Map();
  cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
  return () => [...bytes.values()].reduce((a, b) => a + b, 0);
}

// The main thread's busy share over `seconds`, and the frames drawn meanwhile.
async function idleCost(page, seconds = 5) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const a = await metric();
  const f0 = await page.evaluate(() => Module.framesShown);
  await sleep(seconds * 1000);
  const b = await metric();
  const f1 = await page.evaluate(() => Module.framesShown);
  const busy = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
  return `${f1 - f0} frames drawn, main thread busy ${(100 * busy).toFixed(1)}% (scripts ${(1000 * (b.ScriptDuration - a.ScriptDuration) / seconds).toFixed(1)} ms/s)`;
}

const native = nativeStartup();
if (native) console.log(`desktop headless start-up (--frames 1): median ${ms(native)} of ${runs}`);
else console.log('desktop headless start-up: no build/release/dressup to time');

// Served cross-origin isolated the page runs the threaded build; served plainly, the other.
for (const [label, isolated] of [['threads (isolated)', true], ['plain (not isolated)', false]]) {
  const server = await serve(undefined, { isolated });
  try {
    console.log(`--- ${label}`);
    // 1. Navigation to the first drawn frame, and what the load transferred: a new profile each
    // time (nothing cached).
    const nav = [], sizes = [], parts = [];
    for (let i = 0; i < runs; i++) {
      const browser = await launch();
      try {
        // A browser that has just started still loads pages of its own for a moment (its
        // address bar's), on the same cores: the page is opened once that is over, as on a
        // phone whose browser is already running.
        await sleep(1500);
        const page = await phonePage(browser);
        const transferred = await countTransfer(page);
        await openGame(page, server.url);
        nav.push(await page.evaluate(() => Module.firstShown));
        sizes.push(transferred());
        parts.push(await page.evaluate(startParts));
      } finally {
        await browser.close();
      }
    }
    console.log(`transfer size (as sent, gzip): ${(median(sizes) / 1e6).toFixed(2)} MB (goal <= 8 MB)`);
    console.log(`navigation to first frame: median ${ms(median(nav))} of ${runs} (${nav.map((v) => v.toFixed(0)).join(', ')})` +
      (native ? `; ratio to the desktop ${(median(nav) / native).toFixed(2)} (goal <= 1.5)` : ''));
    // A step the page does not mark (an older build) has no time: NaN, which comes back as null.
    const at = (k) => { const v = median(parts.map((p) => p[k] ?? NaN)); return Number.isFinite(v) ? v.toFixed(0) : '-'; };
    console.log(`  where it went (medians, ms from navigation): ${Object.keys(parts[0]).map((k) => `${k} ${at(k)}`).join(', ')}`);

    if (startOnly) continue;
    // The idle page (silent before any touch; with the music after one; the music switched off),
    // then item presses, in one session.
    const browser = await launch();
    try {
      const page = await phonePage(browser, noteFrameStarts);
      await openGame(page, server.url);
      await settle(page, 1500);
      console.log(`idle page, no sound yet, over 5 s: ${await idleCost(page)}`);
      await tap(page, 650, 760); // the wall: the first touch starts the music
      await settle(page, 1500);
      console.log(`idle page, music playing, over 5 s: ${await idleCost(page)}`);
      await tap(page, 249, 50); // the music button: off
      await settle(page, 1500);
      console.log(`idle page, music off, over 5 s: ${await idleCost(page)}`);
      const full = [];
      for (const i of [0, 2, 1, 3, 4, 5]) { full.push(await pressToFrame(page, 149 + 98 * i, 1135)); await settle(page); }
      console.log(pressLine('full view', full, 16));
      await tap(page, 149 + 98 * 2, 1028); // the Eyes group: the camera's closest framing
      await settle(page, 1500);
      const close = [];
      for (const i of [0, 2, 1, 3, 0]) { close.push(await pressToFrame(page, 149 + 98 * i, 1135)); await settle(page); }
      console.log(pressLine('closest zoom', close, 33));
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
}
