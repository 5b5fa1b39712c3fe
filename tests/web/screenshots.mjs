// The README's pictures of the phone-sized page: node tests/web/screenshots.mjs (after
// bash scripts/web) writes docs/screenshots/web_*.png at 360x640 CSS pixels (a 9:16 phone).
import { join } from 'node:path';
import { SOURCE, serve, launch, phonePage, openGame, openPage, settle, tap, waitForLine } from './lib.mjs';

const out = (name) => join(SOURCE, 'docs/screenshots', `web_${name}.png`);
const server = await serve();
const browser = await launch();
try {
  const page = await phonePage(browser);
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await openGame(page, server.url);
  await waitForLine(page, /\[AdManager\] 리워드 광고 로드 완료/, 0, 15000);
  await settle(page, 1000);
  await page.screenshot({ path: out('first_start') });
  // Clothes page, Dresses group, the locked gown: the unlock question.
  await openPage(page, 716);
  await tap(page, 149 + 98 * 2, 1028);
  await settle(page, 1000);
  await tap(page, 149 + 98 * 0, 1135);
  await settle(page, 1000);
  await page.screenshot({ path: out('dress') });
  await tap(page, 149 + 98 * 3, 1135);
  await settle(page, 1000);
  await page.screenshot({ path: out('unlock_question') });
  await tap(page, 360, 836); // no
  await settle(page, 1000);
  await tap(page, 666, 50); // exit
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended');
  await page.screenshot({ path: out('thanks') });
} finally {
  await browser.close();
  server.close();
}
