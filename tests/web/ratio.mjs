// The browser test of the page at device pixel ratios where the frame's width at its whole scale
// is no whole number of CSS pixels (a desktop at 150 % or 300 %): every game pixel must be a
// uniform square of device pixels, with no column lost or drawn a pixel wider.
import { join } from 'node:path';
import { grabCanvas } from './phone.mjs';
import { humanScriptUpTo } from './frame.mjs';

// 640 × scale / ratio: 853.3, 853.3 and 1066.7 CSS pixels.
const kCases = [
  { ratio: 1.5, width: 900, height: 700, scale: 2 },
  { ratio: 3, width: 900, height: 700, scale: 4 },
  { ratio: 3, width: 1100, height: 850, scale: 5 },
];

export async function ratioLane(browser, url, tools) {
  const { out, source, runHeadless, compareShot, check } = tools;
  // The welcome screen: its panel's close dots show a column drawn too wide or lost.
  const script = humanScriptUpTo(source, out, 'welcome', 'ratio_welcome.keys');
  const expected = runHeadless(script, join(out, 'expected-ratio'));
  for (const c of kCases) {
    const lane = `ratio-${c.ratio}-scale-${c.scale}`;
    const context = await browser.newContext({ viewport: { width: c.width, height: c.height }, deviceScaleFactor: c.ratio });
    try {
      const page = await context.newPage();
      page.on('pageerror', (error) => check(lane, 'no script error', false, error.message));
      await page.goto(url);
      await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0);
      // The canvas is the frame and a black column either side (page.js).
      const scale = await page.evaluate(() => Math.round(document.getElementById('screen').getBoundingClientRect().width * window.devicePixelRatio) / 642);
      check(lane, `${c.width} x ${c.height}: the frame at ${c.scale} device pixels a game pixel`, scale === c.scale, `scale ${scale}`);
      await page.waitForTimeout(2000);
      await compareShot(lane, page, 'welcome', expected.dir, true, grabCanvas);
    } finally {
      await context.close();
    }
  }
}
