// The browser tests of the web page: Debian's Chromium, headless, driven by playwright-core. The
// page plays the headless runner's key scripts, as korvanel-judge plan lays them out; each frame
// at a wait for a key is taken from the page (the canvas as shown) and handed to korvanel-judge
// frame with the runner's frame for the same keys. The sound is taken from the real audio graph,
// after the speaker's output node, and handed to korvanel-judge sound with the runner's tone log.
// This file only drives the page: every comparison is the judge's, as for the other lanes.
//
//   node tests/web/browser_test.mjs --site build-web --headless build/korvanel-headless
//        --out build/test-web [--judge build/korvanel-judge] [--lane NAME]... [--engine chromium|firefox|webkit]
//        (lanes: human computer sound busy keys hidden no-worklet refused phone ratio frame offline memory zoom
//        leave words policy)
// Differences are kept as PNGs in the --out folder. Exit code 0 when every check passed, 64 for a
// lane that does not exist.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { keepRecording, recordingOf, tapSource, tapWorklet } from './page_tools.mjs';
import { engines, engineLanes } from './engines.mjs';
import { soundFaultLanes } from './sound_faults.mjs';
import { startStallWatch } from './stall_watch.mjs';
import { phoneLane } from './phone.mjs';
import { frameLane } from './frame.mjs';
import { ratioLane } from './ratio.mjs';
import { offlineLane } from './offline.mjs';
import { pageFaultLanes } from './page_faults.mjs';

const here = new URL('.', import.meta.url).pathname;
const source = resolve(here, '../..');

function argumentsOf(argv) {
  const values = { lane: [] };
  for (let i = 0; i < argv.length; i += 2) {
    const flag = argv[i].replace(/^--/, '');
    if (flag === 'lane') values.lane.push(argv[i + 1]);
    else values[flag] = argv[i + 1];
  }
  return values;
}
const args = argumentsOf(process.argv.slice(2));
const site = resolve(args.site || 'build-web');
const headlessBin = resolve(args.headless || 'build/korvanel-headless');
const out = resolve(args.out || 'build/test-web');
const judgeBin = resolve(args.judge || join(dirname(headlessBin), 'korvanel-judge'));
const allLanes = ['human', 'computer', 'sound', 'busy', 'keys', 'hidden', 'no-worklet', 'refused', 'phone', 'ratio', 'frame', 'offline',
                  ...Object.keys(pageFaultLanes)];
const engine = args.engine || 'chromium';  // or firefox, webkit (tests/web/engines.mjs)
if (engine !== 'chromium' && !engines[engine]) {
  console.error(`browser_test: no engine "${engine}" (chromium ${Object.keys(engines).join(' ')})`);
  process.exit(64);
}
const lanes = args.lane.length ? args.lane : engine === 'chromium' ? allLanes : engineLanes[engine];
for (const lane of lanes) {
  if (!allLanes.includes(lane)) {
    console.error(`browser_test: no lane "${lane}" (the lanes are ${allLanes.join(' ')})`);
    process.exit(64);
  }
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (existsSync(join(dir, name))) return join(dir, name);
  }
  throw new Error(`${name} not found on PATH`);
}

// The page as built with the sound tap's worklet beside it, served by the static server of
// scripts/web on a free port.
function startServer() {
  const served = join(out, 'served-site');
  rmSync(served, { recursive: true, force: true });
  cpSync(site, served, { recursive: true });
  copyFileSync(tapWorklet.file, join(served, tapWorklet.name));
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(source, 'scripts/web-server.mjs'), served, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (data) => {
      const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(data));
      if (match) resolveServer({ child, url: match[0] });
      if (process.env.KORVANEL_WEB_DEBUG) console.log(String(data));
    });
    child.on('exit', (code) => reject(new Error(`the web server ended with ${code}`)));
  });
}

function runHeadless(scriptPath, dir) {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const tones = join(dir, 'tones.txt');
  const run = spawnSync(headlessBin, [scriptPath, '--shots', dir, '--tones', tones], { encoding: 'utf8' });
  return { exitCode: run.status, tones: readFileSync(tones, 'utf8'), dir };
}

const failures = [];
// Verdicts left uncounted, and why (a sound lane during a stall of the machine).
const skipped = [];

function check(lane, what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${lane}: ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures.push(`${lane}: ${what}`);
}

// Runs korvanel-judge; its exit code 0 or 1 is the verdict, anything else a fault of the lane.
function judge(args) {
  const run = spawnSync(judgeBin, args, { encoding: 'utf8' });
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`korvanel-judge ${args[0]} ended with ${run.status}: ${(run.stderr || '').trim().slice(0, 300)}`);
  }
  return { ok: run.status === 0, lines: run.stdout.split('\n').filter(Boolean) };
}

// The judge's verdict lines, printed and counted as this file's own checks are.
function report(verdict) {
  for (const line of verdict.lines) {
    console.log(line);
    if (line.startsWith('FAIL')) failures.push(line.slice(5));
  }
}

// The key script as the judge lays it out: one command a line, the keys in Playwright's names.
function planOf(scriptPath) {
  const run = spawnSync(judgeBin, ['plan', '--script', scriptPath], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`korvanel-judge plan ${scriptPath}: ${(run.stderr || '').trim().slice(0, 300)}`);
  return run.stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Marks the program's present wait, just before a key that may end it; returns the page's time.
// A wait is told from the marked one by what it is, not by when it began: in WebKit and Firefox the
// page's clock counts whole milliseconds, and after a name's Enter the program is often at its next
// wait within the millisecond of the mark, a wait that would never seem to begin after it.
const markWait = (page) => page.evaluate(() => {
  const h = window.korvanel && window.korvanel.host;
  window.__korvanelMarkedWait = h ? h.wake : null;
  return performance.now();
});

// Waits until the program is blocked in a wait for a key other than the one marked at
// `since.blocked` (0: any), or (with `orPolling`) has polled for a key and found none after
// `since.polled` (page time), and the page has painted every changed frame. A key press may wake a
// blocked wait at once, so that one counts from the mark just before the last key; a poll finds
// the buffer empty only once the key is taken, so that one counts from just after it (a poll in
// the millisecond of the mark is followed by others, or by a blocked wait).
async function atKeyWait(page, orPolling, since = { blocked: 0, polled: 0 }, timeoutMs = 60000) {
  await page.waitForFunction(({ polling, since }) => {
    const h = window.korvanel && window.korvanel.host;
    if (!h || !h.running) return true;
    const blocked = h.wake !== null && h.wakeOnKey && (since.blocked === 0 || h.wake !== window.__korvanelMarkedWait);
    const polled = polling && h.keyWantedAt > since.polled;
    return (blocked || polled) && !h.paintPending;
  }, { polling: orPolling, since }, { timeout: timeoutMs, polling: 'raf' });
  // One display frame more, so that the painted canvas is also the shown one.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Types keys; returns the wait marked just before the last key and the page time just after it.
async function typeKeys(page, keys) {
  const since = {};
  for (const [index, key] of keys.entries()) {
    if (index === keys.length - 1) since.blocked = await markWait(page);
    await page.keyboard.press(key);
  }
  since.polled = await page.evaluate(() => performance.now());
  return since;
}

async function grabCanvas(page) {
  const box = await page.locator('#screen').boundingBox();
  return page.screenshot({ clip: box, type: 'png' });
}

// The judge's verdict on a captured frame (a PNG file) against the runner's.
function judgeFrame(lane, captured, expected, name, stars) {
  return judge(['frame', '--lane', lane, '--name', name, '--captured', captured, '--expected', expected,
                '--stars', stars ? 'yes' : 'no', '--pictures', join(out, lane)]);
}

// The frame at a wait for a key may still be changing where the program flashes a message while
// it polls; it is taken until the judge finds the runner's frame, for at most kShotMs.
const kShotMs = 3000;
async function compareShot(lane, page, name, expectedDir, stars, grab = grabCanvas) {
  const captured = join(out, lane, name + '-web.png');
  mkdirSync(join(out, lane), { recursive: true });
  const until = Date.now() + kShotMs;
  let verdict;
  do {
    writeFileSync(captured, await grab(page));
    verdict = judgeFrame(lane, captured, join(expectedDir, name + '.png'), name, stars);
    if (!verdict.ok) await sleep(100);
  } while (!verdict.ok && Date.now() < until);
  if (verdict.ok) rmSync(captured);
  report(verdict);
}

// Plays a key script on the page, comparing each shot; `steps` handles the "#@" steps. Without
// `shots`, the keys are typed ahead instead: each command once the program has taken every key
// before it, so that they wait in the buffer for the program's next wait for a key, where the
// runner puts them. (Typed at that wait instead, they would come a moment after it, and a prompt
// that flashes and beeps while it polls would beep once more.) A command has then happened when
// the program takes its first key.
async function playScript(lane, page, scriptPath, expectedDir, steps = {}, shots = true) {
  if (!shots) return typeAhead(page, scriptPath, steps);
  const commands = planOf(scriptPath);
  let stars = false;
  let lastAt = Date.now();
  let sentAt = { blocked: 0, polled: 0 };  // when the last keys were typed
  for (const command of commands) {
    if (command.kind === 'step') {
      if (command.name === 'stars') stars = true;
      if (steps[command.name]) await steps[command.name](command.args);
      continue;
    }
    if (process.env.KORVANEL_WEB_DEBUG) console.log('command', command.line, command.kind, command.keys || command.name);
    const timed = command.afterMs !== undefined || command.atMs !== undefined;
    if (timed) {
      const wait = command.afterMs !== undefined ? command.afterMs : command.atMs;
      await sleep(Math.max(0, lastAt + wait - Date.now()));
    } else if (command.kind === 'key' || shots) {
      await atKeyWait(page, true, sentAt);
    }
    lastAt = Date.now();
    if (command.kind === 'shot' && !shots) continue;
    if (command.kind === 'shot') {
      if (timed) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await compareShot(lane, page, command.name, expectedDir, stars);
      stars = false;
    } else {
      sentAt = await typeKeys(page, command.keys);
    }
  }
}

async function typeAhead(page, scriptPath, steps) {
  const commands = planOf(scriptPath).filter((c) => c.kind !== 'shot');
  const waiting = () => page.evaluate(() => (window.korvanel.host.running ? window.korvanel.host.keysWaiting() : 0));
  let lastAt = Date.now();
  for (const command of commands) {
    if (command.kind === 'step') {
      if (steps[command.name]) await steps[command.name](command.args);
      continue;
    }
    if (command.afterMs !== undefined || command.atMs !== undefined) {
      const wait = command.afterMs !== undefined ? command.afterMs : command.atMs;
      await sleep(Math.max(0, lastAt + wait - Date.now()));
    } else {
      await page.waitForFunction(() => !window.korvanel.host.running || window.korvanel.host.keysWaiting() === 0,
        null, { polling: 2, timeout: 60000 });
    }
    for (const key of command.keys) await page.keyboard.press(key);
    const typed = await waiting();
    if (typed > 0) await page.waitForFunction((n) => !window.korvanel.host.running || window.korvanel.host.keysWaiting() < n,
      typed, { polling: 2, timeout: 60000 });
    lastAt = Date.now();
  }
}

async function newGamePage(browser, url, viewport = { width: 1300, height: 1000 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.on('pageerror', (error) => check('page', 'no script error', false, error.message));
  page.on('crash', () => check('page', 'the page does not crash', false));
  if (process.env.KORVANEL_WEB_DEBUG) page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0);
  return { context, page };
}

async function endsWithCode(lane, page, code) {
  const ended = await page.waitForFunction(() => window.korvanel.ended, null, { timeout: 10000 }).then(() => true, () => false);
  const exitCode = await page.evaluate(() => window.korvanel.exitCode);
  if (ended && Number.isInteger(exitCode)) {
    report(judge(['exit', '--lane', lane, '--code', String(exitCode), '--expected', String(code)]));
  } else {
    check(lane, `the game ends with code ${code}`, false, `ended ${ended}, code ${exitCode}`);
  }
  const text = await page.locator('#message-text').textContent();
  check(lane, 'the page says that the game has ended', /The game has ended/.test(text), text);
}

// The end page offers the recording of the game just played (kept with keepRecording from the
// game's start), and it replays headless with every frame hash equal; with `lastFrame`, the
// replay's last frame must be that frame of the page.
async function recordingReplays(lane, page, lastFrame = null) {
  const recording = await page.evaluate(recordingOf);
  check(lane, 'the end page offers the recording of the game', recording !== null, 'a download link');
  if (recording === null) return;
  const path = join(out, `${lane}-recording.txt`);
  const final = join(out, `${lane}-recording-final.png`);
  writeFileSync(path, recording);
  const replay = spawnSync(headlessBin, ['--replay', path, '--final', final], { encoding: 'utf8' });
  check(lane, 'the recording replays headless, every frame hash equal', replay.status === 0,
    `exit ${replay.status}${replay.stderr ? ': ' + replay.stderr.trim().slice(0, 200) : ''}`);
  if (lastFrame !== null && replay.status === 0) {
    report(judgeFrame(lane, lastFrame, final, 'game-over', false));
  }
}

// A whole 5 x 5 game from the welcome screen to Esc, and a new game from the end page.
async function humanLane(browser, url) {
  const lane = 'human';
  const script = join(source, 'tests/e2e/human_5x5.keys');
  const expected = runHeadless(script, join(out, 'expected-human'));
  const { context, page } = await newGamePage(browser, url);
  await page.evaluate(keepRecording);
  await playScript(lane, page, script, expected.dir, { victory: () => page.waitForTimeout(500) });
  await endsWithCode(lane, page, 0);
  await recordingReplays(lane, page);
  await page.keyboard.press('Enter');
  const restarted = await page.waitForFunction(() => !window.korvanel.ended && window.korvanel.host.framesPainted > 0,
    null, { timeout: 10000 }).then(() => true, () => false);
  check(lane, 'Enter on the end page starts a new game without a reload', restarted);
  await context.close();
}

// The same game without the prompts that flash (and beep) for as long as the program waits, which
// only the virtual clock makes a fixed length: the fanfares, the refusals' and boxes' tones and the
// victory clicks, taken from the audio graph after the speaker's output node.
function soundScript() {
  const text = readFileSync(join(source, 'tests/e2e/human_5x5.keys'), 'utf8');
  const kept = text.split('\n').filter((line) => !/^(key F\b|shot out-of-range)/.test(line))
    .map((line) => line.replace(/^key C6\b.*/, 'key C'));
  // A quiet wait before the first refusal: its tone comes from an output started again.
  const refusal = kept.findIndex((line) => /^key A1C1\b/.test(line));
  if (kept.length !== text.split('\n').length - 3 || !kept.includes('key C') || refusal < 0) throw new Error('human_5x5.keys changed: update soundScript');
  kept.splice(refusal, 0, '#@ quiet');
  const path = join(out, 'sound_5x5.keys');
  writeFileSync(path, kept.join('\n'));
  return path;
}

// `busy`: the page's thread is also kept from the program 20 ms in every 93, as a page's own work or
// a slow machine may: a Delay then often ends late, and its tones must keep their lengths (the
// stream is not rendered past a change the program has yet to make), and the stream must not run
// dry (a feed 10 ms and a block late is still inside the lead). Its output never rests: a tone
// that started the output again while the page was busy came 4-10 ms short now and then
// (docs/figures.md), which is not what this lane is for.
async function soundLane(browser, url, lane = 'sound', busy = false) {
  const watch = startStallWatch();
  let verdict, stalls;
  try {
    verdict = await recordedSound(browser, url, lane, busy);
  } finally {
    stalls = watch.stop();
  }
  if (verdict.ok || stalls.length === 0) {
    report(verdict);
  } else {
    // The machine stopped a CPU for longer than any page can feed through (tests/web/stall_watch.mjs):
    // a stall can break the sound, never mend it, so only a failing verdict goes uncounted.
    const told = stalls.map((s) => `CPU ${s.cpu} for ${s.ms} ms`).join(', ');
    console.log(`skip ${lane}: the machine stopped ${told} while the sound was recorded; the judge's verdict, not counted:`);
    for (const line of verdict.lines) console.log(`     ${line}`);
    skipped.push(`${lane}: ${told}`);
  }
}

// Plays the sound script and gives the judge's verdict on what the page's audio graph played.
async function recordedSound(browser, url, lane, busy) {
  const script = soundScript();
  const expected = runHeadless(script, join(out, `expected-${lane}`));
  const { context, page } = await newGamePage(browser, url);
  await page.evaluate(tapSource, tapWorklet.name);
  if (busy) {
    await page.evaluate(() => {
      window.korvanel.audio.restWhenPlayed = () => {};
      setInterval(() => {
        const end = performance.now() + 20;
        while (performance.now() < end) { /* the page's own work */ }
      }, 93);
    });
  }
  // At a wait for a key after a silence (a second, or five times a slow start) the output rests;
  // the next tone starts it again.
  const quiet = async () => {
    await page.waitForFunction(() => window.korvanel.host.wakeOnKey && window.korvanel.host.keysWaiting() === 0,
      null, { polling: 2, timeout: 10000 });
    const stopped = await page.waitForFunction(() => window.korvanel.audio.state === 'stopped', null,
      { polling: 20, timeout: 35000 }).then(() => true, () => false);
    const { state, runs } = await page.evaluate(() => ({ state: window.korvanel.audio.context.state, runs: window.korvanel.audio.runs }));
    const startMs = await page.evaluate(() => window.korvanel.audio.startMs);
    check(lane, 'the output rests after a silence at a wait for a key', stopped && state === 'suspended',
      `context ${state}, started ${runs} times, the last start took ${Math.round(startMs)} ms`);
  };
  await playScript(lane, page, script, expected.dir, { victory: () => page.waitForTimeout(500), quiet: busy ? () => {} : quiet }, false);
  await endsWithCode(lane, page, 0);
  // The program's last sounds are handed to the output at its end (at most a second of them) and
  // played on after it: the tap is read once they have passed it.
  await page.waitForTimeout(1200);
  const recorded = await page.evaluate(() => window.korvanelTap.finish());
  const samples = join(out, `${lane}-samples.f32`);
  writeFileSync(samples, Buffer.from(recorded.samples, 'base64'));
  // The output starts with the first key, and on a loaded machine it has been seen to start as
  // late as the first fanfare's third step; the speaker follows the audio graph's clock. The judge
  // takes both for what they are (tests/judge/tolerances.h).
  const verdict = judge(['sound', '--lane', lane, '--samples', samples, '--format', 'f32', '--rate', String(recorded.sampleRate),
                          '--tones', join(expected.dir, 'tones.txt'), '--late-start', 'yes', '--device-clock', 'yes']);
  await context.close();
  return verdict;
}

// A 7 x 7 game against the computer: the setup as in the key script, then the test plays by
// looking at the page, as a person would: korvanel-judge move reads the board off each frame at
// our turn and names a careful player's line (a box when it can, else a line that gives none).
// The computer's lines are random, so no script knows the frames; the page's own recording of the
// game, replayed headless, holds every frame hash, and its last frame must be the page's
// game-over screen.
const kTurnMs = 30000;
async function computerLane(browser, url) {
  const lane = 'computer';
  const full = readFileSync(join(source, 'tests/e2e/computer_7x7.keys'), 'utf8').split('\n');
  const setupPath = join(out, 'computer_setup.keys');
  writeFileSync(setupPath, full.slice(0, full.findIndex((l) => l.startsWith('#@ play'))).join('\n') + '\n');
  const expectedSetup = runHeadless(setupPath, join(out, 'expected-computer-setup'));
  const { context, page } = await newGamePage(browser, url);
  await page.evaluate(keepRecording);
  await playScript(lane, page, setupPath, expectedSetup.dir);
  let sentAt = { blocked: 0, polled: 0 };
  const framesDir = join(out, 'computer');
  mkdirSync(framesDir, { recursive: true });
  const over = join(framesDir, 'game-over-web.png');
  let turn = 0;
  for (;; ++turn) {
    await atKeyWait(page, false, sentAt, kTurnMs);
    const frame = join(framesDir, 'turn-web.png');
    writeFileSync(frame, await grabCanvas(page));
    const run = spawnSync(judgeBin, ['move', '--size', '7', '--frame', frame], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`korvanel-judge move at turn ${turn + 1}: ${(run.stderr || '').trim().slice(0, 300)}`);
    const move = run.stdout.trim();
    if (move === 'over') {
      writeFileSync(over, readFileSync(frame));
      rmSync(frame);
      break;
    }
    sentAt = await typeKeys(page, [...move]);
  }
  check(lane, 'a whole game against the computer, played by looking at the page', true, `${turn} turns of ours`);
  await page.keyboard.press('Escape');
  await endsWithCode(lane, page, 0);
  await recordingReplays(lane, page, over);
  await context.close();
}

// Keys the browser would take reach the game and do nothing else.
async function keysLane(browser, url) {
  const lane = 'keys';
  const script = join(here, 'browser_keys.keys');
  const expected = runHeadless(script, join(out, 'expected-keys'));
  const { context, page } = await newGamePage(browser, url);
  await page.evaluate(() => {
    window.__sameDocument = true;
    window.__notPrevented = [];
    // Seen after the page's own handler: a key it left to the browser would show here.
    document.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.__notPrevented.push(e.key); });
    // After "#@ no-codes", each key reaches the page as a browser that names no codes sends it.
    window.addEventListener('keydown', (e) => {
      if (!window.__noCodes || !e.isTrusted) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      document.dispatchEvent(new KeyboardEvent('keydown', {
        key: e.key, code: 'Unidentified', shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey,
        repeat: e.repeat, bubbles: true, cancelable: true,
      }));
    }, true);
  });
  let navigations = 0;
  page.on('framenavigated', () => ++navigations);
  const steps = { 'no-codes': () => page.evaluate(() => { window.__noCodes = true; }) };
  await playScript(lane, page, script, expected.dir, steps);
  const state = await page.evaluate(() => ({
    same: window.__sameDocument === true, notPrevented: window.__notPrevented,
    focus: document.activeElement && document.activeElement.id,
  }));
  check(lane, 'F5 and Ctrl+R reload nothing', state.same && navigations === 0, `navigations ${navigations}`);
  check(lane, 'every key is kept from the browser', state.notPrevented.length === 0, state.notPrevented.join(' '));
  check(lane, 'Tab leaves the focus on the game', state.focus === 'screen', `focus on ${state.focus}`);
  await endsWithCode(lane, page, 0);
  await context.close();
}

// Another tab and back, and resizes, in the middle of a game.
async function hiddenLane(browser, url) {
  const lane = 'hidden';
  const script = join(here, 'hidden_resize.keys');
  const expected = runHeadless(script, join(out, 'expected-hidden'));
  const { context, page } = await newGamePage(browser, url);
  let other = null;
  await playScript(lane, page, script, expected.dir, {
    // Headless Chromium keeps every tab visible; a hidden tab's page is at worst frozen (no
    // timers, no display frames), which the lifecycle API does to it here.
    // Another tab in front and back. Headless Chromium keeps every tab visible (neither another
    // tab in front, a minimised window nor the lifecycle API hides or freezes it), so this shows
    // only that a tab switch loses nothing; a real hidden tab's throttled timers are not tried.
    hide: async () => {
      other = await context.newPage();
      await other.bringToFront();
    },
    show: async () => {
      await page.bringToFront();
      await other.close();
    },
    resize: async ([width, height]) => {
      await page.setViewportSize({ width: Number(width), height: Number(height) });
      // The canvas is the frame and a black column either side (page.js).
      const wanted = Math.max(1, Math.floor(Math.min(Number(width) / 642, Number(height) / 480)));
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === 642 * w,
        wanted, { timeout: 3000 }).catch(() => {});
      const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 642);
      check(lane, `the canvas takes the largest whole scale in ${width} x ${height}`, scale === wanted, `scale ${scale}`);
    },
  });
  await endsWithCode(lane, page, 0);
  await context.close();
}

async function main() {
  mkdirSync(out, { recursive: true });
  const server = await startServer();
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  // Playwright starts the browser with a fresh profile folder of its own, removed at the end.
  const browser = engine === 'chromium' ? await chromium.launch({ executablePath: onPath('chromium'), args: flags, headless: true })
    : await engines[engine]();
  try {
    // The lanes of phone.mjs, frame.mjs and offline.mjs, with the tools of this file they use.
    const tools = { out, source, runHeadless, planOf, atKeyWait, markWait, compareShot, check, endsWithCode, playScript, site };
    const phone = async (b, u) => {
      await phoneLane(b, u, tools, 'portrait');
      await phoneLane(b, u, tools, 'landscape');
    };
    const table = { human: humanLane, computer: computerLane, sound: soundLane, busy: (b, u) => soundLane(b, u, 'busy', true), keys: keysLane, hidden: hiddenLane,
                    ...soundFaultLanes({ check, playScript, out }), phone, ratio: (b, u) => ratioLane(b, u, tools), frame: (b, u) => frameLane(b, u, tools),
                    offline: (b, u) => offlineLane(b, u, tools) };
    for (const lane of lanes) {
      try {
        if (table[lane]) await table[lane](browser, server.url);
        else await pageFaultLanes[lane]({ browser, url: server.url, site, source, check, newGamePage });
      } catch (error) {
        check(lane, 'runs to its end', false, error.message.split('\n')[0]);
      }
    }
  } finally {
    await browser.close();
    server.child.kill();
  }
  const notJudged = skipped.length ? `; not judged: ${skipped.join('; ')}` : '';
  console.log((failures.length === 0 ? `browser tests (${engine}): all passed` : `browser tests (${engine}): ${failures.length} failed`) + notJudged);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});
