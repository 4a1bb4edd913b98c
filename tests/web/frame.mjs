// The browser test of the page inside another site's frame: a hosting page on another origin (the
// same server program on another port) shows the game in <iframe allow="autoplay; fullscreen">.
// One click on the frame gives the game the keys; a game's setup is typed and each frame handed to
// korvanel-judge with the headless runner's; Tab, F5 and Backspace stay inside the game.
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

function serve(source, folder) {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(source, 'scripts/web-server.mjs'), folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (data) => {
      const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(data));
      if (match) resolveServer({ child, url: match[0] });
    });
    child.on('exit', (code) => reject(new Error(`the hosting page's server ended with ${code}`)));
  });
}

// The start of tests/e2e/human_5x5.keys up to and with its shot `shot`, written to `out`/`file`.
export function humanScriptUpTo(source, out, shot, file) {
  const full = readFileSync(join(source, 'tests/e2e/human_5x5.keys'), 'utf8').split('\n');
  const at = full.findIndex((line) => {
    const [word, name] = line.split(/\s+/);
    return word === 'shot' && name === shot;
  });
  if (at < 0) throw new Error(`human_5x5.keys has no shot "${shot}" any more: update its lanes`);
  const script = join(out, file);
  writeFileSync(script, full.slice(0, at + 1).join('\n') + '\n');
  return script;
}

export async function frameLane(browser, url, tools) {
  const { out, source, runHeadless, playScript, check } = tools;
  const lane = 'frame';
  // The setup of human_5x5.keys, to the empty board.
  const script = humanScriptUpTo(source, out, 'board', 'frame_setup.keys');
  const expected = runHeadless(script, join(out, 'expected-frame'));

  const hostDir = join(out, 'frame-host');
  mkdirSync(hostDir, { recursive: true });
  writeFileSync(join(hostDir, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A site that hosts games</title>
<style>body { margin: 0; background: #345; } iframe { display: block; border: 0; margin: 20px; }</style></head>
<body><p>Games</p><iframe src="${url}" width="1300" height="1000" allow="autoplay; fullscreen"></iframe>
<script>window.hostKeys = []; document.addEventListener('keydown', (e) => window.hostKeys.push(e.key));</script>
</body></html>\n`);
  const host = await serve(source, hostDir);
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => check(lane, 'no script error', false, error.message));
    let navigations = 0;
    page.on('framenavigated', () => ++navigations);
    await page.goto(host.url);
    const frame = page.frames().find((f) => f !== page.mainFrame());
    check(lane, 'the game is in a frame from another origin', frame !== undefined && new URL(frame.url()).origin !== new URL(host.url).origin,
      frame ? `${frame.url()} in ${host.url}` : 'no frame');
    await frame.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0);
    await frame.evaluate(() => {
      window.__sameDocument = true;
      window.__notPrevented = [];
      document.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.__notPrevented.push(e.key); });
    });
    const startNavigations = navigations;
    // One click on the frame; then the keys are the game's.
    const box = await page.locator('iframe').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    // The frame as a page for the script player: its own document, the top page's keyboard and screen.
    const framed = {
      evaluate: (...a) => frame.evaluate(...a),
      waitForFunction: (...a) => frame.waitForFunction(...a),
      locator: (...a) => frame.locator(...a),
      keyboard: page.keyboard,
      screenshot: (...a) => page.screenshot(...a),
    };
    await playScript(lane, framed, script, expected.dir);
    for (const key of ['Tab', 'F5', 'Backspace']) await page.keyboard.press(key);
    await page.waitForTimeout(300);
    const inside = await frame.evaluate(() => ({ same: window.__sameDocument === true, notPrevented: window.__notPrevented,
      focus: document.activeElement && document.activeElement.id, took: window.korvanel.host.running }));
    const outside = await page.evaluate(() => ({ keys: window.hostKeys, focus: document.activeElement && document.activeElement.tagName }));
    check(lane, 'Tab, F5 and Backspace are kept from the browser', inside.notPrevented.length === 0, inside.notPrevented.join(' '));
    check(lane, 'F5 reloads neither the frame nor the hosting page', inside.same && navigations === startNavigations, `navigations ${navigations - startNavigations}`);
    check(lane, 'the keys stay in the game: the focus on its canvas, none reaching the hosting page',
      inside.focus === 'screen' && outside.focus === 'IFRAME' && outside.keys.length === 0,
      `frame focus ${inside.focus}, page focus ${outside.focus}, page keys ${outside.keys.join(' ')}`);
  } finally {
    await context.close();
    host.child.kill();
  }
}
