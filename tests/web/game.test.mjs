// The web build in a real browser: Debian's chromium, headless, as a phone (390x844, device
// scale 3, touch). Run by tests/web/run (and so by bash scripts/test).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  serve, launch, phonePage, openGame, settle, tap, shot, near, hex, errorLines, waitForLine,
  waitForStored, storedFiles, untilPlayable, toPage, openPage, PAGES, group, item,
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
    // Pixel for pixel, as the desktop's restore test compares: within 8 levels, an edge a pixel
    // aside matching, the eyes left out (drawn from a raster of another size after a close zoom,
    // a raster-cache matter).
    const ratio = before.width / 360;
    const a = await toPage(page, 300, 170), b = await toPage(page, 420, 260);
    const eyes = (x, y) => x >= a.x * ratio && x <= b.x * ratio && y >= a.y * ratio && y <= b.y * ratio;
    let off = 0, where = null;
    for (let i = 0; i < before.px.length; i += 4) {
      const x = (i / 4) % before.width, y = Math.floor(i / 4 / before.width);
      if (eyes(x, y)) continue;
      // An edge drawn a device pixel aside matches too (the desktop's blend radius of 1).
      let match = false;
      for (let dy = -1; dy <= 1 && !match; dy++)
        for (let dx = -1; dx <= 1 && !match; dx++) {
          const j = i + 4 * (dy * before.width + dx);
          if (j >= 0 && j < before.px.length && [0, 1, 2].every((k) => Math.abs(before.px[i + k] - afterReload.px[j + k]) <= 8)) match = true;
        }
      if (!match) (off += 1), (where = where || `${x},${y}`);
    }
    // In the browser the hair's edges also come back from rasters of another size (about 0.5%
    // of the picture after the zooms above); a lost or wrong item changes far more than 1%.
    assert.ok(off <= before.width * before.height / 100,
      `the reloaded picture differs from the one before at ${off} device pixels, first at ${where}`);
    assert.deepEqual(errorsBefore, [], 'error lines in the console during the session');
    assert.deepEqual(errorLines(page), [], 'error lines in the console after the reload');
  } finally {
    await browser.close();
  }
});
