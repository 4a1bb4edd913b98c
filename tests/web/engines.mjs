// The browser tests' other engines: Debian's Firefox (puppeteer-core over WebDriver BiDi) and
// WebKitGTK (selenium-webdriver with WebKitWebDriver and MiniBrowser), each behind the few calls
// of playwright's page that the lanes of browser_test.mjs make, so that every engine plays the
// same lanes and hands the same captures to korvanel-judge. Each launch starts what its engine
// needs of its own (a private PulseAudio on a null sink for Firefox's sound, an Xvfb display for
// MiniBrowser) and its close ends them.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for `ready()` to hold, every 50 ms for at most `ms`.
async function until(ready, ms, what) {
  const end = Date.now() + ms;
  while (!ready()) {
    if (Date.now() > end) throw new Error(`${what} did not start within ${ms} ms`);
    await sleep(50);
  }
}

// A PulseAudio of our own on a null sink, in a folder of its own: Firefox's output runs only with
// a sound server.
async function startPulse() {
  const dir = mkdtempSync(join(tmpdir(), 'korvanel-pulse-'));
  const socket = join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir };
  const child = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--load=module-null-sink sink_name=null', `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
  { env, stdio: 'ignore' });
  await until(() => existsSync(socket), 10000, 'pulseaudio');
  return { server: `unix:${socket}`, stop: () => { child.kill(); rmSync(dir, { recursive: true, force: true }); } };
}

// An Xvfb display of our own; it names its display number when ready.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1400x1100x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    child.stdout.on('data', (d) => {
      text += String(d);
      const m = /^(\d+)\n/.exec(text);
      if (m) resolve({ display: `:${m[1]}`, stop: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

// Playwright's key names, as the judge's plan gives them ("Control+r"), into their parts.
const chord = (key) => (key.length > 1 && key.includes('+') ? key.split('+') : [key]);

// ---- Firefox -------------------------------------------------------------------------------

function firefoxPage(page) {
  return {
    on(event, handler) {
      if (event === 'pageerror') page.on('pageerror', handler);
      else if (event === 'console') page.on('console', handler);
      else if (event === 'framenavigated') page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) handler(frame); });
    },
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForFunction: (fn, arg, options = {}) =>
      page.waitForFunction(fn, { timeout: options.timeout ?? 30000, polling: options.polling ?? 'raf' }, arg),
    keyboard: {
      async press(key) {
        const parts = chord(key);
        for (const p of parts.slice(0, -1)) await page.keyboard.down(p);
        await page.keyboard.press(parts[parts.length - 1]);
        for (const p of parts.slice(0, -1).reverse()) await page.keyboard.up(p);
      },
    },
    locator: (selector) => ({
      boundingBox: async () => (await page.$(selector)).boundingBox(),
      textContent: () => page.$eval(selector, (e) => e.textContent),
    }),
    screenshot: (options) => page.screenshot(options),
    waitForTimeout: (ms) => sleep(ms),
    bringToFront: () => page.bringToFront(),
    setViewportSize: (size) => page.setViewport(size),
  };
}

async function launchFirefox() {
  const { default: puppeteer } = await import('puppeteer-core');
  const pulse = await startPulse();
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, protocol: 'webDriverBiDi',
    env: { ...process.env, PULSE_SERVER: pulse.server },
    // The page's keys only (no form history, no "save page" dialogs), and sound without a gesture
    // refused as elsewhere.
    extraPrefsFirefox: { 'media.autoplay.default': 1, 'media.autoplay.blocking_policy': 0 },
  });
  return {
    rootPid: browser.process().pid,  // the browser's processes descend from it (for the figures)
    async newContext({ viewport } = {}) {
      const context = await browser.createBrowserContext();
      return {
        async newPage() {
          const page = await context.newPage();
          if (viewport) await page.setViewport(viewport);
          await page.bringToFront();
          return firefoxPage(page);
        },
        close: () => context.close(),
      };
    },
    async close() {
      try { await browser.close(); } finally { pulse.stop(); }
    },
  };
}

// ---- WebKit --------------------------------------------------------------------------------

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Installed in every page: WebKitWebDriver passes on no console and no page errors.
const kErrorHooks = `
  if (!window.__korvanelErrors) {
    window.__korvanelErrors = [];
    window.addEventListener('error', (e) => window.__korvanelErrors.push(String(e.message)));
    window.addEventListener('unhandledrejection', (e) => window.__korvanelErrors.push('unhandled rejection: ' + String(e.reason)));
    window.__korvanelKeys = [];
    window.addEventListener('keydown', (e) => {
      window.__korvanelKeys.push(e.key + '@' + Math.round(e.timeStamp));
      if (window.__korvanelKeys.length > 8) window.__korvanelKeys.shift();
    }, true);
  }`;

function webkitPage(driver, webdriver) {
  const { Key, By } = webdriver;
  const names = { Enter: Key.ENTER, Escape: Key.ESCAPE, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Control: Key.CONTROL,
    Alt: Key.ALT, Shift: Key.SHIFT, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP,
    ArrowDown: Key.ARROW_DOWN, Space: ' ' };
  for (let i = 1; i <= 12; ++i) names[`F${i}`] = Key[`F${i}`];
  const errorHandlers = [];
  // Runs `fn(arg)` in the page, awaited there; a throw comes back as one here.
  const evaluate = async (fn, arg) => {
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${kErrorHooks}
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e) }));`, arg ?? null);
    if (result && result.error !== undefined) throw new Error(result.error);
    return result ? result.value : undefined;
  };
  // What the page was doing when a wait gave up: whether display frames still come, and where the
  // program is. Bounded, as the page may be the thing that hangs.
  const pageState = async () => {
    try {
      const state = await Promise.race([evaluate(() => new Promise((done) => {
        let frames = 0;
        const count = () => { ++frames; requestAnimationFrame(count); };
        requestAnimationFrame(count);
        setTimeout(() => {
          const h = window.korvanel && window.korvanel.host;
          done({ frames, visibility: document.visibilityState, focus: document.hasFocus(), now: Math.round(performance.now()),
            active: document.activeElement && document.activeElement.id, keys: window.__korvanelKeys,
            host: h ? { running: h.running, blocked: h.wake !== null, wakeOnKey: h.wakeOnKey, waitMs: h.waitMs,
              waitAgoMs: Math.round(performance.now() - h.waitStartedAt), paintPending: h.paintPending,
              framesPainted: h.framesPainted, keysWaiting: h.running ? h.keysWaiting() : null } : null });
        }, 1000);
      })), sleep(5000).then(() => 'no answer in 5 s')]);
      return typeof state === 'string' ? state : `display frames in 1 s: ${state.frames}, ${JSON.stringify(state).slice(0, 400)}`;
    } catch (error) {
      return String(error).slice(0, 200);
    }
  };
  const pageErrors = async () => {
    const errors = await driver.executeScript('const e = window.__korvanelErrors || []; window.__korvanelErrors = []; return e;');
    for (const message of errors) for (const h of errorHandlers) h(new Error(message));
  };
  return {
    on(event, handler) {
      if (event === 'pageerror') errorHandlers.push(handler);
    },
    async goto(url) {
      await driver.get(url);
      await driver.executeScript(kErrorHooks);
    },
    evaluate,
    async waitForFunction(fn, arg, options = {}) {
      const end = Date.now() + (options.timeout ?? 30000);
      const every = typeof options.polling === 'number' ? options.polling : 10;
      for (;;) {
        if (await evaluate(fn, arg)) return true;
        if (Date.now() > end) throw new Error(`waitForFunction timed out (${await pageState()})`);
        await sleep(every);
      }
    },
    keyboard: {
      async press(key) {
        const parts = chord(key).map((p) => names[p] ?? p);
        let actions = driver.actions();
        for (const p of parts) actions = actions.keyDown(p);
        for (const p of parts.reverse()) actions = actions.keyUp(p);
        await actions.perform();
      },
    },
    locator: (selector) => ({
      boundingBox: async () => (await driver.findElement(By.css(selector))).getRect(),
      textContent: async () => (await driver.findElement(By.css(selector))).getAttribute('textContent'),
    }),
    // The canvas alone (the clip is the canvas's box in every lane).
    screenshot: async () => Buffer.from(await driver.findElement(By.css('#screen')).takeScreenshot(), 'base64'),
    waitForTimeout: (ms) => sleep(ms),
    pageErrors,
  };
}

// A port no one listens on now, from the system (a port picked at random may be another
// driver's, whose session we would then get).
const freePort = () => new Promise((resolve, reject) => {
  const server = createServer();
  server.on('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

// `compositing: false` keeps WebKit off GL: on a machine without a GPU its compositor runs on
// Mesa's software GL (llvmpipe), and a page that animates costs a core there (the welcome screen:
// 65-100 % of one, all of it compositing, where a user's GPU does it for next to nothing); without
// it the whole browser takes a few per cent. The lanes keep it on, as a user's WebKit has it:
// without it WebDriver's screenshot of a still page took 1-4 s, and a lane once hung at a shot.
async function launchWebKit({ compositing = true } = {}) {
  const webdriver = await import('selenium-webdriver');
  const xvfb = await startXvfb();
  const port = await freePort();
  const env = { ...process.env, DISPLAY: xvfb.display, GDK_BACKEND: 'x11' };
  delete env.WAYLAND_DISPLAY;
  if (compositing) delete env.WEBKIT_DISABLE_COMPOSITING_MODE;
  else env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  // WebKit's sound goes to GStreamer's own choice; through a PulseAudio null sink it gapped.
  delete env.PULSE_SERVER;
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  let ended = null;
  driverProcess.on('exit', (code, signal) => { ended = signal || code; });
  const stop = () => { driverProcess.kill(); xvfb.stop(); };
  try {
    const capabilities = new webdriver.Capabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] },
    });
    let driver = null;
    for (let attempt = 0; attempt < 50 && !driver; ++attempt) {
      try {
        const builder = new webdriver.Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities);
        // A session that cannot start (no display) hangs without an error: bounded here.
        driver = await Promise.race([builder.build(), sleep(30000).then(() => { throw new Error('no WebKit session in 30 s'); })]);
      } catch (error) {
        if (!/ECONNREFUSED/.test(String(error))) throw error;
        if (ended !== null) throw new Error(`WebKitWebDriver ended (${ended}) before it answered on port ${port}`);
        await sleep(100);
      }
    }
    if (!driver) throw new Error('WebKitWebDriver did not answer');
    // The session must be our driver's: had it ended (its port taken meanwhile), another answered.
    if (ended !== null) throw new Error(`WebKitWebDriver ended (${ended}); port ${port} answered for another`);
    await driver.manage().setTimeouts({ script: 120000 });
    return {
      rootPid: driverProcess.pid,  // MiniBrowser and its web processes descend from it
      // One MiniBrowser window: a new context is a fresh load in it.
      async newContext({ viewport } = {}) {
        if (viewport) await driver.manage().window().setRect({ width: viewport.width, height: viewport.height + 60 });
        let page = null;
        return {
          async newPage() {
            page = webkitPage(driver, webdriver);
            return page;
          },
          async close() {
            if (page) await page.pageErrors();
            await driver.get('about:blank');
          },
        };
      },
      async close() {
        try { await driver.quit(); } finally { stop(); }
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

export const engines = { firefox: launchFirefox, webkit: launchWebKit };
// The lanes each engine plays by default: the hidden lane's tabs and resizes are Chromium's alone.
// WebKit leaves out `busy`: with the page's thread taken 20 ms in every 93 its output still runs
// short of samples now and then, a hole that splits a tone (1 of 7 runs; docs/figures.md). That is
// not the game's own load: its turns there are 99 % within 1 ms, the longest 6-16 ms.
export const engineLanes = { firefox: ['human', 'computer', 'sound', 'busy', 'keys'], webkit: ['human', 'computer', 'sound', 'keys'] };
