// The web page's figures in each browser engine (Chromium, Firefox, WebKit; tests/web/engines.mjs
// drives the last two): navigation to the first frame, key to painted frame, CPU on the welcome
// screen and at a wait for a key once the sound output has rested (every process of the browser,
// beside an empty page's), and the sound's start after a rest: from the key whose tone needs the
// output to the output running again, and how long its last start took. WebKit's are taken twice:
// with its GL compositing, which on a machine without a GPU runs on Mesa's software GL, and
// without it, so that what such a machine pays for the compositing stays in sight.
//   node bench/engine_figures.mjs [build-web] [chromium|firefox|webkit]...
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { resolve, join } from 'node:path';
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';
import { engines } from '../tests/web/engines.mjs';

const here = new URL('.', import.meta.url).pathname;
const site = resolve(process.argv[2] || 'build-web');
const wanted = process.argv.slice(3).length ? process.argv.slice(3) : ['chromium', 'firefox', 'webkit'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const serve = (folder) => new Promise((resolveServer) => {
  const child = spawn(process.execPath, [join(here, '../scripts/web-server.mjs'), folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  child.stdout.on('data', (d) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
    if (m) resolveServer({ child, url: m[0] });
  });
});
const server = await serve(site);
// A page of twenty lines that paints as the welcome screen does (bench/floor/): the engine's own
// cost of such painting, beside which the game's page is judged.
const floor = await serve(join(here, 'floor'));

// CPU nanoseconds of every process descending from `root` (the browser's), less the helpers
// that are not the browser (the web server, a sound server, a display).
function browserCpu(root) {
  const children = new Map();
  for (const p of readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(p));
    } catch { /* gone */ }
  }
  const threads = new Map();
  const walk = (pid) => {
    try {
      const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      if (!/^(node|pulseaudio|Xvfb|WebKitWebDriver)$/.test(comm)) {
        for (const tid of readdirSync(`/proc/${pid}/task`)) {
          threads.set(`${pid}/${tid}`, Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]));
        }
      }
    } catch { /* gone */ }
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(root);
  return threads;
}
// The share of a core over `ms` (a thread that ended meanwhile is missed).
async function cpuShare(root, ms) {
  const c0 = browserCpu(root), t0 = performance.now();
  await sleep(ms);
  let ns = 0;
  for (const [id, after] of browserCpu(root)) ns += after - (c0.get(id) || 0);
  return ns / 1e6 / (performance.now() - t0) * 100;
}

async function launch(name, options) {
  if (name !== 'chromium') return engines[name](options);
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: flags });
  return { rootPid: process.pid, newContext: (o) => browser.newContext(o), close: () => browser.close() };
}

async function gamePage(browser) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.firstPaintAt !== undefined,
    null, { timeout: 30000 });
  return { context, page };
}
// A wait for a key after the mark `since` (0: any): a blocked one other than the wait marked, or a
// loop that polls and finds none after that page time. The wait is told by what it is: the page's
// clock counts whole milliseconds in WebKit and Firefox, too coarse to tell by when it began.
const atKeyWait = (page, since = 0) => page.waitForFunction((t) => {
  const h = window.korvanel.host;
  return h.keysWaiting() === 0 &&
    ((h.wake && h.wakeOnKey && (t === 0 || h.wake !== window.__korvanelMarkedWait)) || h.keyWantedAt > t);
}, since, { timeout: 30000, polling: 20 });
// Marks the program's present wait, before a key that may end it; returns the page's time.
const markWait = (page) => page.evaluate(() => {
  window.__korvanelMarkedWait = window.korvanel.host.wake;
  return performance.now();
});
const rested = (page) => page.waitForFunction(() => window.korvanel.audio.state === "stopped", null, { timeout: 40000, polling: 50 })
  .catch(async (e) => { throw new Error(`never rested: ${JSON.stringify(await page.evaluate(() => ({ s: window.korvanel.audio.state, r: window.korvanel.audio.runs, w: window.korvanel.audio.wanted, c: window.korvanel.audio.context.state, k: window.korvanel.host.wakeOnKey, ms: window.korvanel.host.waitMs })))}`); });

let at = '';  // the figure being taken, for a failure's message
async function figures(name, options) {
  const browser = await launch(name, options);
  const out = [];
  try {
    at = 'first frame';
    const firsts = [];
    for (let i = 0; i < 3; ++i) {
      const { context, page } = await gamePage(browser);
      firsts.push(await page.evaluate(() => window.korvanel.host.firstPaintAt));
      await context.close();
    }
    out.push(`navigation to first frame: median ${median(firsts).toFixed(0)} ms of 3`);

    at = 'welcome';
    const { context, page } = await gamePage(browser);
    await sleep(2000);
    const paintedBefore = await page.evaluate(() => window.korvanel.host.framesPainted);
    const welcome = await cpuShare(browser.rootPid, 10000);
    const painted = (await page.evaluate(() => window.korvanel.host.framesPainted)) - paintedBefore;
    out.push(`the welcome screen: ${welcome.toFixed(2)} % of a core (${(painted / 10).toFixed(0)} frames a second)`);
    await page.evaluate(() => {
      window.__keyTimes = [];
      document.addEventListener('keydown', (e) => window.__keyTimes.push(e.timeStamp), true);
    });
    // Key to painted frame at the setup screens' waits.
    at = 'key to frame';
    const latencies = [];
    let since = 0;
    for (const key of ['1', '1', '1', 'A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) {
      await atKeyWait(page, since);
      since = await markWait(page);
      const before = await page.evaluate(() => window.korvanel.host.framesPainted);
      await page.keyboard.press(key);
      await page.waitForFunction((b) => window.korvanel.host.framesPainted > b, before, { timeout: 5000, polling: 5 });
      latencies.push(await page.evaluate(() => window.korvanel.host.paintedAt - window.__keyTimes[window.__keyTimes.length - 1]));
    }
    out.push(`key to painted frame: median ${median(latencies).toFixed(1)} ms, worst ${Math.max(...latencies).toFixed(1)} ms of ${latencies.length}`);
    at = 'the board';
    await atKeyWait(page, since);
    since = await markWait(page);
    await page.keyboard.press('1');  // 5 x 5: the board and its fanfare
    await sleep(5000);  // the board's pause and its fanfare
    await atKeyWait(page, since);
    await rested(page);
    await sleep(500);
    // 30 s: the browsers' own housekeeping comes in bursts of about a percent of a 10 s window.
    out.push(`a wait for a key, the output rested: ${(await cpuShare(browser.rootPid, 30000)).toFixed(2)} % of a core` +
             ` (its last start took ${(await page.evaluate(() => window.korvanel.audio.startMs)).toFixed(0)} ms)`);
    // The refusal's tone after a rest: key to the output running again.
    const starts = [];
    at = 'sound after a rest';
    // Each refusal flashes (and beeps) until the next key: a line that is drawn ends it.
    for (const [move, next] of [['A1C1', 'A1B1'], ['B1A1', 'B1C1']]) {
      await atKeyWait(page, since);
      await rested(page);
      since = await markWait(page);
      const runs = await page.evaluate(() => window.korvanel.audio.runs);
      for (const key of move) await page.keyboard.press(key);
      await page.waitForFunction((r) => window.korvanel.audio.runs > r, runs, { timeout: 10000, polling: 5 });
      starts.push(await page.evaluate(() => ({ key: performance.now() - window.__keyTimes[window.__keyTimes.length - 1], start: window.korvanel.audio.startMs })));
      await atKeyWait(page, since);
      since = await markWait(page);
      for (const key of next) await page.keyboard.press(key);
    }
    out.push(`sound after a rest: the output runs again ${starts.map((s) => s.start.toFixed(0)).join(', ')} ms after the tone` +
             ` asks for it (the tone waits that long); key to running ${starts.map((s) => s.key.toFixed(0)).join(', ')} ms,` +
             ' the game\'s own pause before its refusal tone included');
    await context.close();
    const blank = await browser.newContext({});
    const empty = await blank.newPage();
    await empty.goto('about:blank');
    await sleep(2000);
    out.push(`about:blank: ${(await cpuShare(browser.rootPid, 10000)).toFixed(2)} % of a core`);
    at = 'the painting floor';
    for (const [query, what] of [['', 'painting a pixel as often as the star field'], ['?paint=0', 'with its timer alone, painting nothing']]) {
      await empty.goto(floor.url + query);
      await sleep(2000);
      const before = await empty.evaluate(() => window.floor.painted);
      const share = await cpuShare(browser.rootPid, 10000);
      const painted = (await empty.evaluate(() => window.floor.painted)) - before;
      out.push(`a page of its own ${what}: ${share.toFixed(2)} % of a core (${(painted / 10).toFixed(0)} frames a second)`);
    }
    await blank.close();
  } finally {
    await browser.close();
  }
  return out;
}

const runs = wanted.flatMap((name) => (name === 'webkit'
  ? [{ name, label: 'webkit, GL compositing (software GL without a GPU)', options: { compositing: true } },
     { name, label: 'webkit, no GL compositing', options: { compositing: false } }]
  : [{ name, label: name }]));
for (const { name, label, options } of runs) {
  try {
    for (const line of await figures(name, options)) console.log(`${label}: ${line}`);
  } catch (error) {
    console.log(`${label}: failed at ${at}: ${error.message.split('\n')[0]}`);
  }
}
server.child.kill();
floor.child.kill();
