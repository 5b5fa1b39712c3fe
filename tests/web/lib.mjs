// Shared pieces of the browser tests: the server, Debian's chromium through puppeteer-core, a
// phone-sized page, taps in the game's own coordinates, and pixels of screenshots.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '../..');
export const WEB = process.env.DRESSUP_WEB_DIR || join(SOURCE, 'build/web');
// A 9:16 phone (1080x1920 pixels): the game's screen is then its 720x1280 reference shape, whose
// layout the desktop's end-to-end tests measure too. (Other shapes, such as 390x844, make the
// screen taller, and the README's pictures show them.)
export const GAME_W = 720;
export const GAME_H = 1280;
export const PHONE = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page served as scripts/web --serve does (cross-origin isolated: the threaded build), or
// with `isolated: false` as a plain host would (the build without threads).
export async function serve(root = WEB, { isolated = true } = {}) {
  const flags = isolated ? [] : ['--no-isolation'];
  const child = spawn('python3', [join(SOURCE, 'web/serve.py'), root, '--port', '0', ...flags], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`serve.py ended (${code}): ${text}`)));
  });
  return { url, close: () => child.kill() };
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'dressup-web-'));
  const args = [
    // The network is closed here: nothing of the browser's own may go looking for it.
    '--disable-background-networking', '--disable-component-update', '--disable-default-apps',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', '--disable-breakpad',
    '--disable-features=Translate,MediaRouter,OptimizationHints',
    // WebGL without a GPU: chromium's own software GL.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required',
  ];
  // chromium's sandbox refuses to start as root (CI runs as root); elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
    protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A phone-sized page; `lines` collects the console, as the desktop's log would show it.
export async function phonePage(browser, beforeStart) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  page.lines = [];
  page.on('console', (m) => page.lines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => page.lines.push({ type: 'error', text: `page error: ${e.message}` }));
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
  return page;
}

export const errorLines = (page) => page.lines.filter((l) => l.type === 'error').map((l) => l.text);

// Waits until the game has put `frames` pictures on the screen.
export async function waitForFrames(page, frames = 1, timeout = 60000) {
  await page.waitForFunction((n) => window.Module && Module.framesShown >= n, { timeout, polling: 50 }, frames);
}

// Until the banner is up: the panels sit on it, so they move when it comes.
export async function openGame(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await untilPlayable(page);
}
export async function untilPlayable(page, from = 0) {
  await waitForFrames(page);
  await waitForLine(page, /\[AdManager\] 배너 광고 로드 완료/, from, 20000);
  await settle(page);
}

// Waits until no new picture has been drawn for `quietMs` (animations and glides are over).
export async function settle(page, quietMs = 600, timeout = 20000) {
  await page.waitForFunction(
    (q) => window.Module && Module.lastShown && performance.now() - Module.lastShown > q,
    { timeout, polling: 50 }, quietMs);
}

export async function waitForLine(page, pattern, from = 0, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const hit = page.lines.slice(from).find((l) => pattern.test(l.text));
    if (hit) return hit.text;
    if (Date.now() > end) throw new Error(`no console line matching ${pattern}; the last ones:\n${page.lines.slice(-15).map((l) => l.text).join('\n')}`);
    await sleep(50);
  }
}

// Where a point of the game's screen is on the page, in CSS pixels.
export async function toPage(page, x, y) {
  const r = await page.$eval('#canvas', (c) => { const b = c.getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height }; });
  const scale = Math.min(r.w / GAME_W, r.h / GAME_H);
  return { x: r.x + (r.w - GAME_W * scale) / 2 + x * scale, y: r.y + (r.h - GAME_H * scale) / 2 + y * scale };
}

export async function tap(page, x, y) {
  const p = await toPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// The data folder as IndexedDB holds it: path -> text.
export async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve({});
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return resolve(out);
        if (c.value.contents) out[c.key] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
    };
  }));
}

export async function waitForStored(page, name, test, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const files = await storedFiles(page);
    if (test(files[name], files)) return files;
    if (Date.now() > end) throw new Error(`IndexedDB: ${name} never became as expected; it holds ${JSON.stringify(files[name])}`);
    await sleep(100);
  }
}

// --- PNG pixels ---------------------------------------------------------------------------
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9];
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
    } else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!bpp) throw new Error(`PNG colour type ${type}`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(width * height * 4);
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = cur[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) px[(y * width + x) * 4 + k] = cur[x * bpp + k];
      px[(y * width + x) * 4 + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
    cur.copy(prev);
  }
  return { width, height, px };
}

// A page screenshot (device pixels), kept under build/web-tests/ when named; `at` gives the
// colour at a point of the game's screen.
export const SHOTS = join(SOURCE, 'build/web-tests');
export async function shot(page, name) {
  const png = Buffer.from(await page.screenshot({ type: 'png' }));
  if (name) {
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, `${name}.png`), png);
  }
  const img = decodePng(png);
  const ratio = img.width / PHONE.width;
  img.at = async (x, y) => {
    const p = await toPage(page, x, y);
    const i = (Math.round(p.y * ratio) * img.width + Math.round(p.x * ratio)) * 4;
    return [img.px[i], img.px[i + 1], img.px[i + 2]];
  };
  return img;
}

export const hex = (c) => '#' + c.map((v) => v.toString(16).padStart(2, '0')).join('');
export function near(c, want, tolerance = 12) {
  const w = [1, 3, 5].map((i) => parseInt(want.slice(i, i + 2), 16));
  return c.every((v, i) => Math.abs(v - w[i]) <= tolerance);
}

// The page buttons on the left: Face & Hair, Clothes, Accessories, Scene.
export const PAGES = { face: 618, clothes: 716, accessories: 814, scene: 912 };
// Group N (from 0) of the page, in the upper row; item N of the group, in the lower row.
export const group = (page, n) => tap(page, 149 + 98 * n, 1028);
export const item = (page, n) => tap(page, 149 + 98 * n, 1135);

// A page change may bring an interstitial: close it as a player would (top right of its panel).
export async function openPage(page, y) {
  const from = page.lines.length;
  await tap(page, 56, y);
  await waitForLine(page, /\[AdManager\] 전면 광고 (표시$|준비 안됨)/, from, 10000);
  await sleep(300);
  if (page.lines.slice(from).some((l) => /\[ads-sim\] .*: shown/.test(l.text))) {
    const shown = page.lines.length;
    await tap(page, 611, 242);
    await waitForLine(page, /\[ads-sim\] .*: closed/, shown, 10000);
  }
  await settle(page);
}
