// The desktop game's figures on a headless Wayland compositor (sway), beside those of X11 in
// docs/figures.md: start to the first frame, CPU on the welcome screen's star field, CPU blocked in
// ReadKey at the setup screen, and key to frame. Each from outside, from sway's tree, /proc and grim.
//   node bench/wayland_figures.mjs [BUILD] [RUNS]
import { readFileSync } from 'node:fs';
import { resolve, join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { Game, Sway, sleep } from '../tests/wayland/session.mjs';

const build = resolve(process.argv[2] || 'build');
const runs = Number(process.argv[3] || 5);
const game = join(build, 'korvanel');
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const ticks = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim() || 100);

// The process's user and system time in seconds.
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticks;
}
async function cpuShare(pid, seconds) {
  const c0 = cpuSeconds(pid), t0 = performance.now();
  await sleep(seconds * 1000);
  return (cpuSeconds(pid) - c0) / ((performance.now() - t0) / 1000) * 100;
}
// A small square of the window's middle, as grim gives it, to see when the frame changes.
function middle(sway, path) {
  const w = sway.window();
  const x = w.rect.x + w.window_rect.x + Math.floor(w.window_rect.width / 2) - 8;
  const y = w.rect.y + w.window_rect.y + Math.floor(w.window_rect.height / 2) - 8;
  sway.run('grim', ['-g', `${x},${y} 16x16`, path]);
  return readFileSync(path);
}

const sway = new Sway(1600, 1200);
try {
  if (!(await sway.ready())) throw new Error(`sway did not start: ${sway.log}`);
  const starts = [], stars = [], blocked = [], keys = [];
  for (let run = 0; run < runs; ++run) {
    await sway.holdKeyboard();
    const t0 = performance.now();
    const g = new Game(sway, game, []);
    // The first frame: on Wayland a window is mapped by its first buffer, so its appearing in
    // sway's tree is the first frame shown.
    let shownAt = null;
    for (let i = 0; i < 2000 && shownAt === null; ++i) {
      if (sway.window()) shownAt = performance.now();
      else await sleep(2);
    }
    starts.push(shownAt - t0);
    await sleep(1000);
    stars.push(await cpuShare(g.process.pid, 5));
    sway.run('wtype', ['1']);  // to the setup screen, which blocks in ReadKey
    await sleep(4000);
    blocked.push(await cpuShare(g.process.pid, 5));
    // Key to frame: a colour key at the setup screen, until the window's middle changes (grim's
    // own time, some milliseconds, is part of the figure).
    const before = middle(sway, join(sway.dir, 'k.png'));
    const k0 = performance.now();
    sway.run('wtype', ['1']);
    let changedAt = null;
    for (let i = 0; i < 200 && changedAt === null; ++i) {
      if (!middle(sway, join(sway.dir, 'k.png')).equals(before)) changedAt = performance.now();
    }
    if (changedAt !== null) keys.push(changedAt - k0);
    sway.run('wtype', ['-k', 'Escape']);
    await g.ended(3000);
  }
  console.log(`start to the window shown: median ${median(starts).toFixed(1)} ms, worst ${Math.max(...starts).toFixed(1)} ms`);
  console.log(`welcome star field: median ${median(stars).toFixed(2)} % of a core`);
  console.log(`blocked in ReadKey: median ${median(blocked).toFixed(2)} % of a core`);
  if (keys.length) console.log(`key to changed frame (grim included): median ${median(keys).toFixed(1)} ms over ${keys.length}`);
} finally {
  sway.stop();
}
