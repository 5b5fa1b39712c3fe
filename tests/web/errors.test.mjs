// Bad input in the browser says what the desktop says: the same warning and error lines for a
// damaged save file (which is kept aside, not lost) and for a missing asset (the game does not
// start, and the page says so).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SOURCE, serve, launch, phonePage, waitForFrames, untilPlayable, waitForStored, waitForLine, settle, tap } from './lib.mjs';

const NATIVE = process.env.DRESSUP_NATIVE ||
  ['build/test/dressup', 'build/release/dressup'].map((p) => join(SOURCE, p)).find((p) => existsSync(p));
const BROKEN = '{"equippedItems":[{"slotName":';
let server;
before(async () => { server = await serve(); });
after(() => server && server.close());

// The desktop's warning and error lines for the same start, with its folders named as the page's.
function desktopLines(args, folders) {
  const log = join(folders.tmp, 'log');
  try {
    execFileSync(NATIVE, ['--headless', '--frames', '5', '--log', log, ...args],
      { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  } catch (e) { /* a start that fails still wrote its log */ }
  let text = readFileSync(log, 'utf8');
  for (const [from, to] of folders.rename) text = text.split(from).join(to);
  return comparable(text.split('\n'));
}
// Timestamps in the kept-aside name differ between the two runs.
const comparable = (lines) => lines.filter((l) => /^(warning|error)\t/.test(l) && !/전면 광고 준비 안됨/.test(l))
  .map((l) => l.replace(/damaged-\d{8}-\d{6}(-\d+)?/g, 'damaged-TIME'));
const pageLines = (page) => comparable(page.lines.map((l) => l.text));

test('a damaged save file: the desktop\'s lines, the file kept aside in IndexedDB, the game starts', async () => {
  assert.ok(NATIVE, 'no desktop build to compare with (build/test or build/release)');
  const tmp = mkdtempSync(join(tmpdir(), 'dressup-web-'));
  const browser = await launch();
  try {
    mkdirSync(join(tmp, 'data'));
    writeFileSync(join(tmp, 'data/DressUpSaveData'), BROKEN);
    const want = desktopLines(['--data-dir', join(tmp, 'data')], { tmp, rename: [[join(tmp, 'data'), '/data']] });
    assert.ok(want.some((l) => l.includes('is damaged')), `the desktop run said nothing of the damage: ${want}`);

    // The damaged file as a previous session would have left it: a change not yet in IndexedDB.
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument((text) => {
      if (!sessionStorage.getItem('planted')) {
        sessionStorage.setItem('planted', '1');
        localStorage.setItem('dressup-journal:/data/DressUpSaveData', JSON.stringify({ data: btoa(text) }));
      }
    }, BROKEN);
    await page.goto(server.url, { waitUntil: 'load' });
    await waitForFrames(page);
    await settle(page);
    assert.deepEqual(pageLines(page), want);
    const files = await waitForStored(page, '/data/DressUpSaveData', (t, all) =>
      Object.keys(all).some((k) => k.startsWith('/data/DressUpSaveData.damaged-')));
    const aside = Object.keys(files).find((k) => k.startsWith('/data/DressUpSaveData.damaged-'));
    assert.equal(files[aside], BROKEN, 'the damaged file was not kept whole');
  } finally {
    await browser.close();
    rmSync(tmp, { recursive: true, force: true });
  }
});

test('a missing asset: the desktop\'s error line, and the page says the game could not start', async () => {
  assert.ok(NATIVE, 'no desktop build to compare with (build/test or build/release)');
  const tmp = mkdtempSync(join(tmpdir(), 'dressup-web-'));
  const browser = await launch();
  try {
    const asset = 'art/items/tops/tee_heart.svg';
    cpSync(join(SOURCE, 'content'), join(tmp, 'content'), { recursive: true });
    rmSync(join(tmp, 'content', asset));
    const want = desktopLines(['--content', join(tmp, 'content'), '--data-dir', join(tmp, 'data')],
      { tmp, rename: [[join(tmp, 'content'), '/content'], [join(tmp, 'data'), '/data']] });
    assert.ok(want.some((l) => l.includes('is missing')), `the desktop run said nothing of the asset: ${want}`);

    const page = await phonePage(browser);
    await page.evaluateOnNewDocument((path) => { window.dressupBeforeStart = (FS) => FS.unlink(path); }, `/content/${asset}`);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.state === 'failed', { timeout: 60000 });
    assert.deepEqual(pageLines(page), want);
    assert.match(await page.$eval('#message h1', (h) => h.textContent), /could not start/);
  } finally {
    await browser.close();
    rmSync(tmp, { recursive: true, force: true });
  }
});

test('storage the browser refuses: the save reports its failure, never success', async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    // A full (or switched-off) storage: every write to it throws, as browsers do past the quota.
    await page.evaluateOnNewDocument(() => {
      Storage.prototype.setItem = function () { throw new DOMException('the quota has been exceeded', 'QuotaExceededError'); };
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await untilPlayable(page);
    await tap(page, 149 + 98 * 3, 1135); // a skin: the outfit changes and is saved
    const line = await waitForLine(page, /\[SaveComplete\] /);
    assert.match(line, /^error\t\[SaveComplete\] 저장 실패: File Write Error: the browser would not keep \/data\/DressUpSaveData/);
    assert.ok(!page.lines.some((l) => /\[SaveComplete\] 저장 성공/.test(l.text)), 'a refused save reported success');
  } finally {
    await browser.close();
  }
});

test('a save whose copy to IndexedDB never finished comes back from the journal at the next load', async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    // The first visit's copies to IndexedDB never finish (as if the tab closed at once).
    await page.evaluateOnNewDocument(() => {
      if (sessionStorage.getItem('visited')) return;
      sessionStorage.setItem('visited', '1');
      IDBObjectStore.prototype.put = function () { throw new DOMException('closing', 'AbortError'); };
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await untilPlayable(page);
    await tap(page, 149 + 98 * 3, 1135); // a skin
    await waitForLine(page, /\[SaveComplete\] 저장 성공/);
    const saved = await page.evaluate(() => localStorage.getItem('dressup-journal:/data/DressUpSaveData'));
    assert.ok(saved, 'the save is not in the journal');
    page.lines = [];
    await page.reload({ waitUntil: 'load' });
    await waitForFrames(page);
    await waitForLine(page, /\[LoadDone\] 저장된 데이터 로드 성공/);
    const files = await waitForStored(page, '/data/DressUpSaveData', (t) => typeof t === 'string' && /"slotName":"Skin"/.test(t));
    assert.equal(files['/data/DressUpSaveData'], atob(JSON.parse(saved).data));
  } finally {
    await browser.close();
  }
});
