// The page around the game: checks that it can run here, starts the module, and hosts it: the
// canvas at the largest whole-number scale, the keys, the timers of its waits, the sound output,
// full screen, and the end of the game with the offer of a new one.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const messageText = document.getElementById('message-text');
  const again = document.getElementById('again');
  const recordingLink = document.getElementById('recording');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(640, 480);
  const kSampleRate = 48000;
  const kReportWindowMs = 350;
  const kSettleMs = 40;  // of reports before the estimate counts

  function showMessage(text, offerAgain) {
    messageText.textContent = text;
    again.hidden = !offerAgain;
    message.classList.add('shown');
    if (offerAgain) again.focus();
  }

  // The largest whole number of device pixels per game pixel that fits the page, at least 1.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / 640, window.innerHeight * ratio / 480)));
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // The sound output: made ready at load, started by the first key (browsers allow sound only
  // after one). It counts as ready once it has reported playing, so that the program's first tone
  // is not placed on a timeline that has not started yet.
  const audio = {
    context: null, node: null, output: null, started: false,
    reports: [], reportedAt: 0,
    prepare() {
      if (typeof AudioWorkletNode === 'undefined' || typeof AudioContext === 'undefined') return;
      try {
        this.context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
      } catch (e) {
        return;  // no sound: the game plays silently
      }
      const ctx = this.context;
      ctx.audioWorklet.addModule('speaker_worklet.js').then(() => {
        this.node = new AudioWorkletNode(ctx, 'korvanel-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
        this.output = ctx.createGain();  // the speaker's output node
        this.node.connect(this.output);
        this.output.connect(ctx.destination);
        this.node.port.onmessage = (event) => {
          const at = performance.now();
          this.reports.push({ index: event.data, at: at });
          while (this.reports.length > 3 && at - this.reports[0].at > kReportWindowMs) this.reports.shift();
          this.reportedAt = at;
        };
        if (this.started) ctx.resume().catch(() => {});
      }).catch(() => { this.node = null; });
    },
    start() {
      if (this.started || !this.context) return;
      this.started = true;
      this.context.resume().catch(() => {});
    },
    // Running, and reported often enough for the estimate below to hold.
    ready() {
      return this.node !== null && this.reports.length >= 3 && performance.now() - this.reports[0].at >= kSettleMs;
    },
    // The stream's index the output has reached: the reports of the last third of a second, each
    // carried on with the page's clock; a report can only come late, so the one that gives the
    // most came with the least delay.
    estimate() {
      if (!this.ready()) return 0;
      const now = performance.now();
      let best = 0;
      for (const r of this.reports) best = Math.max(best, r.index + (now - r.at) * kSampleRate / 1000);
      return best;
    },
    push(samples, start) {
      this.node.port.postMessage({ start: start, data: samples }, [samples.buffer]);
    },
  };
  audio.prepare();

  let current = null;  // the running game's host

  function Host() {
    this.module = null;
    this.running = true;
    this.recording = [];     // the lines of this game's recording
    this.wake = null;        // the suspended program's wake-up, with what may end its wait
    this.wakeOnKey = false;
    this.timer = 0;
    this.paintPending = false;
    this.keyText = 0;        // two 64-byte strings in the module's memory
    const channel = new MessageChannel();
    channel.port1.onmessage = () => this.resume();
    this.channel = channel;
  }

  Host.prototype.wait = function (ms, wakeOnKey, wakeUp) {
    this.wake = wakeUp;
    this.wakeOnKey = wakeOnKey;
    this.waitMs = ms;
    this.waitStartedAt = performance.now();
    if (ms === 0) {
      this.channel.port2.postMessage(0);  // faster than a zero timer, which browsers clamp
    } else if (ms > 0) {
      this.timer = setTimeout(() => this.resume(), ms);
    }
  };

  Host.prototype.resume = function () {
    const wakeUp = this.wake;
    if (!wakeUp || !this.running) return;
    this.wake = null;
    clearTimeout(this.timer);
    try {
      wakeUp();
    } catch (error) {
      // The program's end unwinds through here; the page has been told already.
      if (!(error && error.name === 'ExitStatus')) throw error;
    }
  };

  Host.prototype.frameChanged = function () {
    if (this.paintPending) return;
    this.paintPending = true;
    requestAnimationFrame(() => this.paint());
  };

  Host.prototype.paint = function () {
    this.paintPending = false;
    if (!this.running) return;
    const pointer = this.module._korvanel_web_frame();
    if (pointer === 0) return;
    image.data.set(this.module.HEAPU8.subarray(pointer, pointer + 640 * 480 * 4));
    context2d.putImageData(image, 0, 0);
    this.framesPainted = (this.framesPainted || 0) + 1;
    this.paintedAt = performance.now();  // for the figures: first frame, key to frame
    if (this.firstPaintAt === undefined) this.firstPaintAt = this.paintedAt;
  };

  Host.prototype.key = function (event) {
    if (!this.running) return;
    const m = this.module;
    if (this.keyText === 0) this.keyText = m._malloc(128);
    m.stringToUTF8(event.code || '', this.keyText, 64);
    m.stringToUTF8(event.key || '', this.keyText + 64, 64);
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) | (event.repeat ? 16 : 0);
    m._korvanel_web_key(this.keyText, this.keyText + 64, modifiers);
    if (this.wakeOnKey) this.resume();
  };

  Host.prototype.audioReady = function () { return audio.ready(); };
  Host.prototype.audioPlayed = function () { return audio.estimate(); };
  Host.prototype.audioPush = function (samples, start) {
    if (audio.node) audio.push(samples, start);
  };

  Host.prototype.keysWaiting = function () { return this.running ? this.module._korvanel_web_keys_waiting() : 0; };

  // The program found no key waiting (a KeyPressed that came back false); for the tests.
  Host.prototype.keyWanted = function () { this.keyWantedAt = performance.now(); };

  // The recording of the game, a line at a time, offered as a download at its end.
  Host.prototype.recordLine = function (line) { this.recording.push(line); };

  Host.prototype.ended = function (code) {
    this.running = false;
    this.exitCode = code;
    if (recordingLink.href) URL.revokeObjectURL(recordingLink.href);
    recordingLink.href = URL.createObjectURL(new Blob(this.recording, { type: 'text/plain' }));
    recordingLink.download = 'korvanel-recording.txt';
    recordingLink.hidden = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showMessage(code === 0 ? 'The game has ended.' : 'The game has ended (exit code ' + code + ').', true);
    window.korvanel.ended = true;
    window.korvanel.exitCode = code;
  };

  Host.prototype.toggleFullScreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!document.documentElement.requestFullscreen) return;
    document.documentElement.requestFullscreen().then(() => {
      // Keeps Esc for the game in full screen; holding Esc still leaves it.
      if (navigator.keyboard && navigator.keyboard.lock) return navigator.keyboard.lock(['Escape']);
    }).catch(() => {});
  };

  function start() {
    message.classList.remove('shown');
    recordingLink.hidden = true;
    const host = new Host();
    current = host;
    window.korvanel.ended = false;
    window.korvanel.host = host;
    // The object given becomes the module itself, and the program starts before the promise settles.
    const config = { host: host };
    host.module = config;
    createKorvanel(config).catch((error) => {
      showMessage('The game could not be started: ' + error, false);
    });
    canvas.focus();
  }

  document.addEventListener('keydown', (event) => {
    if (current && current.running) {
      // The browser's own meaning of the keys (Backspace, Tab, F5, Ctrl+S ...) is the game's now.
      event.preventDefault();
      audio.start();
      if (current.module) current.key(event);
    } else if (current && event.key === 'Enter' && message.classList.contains('shown') && !again.hidden) {
      event.preventDefault();
      start();
    }
  }, true);
  again.addEventListener('click', start);
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fitCanvas();
  });

  window.korvanel = { start: start, audio: audio, ended: false };

  if (location.protocol === 'file:') {
    showMessage('This page must be served by a web server: browsers do not run WebAssembly from a ' +
                'file. Run scripts/web and open http://127.0.0.1:8080/, or put these files on any web server.', false);
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run WebAssembly, which KORVANEL needs.', false);
    return;
  }
  const script = document.createElement('script');
  script.src = 'korvanel.js';
  script.onload = start;
  script.onerror = () => showMessage('The game could not be loaded (korvanel.js).', false);
  document.head.appendChild(script);
})();
