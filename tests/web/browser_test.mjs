// The browser tests of the web page: Debian's Chromium, headless, driven by playwright-core. The
// page plays the headless runner's key scripts; each frame at a wait for a key is read back from
// the page (the canvas as shown, its scale undone) and compared pixel for pixel with the runner's
// frame for the same keys. The sound is taken from the real audio graph, after the speaker's
// output node, and measured against the runner's tone log.
//
//   node tests/web/browser_test.mjs --site build-web --headless build/korvanel-headless
//        --out build/test-web [--lane human|computer|sound|keys|hidden]...
// Differences are kept as PNGs in the --out folder. Exit code 0 when every check passed.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { parseScript } from './key_script.mjs';
import { compareInPage, framePixels, tapSource } from './page_tools.mjs';
import { Board, gameOver, keysOf, turnOrder } from './board.mjs';
import { analyseSound, toneLogFromText } from './sound_check.mjs';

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
const lanes = args.lane.length ? args.lane : ['human', 'computer', 'sound', 'keys', 'hidden'];

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (existsSync(join(dir, name))) return join(dir, name);
  }
  throw new Error(`${name} not found on PATH`);
}

// The static server of scripts/web on a free port.
function startServer() {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(source, 'scripts/web-server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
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
function check(lane, what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${lane}: ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures.push(`${lane}: ${what}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until the program is blocked in a wait for a key that began after `since.blocked` (page
// time), or (with `orPolling`) has polled for a key and found none after `since.polled`, and the
// page has painted every changed frame. A key press may wake a blocked wait at once, so that one
// counts from just before the last key; a poll finds the buffer empty only once the key is taken,
// so that one counts from just after it.
async function atKeyWait(page, orPolling, since = { blocked: 0, polled: 0 }, timeoutMs = 60000) {
  await page.waitForFunction(({ polling, since }) => {
    const h = window.korvanel && window.korvanel.host;
    if (!h || !h.running) return true;
    const blocked = h.wake !== null && h.wakeOnKey && h.waitStartedAt > since.blocked;
    const polled = polling && h.keyWantedAt > since.polled;
    return (blocked || polled) && !h.paintPending;
  }, { polling: orPolling, since }, { timeout: timeoutMs, polling: 'raf' });
  // One display frame more, so that the painted canvas is also the shown one.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Types keys; returns the page times just before the last key and just after it.
async function typeKeys(page, keys) {
  const since = {};
  for (const [index, key] of keys.entries()) {
    if (index === keys.length - 1) since.blocked = await page.evaluate(() => performance.now());
    await page.keyboard.press(key);
  }
  since.polled = await page.evaluate(() => performance.now());
  return since;
}

async function grabCanvas(page) {
  const box = await page.locator('#screen').boundingBox();
  return page.screenshot({ clip: box, type: 'png' });
}

// The frame at a wait for a key may still be changing where the program flashes a message while
// it polls; it is read until it shows the runner's frame, for at most kShotMs.
const kShotMs = 3000;
async function compareShot(lane, helper, page, name, expectedDir, stars) {
  const expected = readFileSync(join(expectedDir, name + '.png'));
  const until = Date.now() + kShotMs;
  let actual, verdict;
  do {
    actual = await grabCanvas(page);
    verdict = await compareInPage(helper, actual, expected, stars);
    if (!verdict.ok) await sleep(100);
  } while (!verdict.ok && Date.now() < until);
  if (!verdict.ok) {
    mkdirSync(join(out, lane), { recursive: true });
    writeFileSync(join(out, lane, name + '-web.png'), actual);
    writeFileSync(join(out, lane, name + '-headless.png'), expected);
  }
  check(lane, `frame ${name}`, verdict.ok, verdict.why);
}

// Plays a key script on the page, comparing each shot; `steps` handles the "#@" steps. Without
// `shots`, the keys are typed ahead instead: each command once the program has taken every key
// before it, so that they wait in the buffer for the program's next wait for a key, where the
// runner puts them. (Typed at that wait instead, they would come a moment after it, and a prompt
// that flashes and beeps while it polls would beep once more.) A command has then happened when
// the program takes its first key.
async function playScript(lane, page, helper, scriptPath, expectedDir, steps = {}, shots = true) {
  if (!shots) return typeAhead(page, scriptPath, steps);
  const commands = parseScript(readFileSync(scriptPath, 'utf8'));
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
      await compareShot(lane, helper, page, command.name, expectedDir, stars);
      stars = false;
    } else {
      sentAt = await typeKeys(page, command.keys);
    }
  }
}

async function typeAhead(page, scriptPath, steps) {
  const commands = parseScript(readFileSync(scriptPath, 'utf8')).filter((c) => c.kind !== 'shot');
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
  check(lane, `the game ends with code ${code}`, ended && exitCode === code, `ended ${ended}, code ${exitCode}`);
  const text = await page.locator('#message-text').textContent();
  check(lane, 'the page says that the game has ended', /The game has ended/.test(text), text);
}

// A whole 5 x 5 game from the welcome screen to Esc, and a new game from the end page.
async function humanLane(browser, url, helper) {
  const lane = 'human';
  const script = join(source, 'tests/e2e/human_5x5.keys');
  const expected = runHeadless(script, join(out, 'expected-human'));
  const { context, page } = await newGamePage(browser, url);
  await playScript(lane, page, helper, script, expected.dir, { victory: () => page.waitForTimeout(500) });
  await endsWithCode(lane, page, 0);
  // The end page offers the recording of the game just played, and it replays headless exactly.
  const recording = await page.evaluate(async () => {
    const link = document.getElementById('recording');
    return link.hidden || !link.href ? null : (await fetch(link.href)).text();
  });
  check(lane, 'the end page offers the recording of the game', recording !== null, 'a download link');
  if (recording !== null) {
    const path = join(out, 'human-recording.txt');
    writeFileSync(path, recording);
    const replay = spawnSync(headlessBin, ['--replay', path], { encoding: 'utf8' });
    check(lane, 'the recording replays headless, every frame hash equal', replay.status === 0,
      `exit ${replay.status}${replay.stderr ? ': ' + replay.stderr.trim().slice(0, 200) : ''}`);
  }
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

async function soundLane(browser, url, helper) {
  const lane = 'sound';
  const script = soundScript();
  const expected = runHeadless(script, join(out, 'expected-sound'));
  const { context, page } = await newGamePage(browser, url);
  await page.evaluate(tapSource);
  // At a wait for a key after a second of silence the output stops; the next tone starts it again.
  const quiet = async () => {
    await page.waitForFunction(() => window.korvanel.host.wakeOnKey && window.korvanel.host.keysWaiting() === 0,
      null, { polling: 2, timeout: 10000 });
    const stopped = await page.waitForFunction(() => window.korvanel.audio.state === 'stopped', null,
      { polling: 20, timeout: 4000 }).then(() => true, () => false);
    const { state, runs } = await page.evaluate(() => ({ state: window.korvanel.audio.context.state, runs: window.korvanel.audio.runs }));
    check(lane, 'the output stops after a second of silence at a wait for a key', stopped && state === 'suspended',
      `context ${state}, started ${runs} times`);
  };
  await playScript(lane, page, helper, script, expected.dir, { victory: () => page.waitForTimeout(500), quiet }, false);
  await endsWithCode(lane, page, 0);
  // The program's last sounds are handed to the output at its end (at most a second of them) and
  // played on after it: the tap is read once they have passed it.
  await page.waitForTimeout(1200);
  const recorded = await page.evaluate(() => window.korvanelTap.finish());
  writeFileSync(join(out, 'sound-samples.f32'), Buffer.from(recorded.samples, 'base64'));
  const sound = analyseSound(recorded.samples, recorded.sampleRate, toneLogFromText(expected.tones));
  for (const verdict of sound) check(lane, verdict.what, verdict.ok, verdict.detail);
  await context.close();
}

// A 7 x 7 game against the computer: the setup as in the key script, then the test plays by
// reading the page (a careful player: a box when it can, else a line that gives none), notes the
// computer's lines from each frame at our turn, and replays the whole game on the headless runner
// between two humans; each of our turns' frames, and the game-over screen, must be the replay's.
const kTurnMs = 30000;
async function computerLane(browser, url, helper) {
  const lane = 'computer';
  const full = readFileSync(join(source, 'tests/e2e/computer_7x7.keys'), 'utf8').split('\n');
  const setupPath = join(out, 'computer_setup.keys');
  writeFileSync(setupPath, full.slice(0, full.findIndex((l) => l.startsWith('#@ play'))).join('\n') + '\n');
  const expectedSetup = runHeadless(setupPath, join(out, 'expected-computer-setup'));
  const { context, page } = await newGamePage(browser, url);
  await playScript(lane, page, helper, setupPath, expectedSetup.dir);
  const known = new Board(7);
  let replay = '';
  const shots = [];
  let sentAt = { blocked: 0, polled: 0 };
  const framesDir = join(out, 'computer');
  mkdirSync(framesDir, { recursive: true });
  for (let turn = 1; ; ++turn) {
    await atKeyWait(page, false, sentAt, kTurnMs);
    const png = await grabCanvas(page);
    const rgb = await framePixels(helper, png);
    const over = gameOver(rgb);
    const seen = over ? null : Board.read(rgb, 7);
    const fresh = known.allLines().filter((line) => !known.isDrawn(line) && (over || seen.isDrawn(line)));
    if (!over && [...known.drawn].some((k) => !seen.drawn.has(k))) throw new Error(`a line vanished from the board at turn ${turn}`);
    const order = turnOrder(known, fresh, over);
    if (!order) throw new Error(`the ${fresh.length} lines the computer drew before turn ${turn} cannot be one turn`);
    for (const line of order) {
      replay += `key ${keysOf(line)}   # the computer\n`;
      known.draw(line);
    }
    const name = over ? 'game-over' : `turn-${turn}`;
    writeFileSync(join(framesDir, name + '-web.png'), png);
    shots.push(name);
    replay += `shot ${name}\n`;
    if (over) break;
    const line = known.choose();
    if (!line) throw new Error('no line left to play, yet no game-over screen');
    const keys = keysOf(line);
    sentAt = await typeKeys(page, [...keys]);
    replay += `key ${keys}\n`;
    known.draw(line);
  }
  const replayPath = join(out, 'computer_replay.keys');
  writeFileSync(replayPath, readFileSync(join(source, 'tests/e2e/computer_7x7_replay.keys'), 'utf8') + replay + 'key <Esc>\n');
  const expected = runHeadless(replayPath, join(out, 'expected-computer-replay'));
  let same = 0;
  for (const name of shots) {
    const verdict = await compareInPage(helper, readFileSync(join(framesDir, name + '-web.png')),
                                        readFileSync(join(expected.dir, name + '.png')), false);
    if (verdict.ok) ++same;
    else check(lane, `frame ${name} as in the headless replay`, false, verdict.why);
  }
  check(lane, `${shots.length - 1} turns of ours and the game-over screen as in the headless replay`, same === shots.length,
        `${same} of ${shots.length} frames`);
  await page.keyboard.press('Escape');
  await endsWithCode(lane, page, 0);
  await context.close();
}

// Keys the browser would take reach the game and do nothing else.
async function keysLane(browser, url, helper) {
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
  await playScript(lane, page, helper, script, expected.dir, steps);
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
async function hiddenLane(browser, url, helper) {
  const lane = 'hidden';
  const script = join(here, 'hidden_resize.keys');
  const expected = runHeadless(script, join(out, 'expected-hidden'));
  const { context, page } = await newGamePage(browser, url);
  let other = null;
  await playScript(lane, page, helper, script, expected.dir, {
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
      const wanted = Math.max(1, Math.floor(Math.min(Number(width) / 640, Number(height) / 480)));
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === 640 * w,
        wanted, { timeout: 3000 }).catch(() => {});
      const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 640);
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
  const browser = await chromium.launch({ executablePath: onPath('chromium'), args: flags, headless: true });
  const helper = await (await browser.newContext()).newPage();
  try {
    const table = { human: humanLane, computer: computerLane, sound: soundLane, keys: keysLane, hidden: hiddenLane };
    for (const lane of lanes) {
      try {
        await table[lane](browser, server.url, helper);
      } catch (error) {
        check(lane, 'runs to its end', false, error.message.split('\n')[0]);
      }
    }
  } finally {
    await browser.close();
    server.child.kill();
  }
  console.log(failures.length === 0 ? 'browser tests: all passed' : `browser tests: ${failures.length} failed`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});
