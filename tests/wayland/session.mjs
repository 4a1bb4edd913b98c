// A headless sway of the caller's own and the game on it, for the Wayland lane and its benchmark:
// the compositor (wlroots' headless backend, pixman renderer, no XWayland) run as an unprivileged
// user with a private runtime folder, a seat keyboard kept for wtype, the window found and taken
// with grim, and the game started as a Wayland session starts it (no DISPLAY, SDL's Wayland driver).
import { spawn, spawnSync } from 'node:child_process';
import { chownSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { constants as osConstants, tmpdir } from 'node:os';
import { join } from 'node:path';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The compositor: sway refuses to run as root, so as root it runs as nobody, with a runtime
// folder of its own (root's clients may still connect to it).
export class Sway {
  constructor(width, height) {
    this.dir = mkdtempSync(join(tmpdir(), 'korvanel-wayland-'));
    this.runtime = join(this.dir, 'runtime');
    mkdirSync(this.runtime, { mode: 0o700 });
    const config = join(this.dir, 'sway.conf');
    writeFileSync(config, `xwayland disable\noutput HEADLESS-1 mode ${width}x${height}\n` +
                          'for_window [app_id="korvanel"] floating enable\n', { mode: 0o644 });
    const asRoot = process.getuid() === 0;
    const nobody = 65534;
    if (asRoot) {
      chownSync(this.dir, nobody, nobody);
      chownSync(this.runtime, nobody, nobody);
    }
    const command = asRoot ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', 'sway', '-c', config]
                           : ['sway', '-c', config];
    this.env = { PATH: process.env.PATH, HOME: this.dir, XDG_RUNTIME_DIR: this.runtime };
    this.process = spawn(command[0], command.slice(1), {
      env: { ...this.env, WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    this.log = '';
    this.process.stderr.on('data', (d) => { this.log = (this.log + d).slice(-4000); });
    this.holder = null;
  }

  async ready() {
    for (let i = 0; i < 200; ++i) {
      if (existsSync(join(this.runtime, 'wayland-1'))) {
        const ipc = spawnSync('sh', ['-c', `ls ${this.runtime}/sway-ipc.*.sock 2>/dev/null`], { encoding: 'utf8' });
        if (ipc.stdout.trim()) {
          this.env.WAYLAND_DISPLAY = 'wayland-1';
          this.env.SWAYSOCK = ipc.stdout.trim().split('\n')[0];
          return true;
        }
      }
      await sleep(25);
    }
    return false;
  }

  // A seat keyboard that stays: each wtype run brings its own and takes it away, and SDL 2.26
  // crashes when it starts on a seat whose keyboard has just gone. Started anew before each game.
  async holdKeyboard() {
    if (this.holder) this.holder.kill();
    this.holder = spawn('wtype', ['-s', '3600000'], { env: this.env, stdio: 'ignore' });
    await sleep(300);
  }

  run(command, commandArgs) {
    return spawnSync(command, commandArgs, { env: this.env, encoding: 'utf8' });
  }

  msg(...words) { return this.run('swaymsg', words); }

  // The game's window: where its content is on the output, and its state.
  window() {
    const tree = this.run('swaymsg', ['-t', 'get_tree', '-r']);
    if (tree.status !== 0) return null;
    let found = null;
    const walk = (node) => {
      if (node.app_id === 'korvanel') found = node;
      for (const child of [...(node.nodes || []), ...(node.floating_nodes || [])]) walk(child);
    };
    walk(JSON.parse(tree.stdout));
    return found;
  }

  grab(path, scale) {
    const w = this.window();
    if (!w) return false;
    const r = w.rect, c = w.window_rect;
    const region = `${r.x + c.x},${r.y + c.y} ${c.width}x${c.height}`;
    return this.run('grim', ['-s', String(scale), '-g', region, path]).status === 0;
  }

  stop() {
    if (this.holder) this.holder.kill();
    this.process.kill('SIGTERM');
    try { rmSync(this.dir, { recursive: true, force: true }); } catch { /* sway's own files */ }
  }
}

// The game on the compositor, as a Wayland session starts it: no DISPLAY, SDL's Wayland driver.
export class Game {
  constructor(sway, game, gameArgs) {
    this.process = spawn(game, ['--mute', ...gameArgs], {
      env: { ...sway.env, SDL_VIDEODRIVER: 'wayland' }, stdio: ['ignore', 'ignore', 'pipe'],
    });
    this.err = '';
    this.process.stderr.on('data', (d) => { this.err += d; });
    this.exited = new Promise((r) => this.process.on('exit', (code, signal) => r(code === null ? 128 + osConstants.signals[signal] : code)));
  }

  async shown(sway) {
    for (let i = 0; i < 200; ++i) {
      if (sway.window()) return true;
      await sleep(25);
    }
    return false;
  }

  // The exit code, or null if it has not ended within `ms`.
  async ended(ms) {
    return Promise.race([this.exited, sleep(ms).then(() => null)]);
  }
}

