// The page around the game: sound waits for the first touch, screenshots become downloads,
// quitting shows the closing state, a second tab waits for the first, the game starts offline
// after a first visit, and the address picks the platform.
import { test, before, after } from 'node:test';
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { WEB, SOURCE, PAGES, group, openPage, serve, launch, phonePage, openGame, settle, tap, toPage, shot, waitForLine, waitForStored, sleep, errorLines } from './lib.mjs';

let server;
before(async () => { server = await serve(); });
after(() => server && server.close());

async function withGame(run, query = '', beforeStart) {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
    await openGame(page, server.url + query);
    await settle(page);
    await run(page, browser);
  } finally {
    await browser.close();
  }
}

test('sound starts at the first touch; P and the camera button offer their pictures as downloads', () => withGame(async (page) => {
  const state = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(await state(), 'suspended', 'sound before any touch');
  await tap(page, 650, 760); // the wall: nothing to take off there
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 5000 });

  const downloads = () => page.evaluate(() => window.dressupDownloads || []);
  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => (window.dressupDownloads || []).some((n) => n.endsWith('.png')), { timeout: 10000 });
  await tap(page, 136, 50);
  await waitForLine(page, /\[screenshot\] added to the gallery: /);
  await page.waitForFunction(() => (window.dressupDownloads || []).some((n) => n.endsWith('.jpg')), { timeout: 10000 });
  assert.equal((await downloads()).length, 2, `one download a picture: ${await downloads()}`);
  assert.deepEqual(errorLines(page), []);
}, '', () => {
  // Headless chromium lets sound start on its own; a phone's browser keeps a new audio context
  // suspended until the page resumes it during a touch. Do as the phone does.
  const Real = window.AudioContext;
  window.AudioContext = window.webkitAudioContext = class extends Real {
    constructor(...a) { super(...a); super.suspend(); }
  };
}));

test('the exit button ends the game with the "Thanks for playing" page', () => withGame(async (page) => {
  await tap(page, 666, 50);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended', { timeout: 10000 });
  assert.equal(await page.$eval('#message h1', (h) => h.textContent), 'Thanks for playing');
  assert.equal(await page.$eval('#canvas', (c) => c.hidden), true);
}));

test('the back key (the browser going back) ends the game the same way', () => withGame(async (page) => {
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended', { timeout: 10000 });
  assert.equal(await page.$eval('#message h1', (h) => h.textContent), 'Thanks for playing');
  assert.equal(new URL(page.url()).host, new URL(server.url).host, 'the first back left the page');
}));

test('a second tab waits while the first holds the data folder, and starts once it is closed', () => withGame(async (first, browser) => {
  const second = await phonePage(browser);
  await second.goto(server.url, { waitUntil: 'load' });
  await sleep(1500);
  assert.equal(await second.$eval('#message h1', (h) => h.textContent), 'The game is open in another tab');
  assert.equal(await second.evaluate(() => window.Module && Module.framesShown), undefined);
  await first.close();
  await second.waitForFunction(() => window.Module && Module.framesShown >= 1, { timeout: 30000 });
}));

test('after a first visit the game starts offline', async () => {
  // A server of its own, stopped after the first visit: nothing but the offline copy answers.
  // (The browser's offline emulation is refused once the page has workers of its own.)
  const own = await serve();
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await openGame(page, own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The worker caches every file on install; wait until it has.
    await page.waitForFunction(async () => (await caches.keys()).length === 1 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 10, { timeout: 60000, polling: 200 });
    own.close();
    await sleep(300);
    page.lines = [];
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.framesShown >= 1, { timeout: 60000 });
    assert.equal(await page.evaluate(() => Module.gameBuild), 'threads');
    assert.deepEqual(errorLines(page), []);
  } finally {
    await browser.close();
    own.close();
  }
});

test('?platform= names the platform; a wrong one is an error line and the browser\'s is used', async () => {
  await withGame(async (page) => {
    assert.deepEqual(await page.evaluate(() => Module.gameArguments), ['--platform', 'ios']);
  }, '?platform=ios');
  await withGame(async (page) => {
    assert.match(errorLines(page).join('\n'), /unknown platform "nokia"/);
    assert.deepEqual(await page.evaluate(() => Module.gameArguments), ['--platform', 'linux']);
  }, '?platform=nokia');
});

test('a browser without WebAssembly or WebGL gets a plain message instead of the game', async () => {
  const browser = await launch();
  try {
    for (const [missing, why] of [['WebAssembly', /WebAssembly/], ['WebGLRenderingContext', /WebGL/]]) {
      const page = await phonePage(browser);
      await page.evaluateOnNewDocument((name) => { delete window[name]; }, missing);
      await page.goto(server.url, { waitUntil: 'load' });
      assert.equal(await page.$eval('#message h1', (h) => h.textContent), 'This browser cannot run the game', missing);
      assert.match(await page.$eval('#message p', (p) => p.textContent), why);
      assert.equal(await page.evaluate(() => !!window.Module), false, `${missing}: the game was loaded anyway`);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test('store links open in a new tab, and the game stays', () => withGame(async (page, browser) => {
  const opened = new Promise((resolve) => browser.on('targetcreated', (t) => t.type() === 'page' && resolve(t.url())));
  await tap(page, 472, 50); // more games: the developer's store page
  assert.match(await opened, /^https:\/\/store\.example\.com\/store\/apps\/dev\?id=/);
  assert.equal(page.isClosed(), false);
}));

test('a desktop browser: a mouse click equips, the wheel scrolls the items panel', () => withGame(async (page) => {
  const click = async (x, y) => { const p = await toPage(page, x, y); await page.mouse.click(p.x, p.y); };
  await click(149 + 98 * 3, 1135); // Skin group: the fourth skin
  await waitForStored(page, '/data/DressUpSaveData', (t) => typeof t === 'string' && /"slotName":"Skin"/.test(t));
  await openPage(page, PAGES.clothes);
  await group(page, 1); // Tops: nine items, more than the row shows
  await settle(page);
  const row = async () => { const img = await shot(page); return Promise.all([150, 250, 350, 450, 550].map((x) => img.at(x, 1135))); };
  const before = await row();
  const p = await toPage(page, 360, 1135);
  await page.mouse.move(p.x, p.y);
  await page.mouse.wheel({ deltaY: 300 });
  await settle(page);
  assert.notDeepEqual(await row(), before, 'the wheel did not move the items row');
}));

test('a new build replaces the offline copy: its own cache, and the old one dropped', async () => {
  const root = mkdtempSync(join(tmpdir(), 'dressup-web-'));
  cpSync(WEB, root, { recursive: true });
  const copy = await serve(root);
  const browser = await launch();
  const cached = (page) => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return caches.keys();
  });
  try {
    const page = await phonePage(browser);
    await openGame(page, copy.url);
    await page.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 60000, polling: 200 });
    const [first] = await cached(page);
    // A new build: the page changed, so finish.py names a new version.
    writeFileSync(join(root, 'page.css'), readFileSync(join(root, 'page.css'), 'utf8') + '\n/* next build */\n');
    execFileSync('python3', [join(SOURCE, 'web/finish.py'), SOURCE, root, '--keep-page']);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(async (old) => { const k = await caches.keys(); return k.length === 1 && k[0] !== old; },
      { timeout: 60000, polling: 200 }, first);
    const [second] = await cached(page);
    assert.notEqual(second, first);
    assert.match(second, /^dressup-[0-9a-f]{16}(-mt)?$/);
    const css = await page.evaluate(async (name) => {
      const hit = await (await caches.open(name)).match('page.css');
      return hit ? hit.text() : '';
    }, second);
    assert.match(css, /next build/, 'the new cache holds the old page');
  } finally {
    await browser.close();
    copy.close();
    rmSync(root, { recursive: true, force: true });
  }
});

test('with nothing to draw the page stops asking for animation frames; a touch wakes it and is answered', () => withGame(async (page) => {
  await page.waitForFunction(() => document.documentElement.dataset.idle === '1', { timeout: 10000, polling: 100 });
  const asked = () => page.evaluate(() => window.framesAsked);
  const a = await asked();
  await sleep(2000);
  // At the browser's pace it would be about 120.
  assert.ok((await asked()) - a <= 2, `an idle page asked for ${(await asked()) - a} animation frames in 2 s`);
  await tap(page, 149 + 98 * 3, 1135); // a skin
  await waitForStored(page, '/data/DressUpSaveData', (t) => typeof t === 'string' && /"slotName":"Skin"/.test(t));
  assert.ok((await asked()) - a > 2, 'the touch did not bring the frames back');
}, '', () => {
  window.framesAsked = 0;
  const real = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { window.framesAsked++; return real(f); };
}));

// The picture answering a press is drawn in the press's own event, not at the next animation
// frame: by the time that frame starts, it is already drawn (and the browser shows it then).
test('a press is answered by a frame drawn at once, before the next animation frame', () => withGame(async (page) => {
  const presses = [
    ['a finger', 'touchend', async (p) => { const f = await page.touchscreen.touchStart(p.x, p.y); await sleep(80); await f.end(); }],
    ['the mouse', 'mouseup', async (p) => { await page.mouse.move(p.x, p.y); await page.mouse.down(); await sleep(80); await page.mouse.up(); }],
  ];
  for (const [i, [what, lift, press]] of presses.entries()) {
    await page.evaluate((type) => {
      window.press = { at: 0, drawnByNextFrame: null };
      window.addEventListener(type, () => (window.press.at = performance.now()), { capture: true, once: true });
    }, lift);
    await press(await toPage(page, 149 + 98 * (i + 1), 1135)); // an item: it goes on at the lift
    await page.waitForFunction(() => window.press.drawnByNextFrame !== null, { timeout: 10000, polling: 20 });
    const r = await page.evaluate(() => window.press);
    assert.ok(r.drawnByNextFrame > r.at, `${what}: nothing was drawn between the press and the next animation frame`);
    await settle(page);
  }
}, '', () => {
  const real = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => real((t) => {
    const p = window.press;
    if (p && p.at && p.drawnByNextFrame === null) p.drawnByNextFrame = Module.lastShown;
    f(t);
  });
}));
