// The browser test of the page with no network: after a first visit, with the server stopped and
// the context offline, a reload starts the game from the service worker's cache; a changed build
// (a file changed and the worker made again as the build makes it) replaces the cached one at the
// next visit, and that one then starts offline.
import { spawn, spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';

// scripts/web-server.mjs on FOLDER (`more`: its further options); also for page_faults.mjs.
export function serve(source, folder, port = '0', more = []) {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(source, 'scripts/web-server.mjs'), folder, port, ...more], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (data) => {
      const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(data));
      if (match) resolveServer({ child, url: match[0], port: match[1] });
    });
    child.on('exit', (code) => reject(new Error(`the page's server ended with ${code}`)));
  });
}

export function stop(server) {
  return new Promise((resolveStop) => {
    server.child.removeAllListeners('exit');
    server.child.once('exit', resolveStop);
    server.child.kill();
  });
}

const started = (page) => page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0,
  null, { timeout: 20000 }).then(() => true, () => false);

export async function offlineLane(browser, url, tools) {
  const { out, source, site, check } = tools;
  const lane = 'offline';
  // A copy of the page of its own, to stop its server and to change it.
  const copy = join(out, 'offline-site');
  rmSync(copy, { recursive: true, force: true });
  cpSync(site, copy, { recursive: true });
  let server = await serve(source, copy);
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => check(lane, 'no script error', false, error.message));
    await page.goto(server.url);
    check(lane, 'the first visit starts the game', await started(page));
    const cache = () => page.evaluate(() => caches.keys());
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const first = await cache();

    await stop(server);
    await context.setOffline(true);
    await page.reload();
    check(lane, 'with no network and the server stopped, a reload starts the game', await started(page), `cache ${first.join(' ')}`);

    // A new build: a page file changed, the worker made again over the changed files.
    appendFileSync(join(copy, 'page.js'), '\nwindow.korvanelBuildMark = "second";\n');
    const made = spawnSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${join(source, 'platform/web/sw.js.in')}`, '-P',
      join(source, 'cmake/web_cache.cmake')], { encoding: 'utf8' });
    if (made.status !== 0) throw new Error(`web_cache.cmake: ${made.stderr.trim().slice(0, 300)}`);
    check(lane, 'a changed build names another cache', !readFileSync(join(copy, 'sw.js'), 'utf8').includes(`'${first[0]}'`));
    server = await serve(source, copy, server.port);
    await context.setOffline(false);
    await page.reload();
    const online = await started(page) && await page.evaluate(() => window.korvanelBuildMark === 'second');
    check(lane, 'the next visit takes the changed build', online);
    // Its worker installs and takes over, and the old cache goes.
    let replaced = false;
    for (const until = Date.now() + 20000; !replaced && Date.now() < until; await page.waitForTimeout(100)) {
      const names = await cache();
      replaced = names.length === 1 && names[0] !== first[0];
    }
    check(lane, 'the changed build\'s cache replaces the old one', replaced, `caches ${(await cache()).join(' ')}, first ${first.join(' ')}`);

    await stop(server);
    server = null;
    await context.setOffline(true);
    await page.reload();
    const offline = await started(page) && await page.evaluate(() => window.korvanelBuildMark === 'second');
    check(lane, 'offline again, the changed build starts', offline);

    // Opened as a file, the page still says what it needs.
    await page.goto('file://' + join(copy, 'index.html'));
    const text = await page.locator('#message-text').textContent();
    check(lane, 'opened as a file, the page says it needs a web server', /only from a web server/.test(text), text);
  } finally {
    await context.close();
    if (server) await stop(server);
  }
}
