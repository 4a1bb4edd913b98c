// A watch on the machine itself, for the lanes that judge sound: on each CPU the lane may run on, a
// process that sleeps 5 ms at a time notes every time it could not run for longer than the page's
// sound lead. Seen on the virtual machines these tests run on: now and then a CPU stops for about
// 0.95 s, every process on it with it (a browser's main, worker and audio threads at the same
// moment, and this watch beside them), while busy loops and fresh memory alone never caused one.
// No page can play through that: its stream runs dry and the tone is heard in two parts. A lane
// whose recording such a stall overlapped does not count a failing verdict on it, and says so.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

// Longer than the page's lead (40 ms, platform/web/web_backend.cpp). Busy loops on eight cores never
// held a watcher that long; four browsers at once on eight cores did twice (56 and 58 ms).
const kStallMs = 50;

// The CPUs this process may run on, as the kernel lists them ("0-3,8").
function allowedCpus() {
  const line = /^Cpus_allowed_list:\s*(\S+)/m.exec(readFileSync('/proc/self/status', 'utf8'));
  if (!line) return [];
  const cpus = [];
  for (const part of line[1].split(',')) {
    const [from, to = from] = part.split('-').map(Number);
    for (let cpu = from; cpu <= to; ++cpu) cpus.push(cpu);
  }
  return cpus;
}

// A watcher ends with the lane that started it, however that ends.
const watcher = `let last = Date.now();
setInterval(() => {
  if (process.ppid !== ${process.pid}) process.exit(0);
  const now = Date.now();
  if (now - last > ${kStallMs}) console.log(now - last);
  last = now;
}, 5);`;

// Starts one watcher per CPU; `stop()` ends them and gives the stalls seen, each { cpu, ms }.
export function startStallWatch() {
  const stalls = [];
  let failed = null;
  const children = allowedCpus().map((cpu) => {
    const child = spawn('taskset', ['-c', String(cpu), process.execPath, '-e', watcher], { stdio: ['ignore', 'pipe', 'ignore'] });
    child.on('error', (error) => { failed = error; });
    let text = '';
    child.stdout.on('data', (data) => {
      text += data;
      const lines = text.split('\n');
      text = lines.pop();
      for (const line of lines) stalls.push({ cpu, ms: Number(line) });
    });
    return child;
  });
  return {
    stop() {
      for (const child of children) if (child.exitCode === null) child.kill();
      if (failed) throw new Error(`the stall watch did not run: ${failed.message}`);
      return stalls.slice();
    },
  };
}
