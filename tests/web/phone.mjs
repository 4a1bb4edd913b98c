// The browser tests of the page on an emulated phone: the whole 5 x 5 human game played by taps on
// the on-screen keys alone (names through the name field, as the system keyboard types them), in
// portrait and in landscape, each frame handed to korvanel-judge with the headless runner's; the
// whole frame and every key on the screen without scrolling, at a whole scale of device pixels.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cropPng } from './png_crop.mjs';

// The buttons' names by the key names of the judge's plan.
const buttonOf = (key) => (key === 'Escape' ? 'Esc' : /^([A-I1-9]|Enter|Backspace)$/.test(key) ? key : null);

// human_5x5.keys with the keys no button types made tappable: the chords typed as the plain line
// they make, the key that stops the victory animation a letter of the board. The runner plays the
// same script, so the frames it gives are the frames these taps must give.
function tapScript(source, out) {
  const text = readFileSync(join(source, 'tests/e2e/human_5x5.keys'), 'utf8');
  const lines = text.split('\n').map((line) => line.replace(/^key <Ctrl\+F7><Alt\+M><Ctrl\+F8>2\b.*/, 'key D2E2')
    .replace(/^key x\b.*/, 'key A'));
  if (!lines.includes('key D2E2') || !lines.includes('key A')) throw new Error('human_5x5.keys changed: update tapScript');
  const path = join(out, 'phone_5x5.keys');
  writeFileSync(path, lines.join('\n'));
  return path;
}

// Taps a command's keys; returns the wait marked just before the last and the page time just
// after it. A command with a character no button has goes through the name field, its Enter by
// the button.
async function tapKeys(page, keys, markWait) {
  const since = {};
  const viaField = keys.some((key) => key.length === 1 && buttonOf(key) === null);
  const now = () => page.evaluate(() => performance.now());
  // The command as taps: runs of characters for the field, and buttons.
  const taps = [];
  for (const key of keys) {
    if (viaField && key.length === 1) {
      if (taps.length && taps[taps.length - 1].text !== undefined) taps[taps.length - 1].text += key;
      else taps.push({ text: key });
    } else {
      const name = buttonOf(key);
      if (name === null) throw new Error(`no button types ${key}`);
      taps.push({ name });
    }
  }
  for (const [index, tap] of taps.entries()) {
    if (index === taps.length - 1) since.blocked = await markWait(page);
    if (tap.text !== undefined) {
      // The game reads a name: the page has put the focus in the field by itself, for the system
      // keyboard to come up; nothing is tapped for it.
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'touch-text', null,
        { timeout: 5000 }).catch(() => { throw new Error('the name field has no focus while the game reads a name'); });
      await page.keyboard.insertText(tap.text);
    } else {
      await page.getByRole('button', { name: tap.name, exact: true }).tap();
    }
  }
  since.polled = await now();
  return since;
}

// The canvas as shown, in device pixels: a whole screenshot cut where the canvas is painted.
// Chromium paints it from the whole CSS pixel nearest its box's corner, as wide as the box in
// device pixels (seen with a test card of alternate columns at 3 device pixels a CSS pixel).
export async function grabCanvas(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const d = window.devicePixelRatio;
    return { x: Math.round(r.left) * d, y: Math.round(r.top) * d, width: Math.round(r.width * d), height: Math.round(r.height * d) };
  });
  return cropPng(await page.screenshot({ type: 'png' }), box.x, box.y, box.width, box.height);
}

// Whether the page scrolls, the canvas is whole on the screen at a whole scale of device pixels,
// and every button is on the screen and a thumb's size.
async function layoutOf(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= window.innerWidth + 0.01 && b.bottom <= window.innerHeight + 0.01;
    const buttons = [...document.querySelectorAll('#touch-keys button, #touch-text')].map((b) => b.getBoundingClientRect());
    const root = document.scrollingElement;
    return {
      scrolls: root.scrollWidth > window.innerWidth || root.scrollHeight > window.innerHeight,
      canvasInside: inside(r),
      // The canvas is the frame and a black column either side (page.js).
      scale: Math.round(r.width * window.devicePixelRatio) / 642,
      heightScale: Math.round(r.height * window.devicePixelRatio) / 480,
      buttons: buttons.length,
      smallest: Math.min(...buttons.map((b) => Math.min(b.width, b.height))),
      offScreen: buttons.filter((b) => !inside(b)).length,
    };
  });
}

export async function phoneLane(browser, url, tools, orientation) {
  const { out, source, runHeadless, planOf, atKeyWait, markWait, compareShot, check, endsWithCode } = tools;
  const lane = `phone-${orientation}`;
  const viewport = orientation === 'portrait' ? { width: 390, height: 844 } : { width: 844, height: 390 };
  const script = tapScript(source, out);
  const expected = runHeadless(script, join(out, 'expected-phone'));
  const context = await browser.newContext({ viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  page.on('pageerror', (error) => check(lane, 'no script error', false, error.message));
  if (process.env.KORVANEL_WEB_DEBUG) page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0);
  if (process.env.KORVANEL_WEB_DEBUG) await page.evaluate(() => { const p = window.korvanel.press; window.korvanel.press = (e) => { console.log('press', e.code, e.key); p(e); }; });

  const layout = await layoutOf(page);
  // Portrait's 1,170 device pixels across hold the frame once; landscape's 1,170 down, twice.
  const wantedScale = orientation === 'portrait' ? 1 : 2;
  check(lane, 'the page does not scroll', !layout.scrolls);
  check(lane, 'the whole frame is on the screen', layout.canvasInside);
  check(lane, `the frame at ${wantedScale} device pixels a game pixel`, layout.scale === wantedScale && layout.heightScale === wantedScale,
    `scale ${layout.scale} x ${layout.heightScale}`);
  check(lane, 'every on-screen key, on the screen, at least 44 CSS pixels', layout.buttons === 22 && layout.offScreen === 0 && layout.smallest >= 44,
    `${layout.buttons} keys, ${layout.offScreen} off the screen, the smallest ${layout.smallest.toFixed(1)} px`);

  let stars = false;
  let lastAt = Date.now();
  let sentAt = { blocked: 0, polled: 0 };
  let firstTap = true;
  for (const command of planOf(script)) {
    if (command.kind === 'step') {
      if (command.name === 'stars') stars = true;
      if (command.name === 'victory') await page.waitForTimeout(500);
      continue;
    }
    const timed = command.afterMs !== undefined || command.atMs !== undefined;
    if (timed) {
      const wait = command.afterMs !== undefined ? command.afterMs : command.atMs;
      await new Promise((r) => setTimeout(r, Math.max(0, lastAt + wait - Date.now())));
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    } else {
      await atKeyWait(page, true, sentAt);
    }
    lastAt = Date.now();
    if (command.kind === 'shot') {
      await compareShot(lane, page, command.name, expected.dir, stars, grabCanvas);
      stars = false;
      continue;
    }
    sentAt = await tapKeys(page, command.keys, markWait);
    if (firstTap) {
      firstTap = false;
      const started = await page.waitForFunction(() => window.korvanel.audio.runs >= 1, null, { timeout: 5000 }).then(() => true, () => false);
      check(lane, 'the sound output starts with the first tap', started);
    }
  }
  await endsWithCode(lane, page, 0);
  // A key from a physical keyboard hides the on-screen keys.
  await page.keyboard.press('Shift');
  const hidden = await page.evaluate(() => document.getElementById('touch-keys').hidden);
  check(lane, 'a physical key hides the on-screen keys', hidden);
  await context.close();
}
