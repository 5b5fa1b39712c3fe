// The web build in a real browser: Debian's chromium, headless, as a phone (360x640, device
// scale 3, touch). Run by tests/web/run (and so by bash scripts/test).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  serve, launch, phonePage, openGame, settle, tap, shot, near, hex, errorLines, waitForLine,
  waitForStored, storedFiles, untilPlayable, toPage, openPage, PAGES, group, item, sleep, GAME_W, GAME_H,
} from './lib.mjs';

const SAVE = '/data/DressUpSaveData';
const PREFS = '/data/prefs.json';
let server;

before(async () => { server = await serve(); });
after(() => server && server.close());

// The default T-shirt (white) covers both sleeves, outside the heart and the hair; the desktop
// tests check the same spots.
const SLEEVES = [[273, 403], [446, 403], [272, 397], [446, 397]];

async function colours(page, points) {
  const img = await shot(page);
  return Promise.all(points.map(([x, y]) => img.at(x, y)));
}

const names = (text, name) => typeof text === 'string' && text.includes(`"itemName":"${name}"`);

test('a phone plays: first frame, equip, take off, unlock through the rewarded ad, all back after a reload', async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await openGame(page, server.url);
    await settle(page);
    for (const c of await colours(page, SLEEVES)) assert.ok(near(c, '#ffffff'), `the default T-shirt is not on: ${hex(c)}`);
    // The page itself neither scrolls nor zooms under a finger.
    assert.equal(await page.$eval('body', (b) => getComputedStyle(b).touchAction), 'none');

    // Clothes page, Tops group: TeeStripes, saved in IndexedDB once it is on.
    await openPage(page, PAGES.clothes);
    await group(page, 1);
    await item(page, 1);
    await waitForStored(page, SAVE, (t) => names(t, 'TeeStripes'));

    // A touch on the shirt on the figure asks whether to take it off; yes does.
    await settle(page);
    await tap(page, 360, 628);
    await settle(page);
    await tap(page, 490, 712);
    await waitForStored(page, SAVE, (t) => t && !names(t, 'TeeStripes'));
    // An empty shirt slot gets the default T-shirt back at the next start (defaults are never
    // saved), so the tank top fills it for the picture after the reload.
    await item(page, 3);
    await waitForStored(page, SAVE, (t) => names(t, 'TankMint'));

    // Dresses group: the locked PrincessGown unlocks through the simulated rewarded ad.
    await group(page, 2);
    await waitForLine(page, /\[AdManager\] 리워드 광고 로드 완료/, 0, 15000);
    await settle(page);
    await item(page, 3);
    await settle(page);
    const asked = page.lines.length;
    await tap(page, 360, 730);
    await waitForLine(page, /\[ads-sim\] rewarded .*: reward granted/, asked, 20000);
    await tap(page, 611, 242);
    await waitForStored(page, PREFS, (t) => typeof t === 'string' && t.includes('"unlock:PrincessGown"'));
    await settle(page);
    await item(page, 3);
    await waitForStored(page, SAVE, (t) => names(t, 'PrincessGown'));

    // Back to the first page, as a start shows it, then the picture before and after a reload.
    await openPage(page, PAGES.face);
    await settle(page, 1500);
    const before = await shot(page, 'before_reload');
    const errorsBefore = errorLines(page);
    await page.reload({ waitUntil: 'load' });
    page.lines = [];
    await untilPlayable(page);
    await settle(page, 1500);
    const afterReload = await shot(page, 'after_reload');
    const files = await storedFiles(page);
    assert.ok(names(files[SAVE], 'PrincessGown'), 'the reload lost the gown');
    assert.ok(files[PREFS].includes('"unlock:PrincessGown"'), 'the reload lost the unlock');
    // Pixel for pixel: the page's rasters are made for the size they are drawn at, so the same
    // outfit at rest is the same picture, the ad banner's strip included. Only the undo button
    // may differ: the session's presses can be undone, the reload's history starts empty.
    const k = before.width / GAME_W;
    const undo = { x0: 620 * k, y0: 770 * k, x1: 712 * k, y1: 862 * k };
    let off = 0, where = null;
    for (let i = 0; i < before.px.length; i += 4) {
      const x = (i / 4) % before.width, y = Math.floor(i / 4 / before.width);
      if (x >= undo.x0 && x < undo.x1 && y >= undo.y0 && y < undo.y1) continue;
      if (before.px[i] !== afterReload.px[i] || before.px[i + 1] !== afterReload.px[i + 1] || before.px[i + 2] !== afterReload.px[i + 2])
        (off += 1), (where = where || `${x},${y}`);
    }
    assert.equal(off, 0, `the reloaded picture differs from the one before at ${off} device pixels, first at ${where}`);
    assert.deepEqual(errorsBefore, [], 'error lines in the console during the session');
    assert.deepEqual(errorLines(page), [], 'error lines in the console after the reload');
  } finally {
    await browser.close();
  }
});

test('several fingers: the UI takes each one, the figure\'s gestures only the first', async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await openGame(page, server.url);
    await openPage(page, PAGES.clothes);
    await group(page, 1);
    await item(page, 1);
    await waitForStored(page, SAVE, (t) => names(t, 'TeeStripes'));
    await settle(page);
    const at = async (x, y) => { const p = await toPage(page, x, y); return page.touchscreen.touchStart(p.x, p.y); };
    const frames = () => sleep(150);
    const SHIRT = [360, 628], WALL = [650, 760];

    // A touch-down on the shirt asks to take it off, but only the first finger's: with one
    // finger resting on the wall, a second one on the shirt asks nothing.
    const still = await shot(page);
    const rest = await at(...WALL);
    await frames();
    const second = await at(...SHIRT);
    await frames();
    await second.end();
    await settle(page);
    assert.ok(still.px.equals((await shot(page)).px), 'a second finger on the figure did something');

    // The panels take every finger: with the first still on the wall, a second presses an item.
    const press = await at(149 + 98 * 2, 1135);
    await frames();
    await press.end();
    await waitForStored(page, SAVE, (t) => names(t, 'TeeCat'));
    await rest.end();
    await settle(page);

    // Alone, a finger on the shirt asks; yes takes it off.
    const alone = await at(...SHIRT);
    await frames();
    await alone.end();
    await settle(page);
    await tap(page, 490, 712);
    await waitForStored(page, SAVE, (t) => t && !names(t, 'TeeCat'));
    assert.deepEqual(errorLines(page), []);
  } finally {
    await browser.close();
  }
});

// A press runs the game's frame inside its own event. Presses from the page's first moment
// (before the game has started, between its set-up and its first frame, while the folder's
// copy to IndexedDB is under way) and again through each reload must leave the console clean
// and the game playing, in both builds.
const pressFromTheStart = (gameW, gameH) => {
  // The wall, the first two groups and their first three items (none locked: no question).
  const spots = [[650, 760], [149, 1028], [247, 1028], [149, 1135], [247, 1135], [345, 1135]];
  let n = 0;
  const press = () => {
    const c = document.getElementById('canvas');
    if (!c || c.hidden) return;
    const b = c.getBoundingClientRect();
    const k = Math.min(b.width / gameW, b.height / gameH);
    const [gx, gy] = spots[n++ % spots.length];
    const x = b.x + (b.width - gameW * k) / 2 + gx * k, y = b.y + (b.height - gameH * k) / 2 + gy * k;
    const t = new Touch({ identifier: 0, target: c, clientX: x, clientY: y });
    c.dispatchEvent(new TouchEvent('touchstart', { touches: [t], changedTouches: [t], bubbles: true, cancelable: true }));
    c.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [t], bubbles: true, cancelable: true }));
  };
  // From the page's start until 2 s after the game's first frame.
  const until = () => !(window.Module && Module.firstShown && performance.now() - Module.firstShown > 2000);
  const timer = setInterval(() => (until() ? press() : clearInterval(timer)), 3);
  const frame = () => { press(); if (until()) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  window.pressesMade = () => (until() ? 0 : n);
};

for (const plain of [false, true]) {
  test(`presses from the page's first moment and through reloads leave the game playing (${plain ? 'plain' : 'threaded'} build)`, async () => {
    const own = await serve(undefined, { isolated: !plain });
    const browser = await launch();
    try {
      const page = await phonePage(browser);
      await page.evaluateOnNewDocument(pressFromTheStart, GAME_W, GAME_H);
      for (let load = 0; load < 3; load++) {
        if (load === 0) await page.goto(own.url, { waitUntil: 'load' });
        else await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.pressesMade && window.pressesMade() > 0, { timeout: 60000, polling: 100 });
        await untilPlayable(page);
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'running', `load ${load}`);
        assert.deepEqual(errorLines(page), [], `error lines in the console, load ${load}`);
      }
      // Still answering: a press on another group draws its items.
      const drawn = await page.evaluate(() => Module.framesShown);
      await group(page, 3);
      await page.waitForFunction((n) => Module.framesShown > n, { timeout: 5000 }, drawn);
      assert.deepEqual(errorLines(page), []);
    } finally {
      await browser.close();
      own.close();
    }
  });
}
