// The browser tests' lanes for a page whose sound is broken: a browser without an audio worklet
// (the game must play, silently), and one that refuses the output's first starts (sound must come
// back when the browser allows it, and a wait for a key must not wake to feed an output that does
// not run). Chromium only: these are the page's answers to the browser, the same in every engine.
import { join } from 'node:path';

const here = new URL('.', import.meta.url).pathname;
const script = join(here, 'refused_sound.keys');

// The program's waits, counted from the page (each a turn the page gives the program).
function countWaits() {
  const host = window.korvanel.host;
  if (host.__waits === undefined) {
    host.__waits = 0;
    const wait = host.wait;
    host.wait = function (...args) { ++host.__waits; return wait.apply(this, args); };
  }
  return host.__waits;
}

async function faultPage(browser, url, check, lane, initScript) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  const loaded = await page.waitForFunction(() => window.korvanel && window.korvanel.host && window.korvanel.host.framesPainted > 0,
    null, { timeout: 15000 }).then(() => true, () => false);
  check(lane, 'the game loads and paints', loaded);
  return { context, page, errors };
}

// At a wait for a key with the output not running: the program sleeps until a key.
async function fewWakes(page, check, lane) {
  await page.waitForFunction(() => window.korvanel.host.wakeOnKey && window.korvanel.host.keysWaiting() === 0,
    null, { polling: 2, timeout: 10000 });
  await page.waitForTimeout(300);
  const before = await page.evaluate(countWaits);
  await page.waitForTimeout(2000);
  const wakes = (await page.evaluate(countWaits)) - before;
  check(lane, 'a wait for a key sleeps while the output does not run', wakes <= 4, `${wakes} wakes in 2 s`);
}

export function soundFaultLanes({ check, playScript, out }) {
  return {
    // No AudioContext.prototype.audioWorklet (an older or stripped-down browser).
    'no-worklet': async (browser, url) => {
      const lane = 'no-worklet';
      const { context, page, errors } = await faultPage(browser, url, check, lane, () => {
        delete BaseAudioContext.prototype.audioWorklet;
      });
      await playScript(lane, page, script, out, { quiet: () => fewWakes(page, check, lane) }, false);
      const state = await page.evaluate(() => ({ running: window.korvanel.host.running, node: window.korvanel.audio.node }));
      check(lane, 'the game plays on, silently', state.running && state.node === null);
      check(lane, 'no script error', errors.length === 0, errors.join('; '));
      await context.close();
    },
    // resume() refused twice (as a browser may when it does not count a key as the user's), then
    // allowed: the first start at the first key and the board's fanfare are refused, the error
    // tone after them starts the output.
    refused: async (browser, url) => {
      const lane = 'refused';
      const { context, page, errors } = await faultPage(browser, url, check, lane, () => {
        const resume = AudioContext.prototype.resume;
        let refusals = 2;
        AudioContext.prototype.resume = function () {
          if (refusals-- > 0) return Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
          return resume.call(this);
        };
      });
      const sounded = async () => {
        const started = await page.waitForFunction(() => window.korvanel.audio.runs > 0, null, { timeout: 5000 })
          .then(() => true, () => false);
        check(lane, 'sound comes back once the browser allows it', started,
          `output ${await page.evaluate(() => window.korvanel.audio.state)}`);
      };
      await playScript(lane, page, script, out, { quiet: () => fewWakes(page, check, lane) }, false);
      await sounded();
      check(lane, 'no script error', errors.length === 0, errors.join('; '));
      await context.close();
    },
  };
}
