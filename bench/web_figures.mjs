// The web page's figures, measured in Debian's headless Chromium on localhost: what the page
// loads (bytes, and gzip-compressed), navigation to the first frame, CPU while the program waits
// for a key and on the welcome screen, key to shown frame, and Delay's overshoot (from the
// welcome screen's Delay(10) loop).
//   node bench/web_figures.mjs [build-web]
import { spawn } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';

const here = new URL('.', import.meta.url).pathname;
const site = resolve(process.argv[2] || 'build-web');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await new Promise((resolveServer) => {
  const child = spawn(process.execPath, [join(here, '../scripts/web-server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  child.stdout.on('data', (d) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
    if (m) resolveServer({ child, url: m[0] });
  });
});
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'];
if (process.getuid() === 0) flags.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: flags });

// What the page loads.
{
  const context = await browser.newContext();
  const page = await context.newPage();
  const loaded = new Set();
  page.on('response', (r) => { if (r.status() === 200) loaded.add(new URL(r.url()).pathname); });
  await page.goto(server.url);
  await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0);
  await page.keyboard.press('1');  // the sound output's worklet loads by now
  await sleep(500);
  loaded.add('/speaker_worklet.js');  // fetched by the audio worklet, which the page events miss
  let bytes = 0, gzipped = 0;
  for (const path of loaded) {
    const body = readFileSync(join(site, path === '/' ? 'index.html' : path));
    bytes += body.length;
    gzipped += gzipSync(body, { level: 9 }).length;
  }
  console.log(`page loads ${[...loaded].join(' ')}: ${(bytes / 1024).toFixed(1)} KB, gzip ${(gzipped / 1024).toFixed(1)} KB`);
  await context.close();
}

// Navigation to the first frame, over 7 fresh loads.
{
  const times = [];
  for (let i = 0; i < 7; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.firstPaintAt !== undefined);
    times.push(await page.evaluate(() => window.korvanel.host.firstPaintAt));
    await context.close();
  }
  console.log(`navigation to first frame: median ${median(times).toFixed(1)} ms, worst ${Math.max(...times).toFixed(1)} ms`);
}

// One game page at the setup screen's wait for a key, for the rest.
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(server.url);
await page.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0);

// Delay overshoot: the welcome screen draws a star, waits Delay(10) and polls, over and over.
{
  const gaps = await page.evaluate(async () => {
    const h = window.korvanel.host;
    const seen = [];
    const original = h.keyWanted.bind(h);
    h.keyWanted = () => { seen.push(performance.now()); original(); };
    await new Promise((r) => setTimeout(r, 3000));
    h.keyWanted = original;
    const out = [];
    for (let i = 1; i < seen.length; ++i) out.push(seen[i] - seen[i - 1] - 10);
    return out;
  });
  console.log(`Delay(10) overshoot (welcome loop, ${gaps.length} waits, drawing included): median ${median(gaps).toFixed(3)} ms, 90th ${[...gaps].sort((a, b) => a - b)[Math.floor(gaps.length * 0.9)].toFixed(3)} ms`);
}

await page.keyboard.press('1');  // ends the welcome screen
await page.waitForFunction(() => { const h = window.korvanel.host; return h.wake && h.wakeOnKey; }, null, { timeout: 30000 });

// CPU while the program waits for a key, in three 10 s windows from the wait's start (the sound
// output runs on for a second of silence after the key, then stops): the page's main thread (CDP
// task time) and every process's time by kind (from each thread's schedstat). Beside it, the same
// for an empty page in the same browser, since headless Chromium has housekeeping of its own that
// falls into some windows whatever the page.
const pids = () => {
  const out = [];
  const walk = (pid) => {
    out.push(pid);
    try {
      for (const t of readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean)) walk(Number(t));
    } catch { /* gone */ }
  };
  walk(process.pid);  // this program and the browser it started
  return out;
};
// Each thread's CPU nanoseconds, with its kind of process: renderer (the pages), audio, browser
// and the rest.
const cpuByThread = () => {
  const threads = new Map();
  for (const pid of pids()) {
    if (pid === process.pid) continue;
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = /--type=renderer/.test(cmd) ? 'renderer' : /AudioService/.test(cmd) ? 'audio' : /--type=/.test(cmd) ? 'other' : 'browser';
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        threads.set(`${pid}/${tid}`, { kind, ns: Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) });
      }
    } catch { /* gone */ }
  }
  return threads;
};
// The CPU spent between two readings by kind (a thread that ended between them is missed).
const spentByKind = (before, after) => {
  const byKind = {};
  for (const [id, t] of after) byKind[t.kind] = (byKind[t.kind] || 0) + t.ns - (before.has(id) ? before.get(id).ns : 0);
  return byKind;
};
async function measureCpu(context, page, what) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  for (let window = 0; window < 3; ++window) {
    const t0 = await task(), c0 = cpuByThread(), w0 = performance.now();
    await sleep(10000);
    const t1 = await task(), spent = spentByKind(c0, cpuByThread()), w1 = performance.now();
    const seconds = (w1 - w0) / 1000;
    const share = (k) => ((spent[k] || 0) / 1e9 / seconds * 100).toFixed(2);
    console.log(`${what}, ${window * 10}-${window * 10 + 10} s: page main thread ${((t1 - t0) / seconds * 100).toFixed(2)} % of a core;` +
                ` processes: renderer ${share('renderer')} %, audio ${share('audio')} %, browser ${share('browser')} %, other ${share('other')} %`);
  }
}
await measureCpu(context, page, 'waiting for a key');
console.log(`sound output: ${await page.evaluate(() => window.korvanel.audio.state)}`);

// The welcome screen, where every visitor first sits: its star field's Delay loop, no key yet.
{
  const welcomeContext = await browser.newContext();
  const welcome = await welcomeContext.newPage();
  await welcome.goto(server.url);
  await welcome.waitForFunction(() => window.korvanel.host && window.korvanel.host.framesPainted > 0);
  await measureCpu(welcomeContext, welcome, 'the welcome screen');
  await welcomeContext.close();
}

// Key to shown frame: each key at the setup screen's waits, from the key event to the paint of
// the frame that answers it, against the display frame.
{
  const frame = await page.evaluate(() => new Promise((r) => {
    const t = [];
    const step = (now) => { t.push(now); if (t.length < 31) requestAnimationFrame(step); else r((t[30] - t[0]) / 30); };
    requestAnimationFrame(step);
  }));
  await page.evaluate(() => {
    window.__keyTimes = [];
    document.addEventListener('keydown', (e) => window.__keyTimes.push(e.timeStamp), true);
  });
  const latencies = [];
  for (const key of ['1', '1', 'A', 'n', 'n', 'Backspace', 'n']) {
    const before = await page.evaluate(() => window.korvanel.host.framesPainted);
    await page.keyboard.press(key);
    await page.waitForFunction((b) => window.korvanel.host.framesPainted > b, before, { timeout: 5000 });
    latencies.push(await page.evaluate(() => window.korvanel.host.paintedAt - window.__keyTimes[window.__keyTimes.length - 1]));
    await sleep(100);
  }
  console.log(`key to painted frame: median ${median(latencies).toFixed(1)} ms, worst ${Math.max(...latencies).toFixed(1)} ms (display frame ${frame.toFixed(1)} ms)`);
}

await context.close();
{
  const blank = await browser.newContext();
  const page = await blank.newPage();
  await page.goto('about:blank');
  await sleep(2000);  // its renderer's start
  await measureCpu(blank, page, 'about:blank');
}

await browser.close();
server.child.kill();
