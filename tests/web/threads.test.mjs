// The two builds: served cross-origin isolated (as scripts/web --serve does) the page runs the
// threaded build and its rasters are made on web workers; served plainly it runs the build
// without threads, rasters made between frames. Both must play and draw the same pictures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, phonePage, openGame, openPage, settle, shot, near, hex, errorLines, waitForStored, PAGES, group, item } from './lib.mjs';

const servers = {};
before(async () => {
  servers.threads = await serve(undefined, { isolated: true });
  servers.plain = await serve(undefined, { isolated: false });
});
after(() => Object.values(servers).forEach((s) => s.close()));

const SLEEVES = [[273, 403], [446, 403]];

// Plays the same few steps and returns the pictures along the way.
async function play(kind) {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await openGame(page, servers[kind].url);
    const how = await page.evaluate(() => ({
      isolated: self.crossOriginIsolated, build: Module.gameBuild,
      script: [...document.scripts].map((s) => s.src.split('/').pop()).filter((n) => n.startsWith('dressup')),
    }));
    const first = await shot(page, `${kind}_first`);
    for (const [x, y] of SLEEVES) {
      const c = await first.at(x, y);
      assert.ok(near(c, '#ffffff'), `${kind}: the default T-shirt is not on: ${hex(c)}`);
    }
    // The Clothes page, the Dresses group, a dress: new pictures at the full view.
    await openPage(page, PAGES.clothes);
    await group(page, 2);
    await settle(page);
    await item(page, 0);
    await waitForStored(page, '/data/DressUpSaveData', (t) => typeof t === 'string' && t.includes('"itemName":"SundressDaisy"'));
    await settle(page, 1000);
    const dressed = await shot(page, `${kind}_dressed`);
    const onThreads = await page.evaluate(() => Module._dressup_jobs_on_threads());
    assert.deepEqual(errorLines(page), [], `${kind}: error lines in the console`);
    return { how, first, dressed, onThreads };
  } finally {
    await browser.close();
  }
}

function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.px.length; i += 4)
    if ([0, 1, 2].some((k) => Math.abs(a.px[i + k] - b.px[i + k]) > 2)) n++;
  return n;
}

test('isolated, the threaded build rasterizes on web workers; plainly served, the plain build between frames; the pictures match', async () => {
  const threads = await play('threads');
  const plain = await play('plain');
  assert.deepEqual(threads.how, { isolated: true, build: 'threads', script: ['dressup-mt.js'] });
  assert.deepEqual(plain.how, { isolated: false, build: 'plain', script: ['dressup.js'] });
  assert.ok(threads.onThreads > 0, 'the threaded build made no raster on a worker');
  assert.equal(plain.onThreads, 0);
  // Sharp rasters are the same whoever makes them.
  assert.equal(differing(threads.first, plain.first), 0, 'the first frames differ between the builds');
  assert.equal(differing(threads.dressed, plain.dressed), 0, 'the dressed pictures differ between the builds');
});
