// The Wayland lane: build/korvanel on a headless sway of the lane's own (wlroots' headless backend,
// pixman renderer, no XWayland), with SDL's Wayland driver and no DISPLAY, as a Wayland desktop
// without XWayland starts it. Keys are typed with wtype, the window is taken with grim, and every
// frame at a wait for a key is handed to korvanel-judge frame with the headless runner's. The
// lane only drives; every comparison is the judge's.
//
//   node tests/wayland/lane.mjs --build build --out build/test-wayland [--lane human|close|fullscreen|lost]...
//
// Exit code 0 when every check passed, 1 when one failed, 64 for a lane that does not exist.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Game, Sway, sleep } from './session.mjs';

const source = resolve(new URL('.', import.meta.url).pathname, '../..');
const args = { lane: [] };
for (let i = 2; i < process.argv.length; i += 2) {
  const flag = process.argv[i].replace(/^--/, '');
  if (flag === 'lane') args.lane.push(process.argv[i + 1]);
  else args[flag] = process.argv[i + 1];
}
const build = resolve(args.build || 'build');
const out = resolve(args.out || join(build, 'test-wayland'));
const game = join(build, 'korvanel');
const headless = join(build, 'korvanel-headless');
const judgeBin = join(build, 'korvanel-judge');
const allLanes = ['human', 'close', 'fullscreen', 'lost'];
const lanes = args.lane.length ? args.lane : allLanes;
for (const lane of lanes) {
  if (!allLanes.includes(lane)) {
    console.error(`wayland lane: no lane "${lane}" (the lanes are ${allLanes.join(' ')})`);
    process.exit(64);
  }
}

const failures = [];
let passed = 0;
function check(lane, what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${lane}: ${what}${detail ? ` (${detail})` : ''}`);
  if (ok) ++passed;
  else failures.push(`${lane}: ${what}`);
}

function judge(judgeArgs) {
  const run = spawnSync(judgeBin, judgeArgs, { encoding: 'utf8' });
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`korvanel-judge ${judgeArgs[0]} ended with ${run.status}: ${(run.stderr || '').trim().slice(0, 300)}`);
  }
  return { ok: run.status === 0, lines: run.stdout.split('\n').filter(Boolean) };
}

function planOf(script) {
  const run = spawnSync(judgeBin, ['plan', '--script', script], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`korvanel-judge plan: ${run.stderr}`);
  return run.stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

// The runner's frames for the script's shots, by name.
function expectedShots(script, dir) {
  mkdirSync(dir, { recursive: true });
  const run = spawnSync(headless, [script, '--shots', dir], { encoding: 'utf8' });
  // 3: the script ends at a wait for a key, where the lane goes on by itself.
  if (run.status !== 0 && run.status !== 3) throw new Error(`korvanel-headless ${script} ended with ${run.status}: ${run.stderr}`);
}

// A key in the judge's plan (Playwright's names) typed with wtype: its modifiers pressed as keys
// of their own around it (wtype's modifier flags alone reach SDL's Wayland driver unreliably: an
// Alt+M came as "m"), a named key by its keysym, a character as text (wtype's keymap has one level,
// so a capital is typed as itself, never as Shift and its letter).
const keysyms = { Enter: 'Return', Escape: 'Escape', Backspace: 'BackSpace', Tab: 'Tab', ' ': 'space' };
const modifierKeys = { Control: 'Control_L', Alt: 'Alt_L', Shift: 'Shift_L' };
function typeKey(sway, key) {
  const parts = key.length > 1 ? key.split('+') : [key];
  const name = parts.pop() || '+';
  const held = parts.map((m) => modifierKeys[m]);
  const words = [];
  for (const m of held) words.push('-P', m);
  if (keysyms[name] || name.length > 1) words.push('-k', keysyms[name] || name);
  else if (held.length) words.push('-k', name.toLowerCase());
  else words.push(name);
  for (const m of held.reverse()) words.push('-p', m);
  return sway.run('wtype', words).status === 0;
}

// The frame at a wait for a key may still be on its way (the welcome's words take seconds), or
// flashing: taken until the judge finds the runner's frame, for at most this long.
const kShotMs = 15000;
async function compareShot(sway, lane, name, expectedDir, stars, scale) {
  const dir = join(out, lane);
  mkdirSync(dir, { recursive: true });
  const captured = join(dir, `${name}-wayland.png`);
  const until = Date.now() + kShotMs;
  let verdict = { ok: false, lines: [`FAIL ${lane}: ${name}: the window could not be taken`] };
  do {
    if (sway.grab(captured, scale)) {
      verdict = judge(['frame', '--lane', lane, '--name', name, '--captured', captured,
                       '--expected', join(expectedDir, `${name}.png`), '--stars', stars ? 'yes' : 'no', '--pictures', dir]);
    }
    if (!verdict.ok) await sleep(100);
  } while (!verdict.ok && Date.now() < until);
  if (verdict.ok) rmSync(captured);
  for (const line of verdict.lines) console.log(line);
  if (verdict.ok) ++passed;
  else failures.push(`${lane}: frame ${name}`);
}

// Plays a key script on the game, each shot judged; returns at its `#@ exit` (or its end).
async function play(sway, lane, script, expectedDir, scale) {
  let stars = false;
  let lastAt = Date.now();
  for (const command of planOf(script)) {
    if (command.kind === 'step') {
      if (command.name === 'stars') stars = true;
      continue;
    }
    const wait = command.afterMs !== undefined ? command.afterMs : command.atMs;
    if (wait !== undefined) await sleep(Math.max(0, lastAt + wait - Date.now()));
    lastAt = Date.now();
    if (command.kind === 'shot') {
      await compareShot(sway, lane, command.name, expectedDir, stars, scale);
      stars = false;
    } else {
      for (const key of command.keys) typeKey(sway, key);
    }
  }
}

async function humanLane(sway, scale) {
  const lane = `human-scale-${scale}`;
  const script = join(source, 'tests/e2e/human_5x5.keys');
  const expectedDir = join(out, 'expected-human');
  if (!existsSync(join(expectedDir, 'welcome.png'))) expectedShots(script, expectedDir);
  await sway.holdKeyboard();
  const g = new Game(sway, game, ['--scale', String(scale)]);
  check(lane, 'the window opens on Wayland', await g.shown(sway), g.err.trim());
  const w = sway.window();
  check(lane, `the window is ${640 * scale} x ${480 * scale}`,
        w && w.window_rect.width === 640 * scale && w.window_rect.height === 480 * scale,
        w ? `${w.window_rect.width} x ${w.window_rect.height}` : 'none');
  await play(sway, lane, script, expectedDir, 1);
  const code = await g.ended(5000);
  check(lane, 'Esc ends the game with exit code 0', code === 0, `exit ${code}; ${g.err.trim()}`);
}

async function closeLane(sway) {
  const lane = 'close';
  await sway.holdKeyboard();
  const g = new Game(sway, game, []);
  check(lane, 'the window opens', await g.shown(sway), g.err.trim());
  await sleep(500);
  const asked = Date.now();
  sway.msg('[app_id="korvanel"]', 'kill');
  const code = await g.ended(1000);
  check(lane, 'the close request ends the game with exit code 0 within 1 s', code === 0,
        `exit ${code} after ${Date.now() - asked} ms`);
}

async function fullscreenLane(sway) {
  const lane = 'fullscreen';
  const script = join(source, 'tests/wayland/fullscreen.keys');
  const expectedDir = join(out, 'expected-fullscreen');
  expectedShots(script, expectedDir);
  await sway.holdKeyboard();
  const g = new Game(sway, game, []);
  check(lane, 'the window opens', await g.shown(sway), g.err.trim());
  typeKey(sway, 'Alt+Enter');
  await sleep(500);
  let w = sway.window();
  check(lane, 'Alt+Enter takes the whole output', w && w.fullscreen_mode === 1, w ? `mode ${w.fullscreen_mode}` : 'none');
  await play(sway, lane, script, expectedDir, 1);
  typeKey(sway, 'Alt+Enter');
  await sleep(500);
  w = sway.window();
  check(lane, 'Alt+Enter again gives the window back', w && w.fullscreen_mode === 0, w ? `mode ${w.fullscreen_mode}` : 'none');
  typeKey(sway, 'Escape');
  const code = await g.ended(5000);
  check(lane, 'Esc ends the game with exit code 0', code === 0, `exit ${code}`);
}

async function lostLane() {
  const lane = 'lost';
  const sway = new Sway(1600, 1200);
  try {
    const up = await sway.ready();
    check(lane, 'a compositor of its own starts', up, up ? '' : sway.log.slice(-300));
    await sway.holdKeyboard();
    const g = new Game(sway, game, []);
    check(lane, 'the window opens', await g.shown(sway), g.err.trim());
    await sleep(500);
    const killed = Date.now();
    sway.process.kill('SIGKILL');
    const code = await g.ended(1000);
    const lines = g.err.trim().split('\n').filter(Boolean);
    // Exit 1, as for a lost X display: a death by signal (128 + N) is a crash, not an ending.
    check(lane, 'the compositor gone ends the game within 1 s with exit 1 and one line',
          code === 1 && lines.length === 1,
          `exit ${code} after ${Date.now() - killed} ms: ${g.err.trim().slice(0, 200)}`);
  } finally {
    sway.stop();
  }
}

const started = Date.now();
const sway = new Sway(1600, 1200);
try {
  if (!(await sway.ready())) {
    check('sway', 'the headless compositor starts', false, sway.log.slice(-500));
  } else {
    for (const lane of lanes) {
      if (lane === 'human') {
        await humanLane(sway, 2);
        await humanLane(sway, 1);
      } else if (lane === 'close') {
        await closeLane(sway);
      } else if (lane === 'fullscreen') {
        await fullscreenLane(sway);
      }
    }
  }
} catch (error) {
  check('wayland', 'the lane runs to its end', false, String(error && error.stack || error).slice(0, 500));
} finally {
  sway.stop();
}
if (lanes.includes('lost')) await lostLane();
console.log(`wayland lanes took ${Math.round((Date.now() - started) / 1000)} s`);
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
