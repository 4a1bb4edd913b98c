// The page's own faults, tried in Chromium as a hostile or unlucky visitor would: memory over many
// games in one page, the browser's zoom keys, a game under way lost by a reload, the page while the
// module loads, the end page's link, the page opened from a file, and the page under its own
// Content-Security-Policy and under a host's strict one. Called by browser_test.mjs,
// which hands over its helpers; each lane is one of its lanes.
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { serve, stop } from './offline.mjs';

// A game from its welcome screen to its end page: 1 ends the welcome screen, Esc the setup screen.
async function quickGame(page) {
  await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0, null, { timeout: 20000 });
  await page.keyboard.press('1');
  await page.waitForFunction(() => !!(window.korvanel.host.wakeOnKey && window.korvanel.host.wake), null, { timeout: 10000 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.korvanel.ended, null, { timeout: 10000 });
}

// After a collection: the JavaScript heap, the event listeners, and how many games' modules (each
// with its WebAssembly memory) are still alive.
async function memoryNow(cdp, page) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
  const modules = await page.evaluate(() => window.__modules.filter((r) => r.deref() !== undefined).length);
  return { heapMiB: m.JSHeapUsedSize / 1048576, listeners: m.JSEventListeners, modules };
}

// Measured over 19 further games: +0.23 MiB of JavaScript heap with the port closed at the end,
// +1.41 MiB with every old host kept alive (then also +1 listener and a 16 MiB memory a game).
const kGames = 20;
const kHeapGrowthMiB = 0.75;

async function memoryLane({ browser, url, check, newGamePage }) {
  const lane = 'memory';
  const { context, page } = await newGamePage(browser, url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.evaluate(() => { window.__modules = []; });
  let first = null;
  for (let game = 1; game <= kGames; ++game) {
    if (game > 1) await page.keyboard.press('Enter');  // "Play again"
    await page.waitForFunction(() => window.korvanel.host && !window.korvanel.ended && window.korvanel.host.module.HEAPU8,
      null, { timeout: 20000 });
    await page.evaluate(() => window.__modules.push(new WeakRef(window.korvanel.host.module)));
    await quickGame(page);
    if (game === 1) first = await memoryNow(cdp, page);
  }
  const last = await memoryNow(cdp, page);
  const growth = last.heapMiB - first.heapMiB;
  check(lane, `no game's module outlives its game over ${kGames} games`, last.modules === 1, `${last.modules} alive`);
  check(lane, `as many event listeners after ${kGames} games as after one`, last.listeners === first.listeners,
    `${first.listeners} then ${last.listeners}`);
  check(lane, `the JavaScript heap grows less than ${kHeapGrowthMiB} MiB over ${kGames - 1} games`, growth < kHeapGrowthMiB,
    `${first.heapMiB.toFixed(2)} then ${last.heapMiB.toFixed(2)} MiB`);
  await context.close();
}

// Keys a visitor means for the browser: zoom. Every other key stays the game's.
const kZoomKeys = ['Control+Equal', 'Control+Minus', 'Control+0', 'Control+Shift+Equal', 'Meta+Minus'];
const kGameKeys = ['Control+s', 'Control+1', 'Control+Shift+KeyI', 'Meta+s', 'a', 'F5'];

async function zoomLane({ browser, url, check, newGamePage }) {
  const lane = 'zoom';
  const { context, page } = await newGamePage(browser, url);
  await page.keyboard.press('1');
  await page.evaluate(() => {
    window.__left = [];
    document.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.__left.push(e.key); });
  });
  for (const key of kZoomKeys) await page.keyboard.press(key);
  const zoom = await page.evaluate(() => window.__left.splice(0));
  check(lane, 'Ctrl and Cmd with + - = 0 are left to the browser', zoom.length === kZoomKeys.length, `left ${zoom.join(' ')}`);
  for (const key of kGameKeys) await page.keyboard.press(key);
  const kept = await page.evaluate(() => window.__left.splice(0));
  check(lane, 'every other key is kept from the browser', kept.length === 0, kept.join(' '));
  await context.close();
}

// A reload asks first only while a game is under way: not on the welcome screen, not on the end page.
async function leaveLane({ browser, url, check, newGamePage }) {
  const lane = 'leave';
  const { context, page } = await newGamePage(browser, url);
  let asked = 0;
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'beforeunload') ++asked;
    dialog.dismiss().catch(() => {});
  });
  const reload = () => page.reload({ timeout: 3000 }).then(() => true, () => false);
  // A click lets the browser ask at all (it asks only a page the visitor has used); it is no key.
  await page.locator('#screen').click();
  const welcomeReloaded = await reload();
  check(lane, 'a reload on the welcome screen goes ahead without a question', welcomeReloaded && asked === 0, `asked ${asked}`);
  await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0);
  await page.keyboard.press('1');
  await page.evaluate(() => { window.__sameDocument = true; });
  await reload();
  const kept = await page.evaluate(() => window.__sameDocument === true && window.korvanel.host.running).catch(() => false);
  check(lane, 'a reload in a game under way asks first, and staying keeps the game', asked === 1 && kept, `asked ${asked}`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.korvanel.ended);
  const endReloaded = await reload();
  check(lane, 'a reload on the end page goes ahead without a question', endReloaded && asked === 1, `asked ${asked}`);
  await context.close();
}

// WCAG's contrast of two CSS colours (rgb() or rgba() text).
function contrast(a, b) {
  const luminance = (text) => {
    const [r, g, bl] = text.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// The page while the module comes over a slow link, its end page's link, and the page from a file.
async function wordsLane({ browser, url, site, check }) {
  const lane = 'words';
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  const page = await context.newPage();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/korvanel.wasm', async (route) => { await held; await route.continue(); });
  await page.goto(url);
  await page.waitForFunction(() => typeof createKorvanel === 'function');
  const loading = await page.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('message')).display !== 'none',
    text: document.getElementById('message-text').textContent,
  }));
  check(lane, 'a word while the module loads', loading.shown && /Loading/.test(loading.text), loading.text);
  release();
  await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0);
  const hidden = await page.evaluate(() => getComputedStyle(document.getElementById('message')).display === 'none');
  check(lane, 'the word goes with the first frame', hidden);
  await quickGame(page);
  const colours = await page.evaluate(() => ({
    link: getComputedStyle(document.getElementById('recording')).color,
    ground: getComputedStyle(document.getElementById('message')).backgroundColor,
  }));
  const ratio = contrast(colours.link, colours.ground);
  check(lane, "the end page's link is readable (contrast at least 4.5:1)", ratio >= 4.5, `${colours.link} on ${colours.ground}: ${ratio.toFixed(1)}:1`);
  await page.goto(pathToFileURL(join(site, 'index.html')).href);
  const fileText = await page.locator('#message-text').textContent();
  check(lane, 'from a file, the page tells a visitor what to do, not a developer', /web server/.test(fileText) && !/scripts\//.test(fileText), fileText);
  await context.close();
}

// Each violation of a policy, as the page sees it; installed before the page's first script.
function listenForViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.effectiveDirective} ${e.blockedURI || '-'}`));
}

// The page under its own policy (the <meta> in index.html) and under a host's strict header on
// top of it, which refuses any inline style or script: in each, the whole page (the module, its
// compilation, the styles, the icon and manifest, the service worker and the speaker's worklet)
// loads without a violation, looks as it should, and plays a game to its end page.
const kPolicies = [
  { name: 'its own policy', header: null },
  { name: "a host's strict policy", header: "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'" },
];

// What the page's own policy must refuse, tried in the page once it has played: each returns
// whether it got through; `directive` is the one that refuses it.
const kRefused = [
  { name: 'an inline script', directive: 'script-src-elem', run: () => {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.head.append(script);
    return window.__inlineRan === true;
  } },
  { name: 'an inline style', directive: 'style-src-elem', run: () => {
    const style = document.createElement('style');
    style.textContent = '#screen { image-rendering: auto !important; }';
    document.head.append(style);
    return getComputedStyle(document.getElementById('screen')).imageRendering === 'auto';
  } },
  { name: 'eval', directive: 'script-src', run: () => {
    try { return eval('true'); } catch { return false; }
  } },
];

async function policyLane({ browser, site, source, check }) {
  const lane = 'policy';
  for (const policy of kPolicies) {
    const server = await serve(source, site, '0', policy.header ? ['--policy', policy.header] : []);
    // No bypassCSP: the policies are the point.
    const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
    try {
      await context.addInitScript(listenForViolations);
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(server.url);
      const painted = await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0,
        null, { timeout: 20000 }).then(() => true, () => false);
      check(lane, `under ${policy.name}, the page loads and paints its first frame`, painted);
      const look = await page.evaluate(() => ({
        ground: getComputedStyle(document.body).backgroundColor,
        rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
      }));
      check(lane, `under ${policy.name}, the page is black and the picture is scaled without smoothing`,
        look.ground === 'rgb(0, 0, 0)' && /^(pixelated|crisp-edges)$/.test(look.rendering),
        `background ${look.ground}, image-rendering ${look.rendering}`);
      if (painted) {
        await quickGame(page);  // its first key starts the sound, and with it the speaker's worklet
        const worker = await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
          new Promise((r) => setTimeout(() => r(false), 10000))]));
        const sound = await page.waitForFunction(() => window.korvanel.audio.node !== null, null, { timeout: 5000 })
          .then(() => true, () => false);
        check(lane, `under ${policy.name}, a game to its end page, with sound and the service worker`, worker && sound,
          `service worker ${worker ? 'ready' : 'not ready'}, speaker ${sound ? 'running' : 'not loaded'}`);
      }
      const violations = await page.evaluate(() => window.__violations.splice(0));
      check(lane, `under ${policy.name}, no violation of a policy and no script error`, violations.length === 0 && errors.length === 0,
        [...violations, ...errors].join('; '));
      if (policy.header) continue;
      for (const probe of kRefused) {
        // From a task of the page's own: while the driver evaluates, the browser allows eval.
        const through = await page.evaluate(`new Promise((r) => setTimeout(() => r((${probe.run})()), 0))`);
        // A violation's event comes in a task of its own, after the refusal.
        await page.waitForFunction(() => window.__violations.length > 0, null, { timeout: 2000 }).catch(() => {});
        const seen = await page.evaluate(() => window.__violations.splice(0));
        check(lane, `the page's own policy refuses ${probe.name}`, !through && seen.some((v) => v.startsWith(probe.directive + ' ')),
          `${through ? 'it went through' : 'refused'}; violations: ${seen.join('; ') || 'none'}`);
      }
    } finally {
      await context.close();
      await stop(server);
    }
  }
}

export const pageFaultLanes = { memory: memoryLane, zoom: zoomLane, leave: leaveLane, words: wordsLane, policy: policyLane };
