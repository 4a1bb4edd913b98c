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
  const kPad = 1;  // black columns either side of the frame on the canvas (see fitCanvas)
  const kCanvasWidth = 640 + 2 * kPad;
  canvas.width = kCanvasWidth;
  const image = context2d.createImageData(640, 480);
  const kSampleRate = 48000;
  const kReportWindowMs = 350;
  const kSettleMs = 40;  // of reports before the estimate counts, at the output's first start
  const kRestartSettleMs = 12;  // when it starts again: a period of its bursts (10 ms in Chromium)

  function showMessage(text, offerAgain) {
    messageText.textContent = text;
    again.hidden = !offerAgain;
    message.classList.add('shown');
    if (offerAgain) again.focus();
  }

  // The largest whole number of device pixels per game pixel that fits the page, at least 1. A
  // layout places and sizes boxes in 1/64 of a CSS pixel, which at 3 device pixels a CSS pixel
  // (most phones) cannot hold 640 or 1,280 device pixels: the browser then shows the frame a hair
  // narrower or wider and loses or doubles a column of it. So the canvas has a black column either
  // side (kPad, 642 wide, whole CSS pixels at 1, 2, 1.5 or 3 device pixels a CSS pixel) and sits
  // on a whole CSS pixel.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    // The page less what the on-screen keys take, when they are shown (touch_keys.js).
    const room = window.korvanelRoom ? window.korvanelRoom() : { width: window.innerWidth, height: window.innerHeight };
    const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / kCanvasWidth, room.height * ratio / 480)));
    canvas.style.width = (kCanvasWidth * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
    canvas.style.position = 'relative';
    canvas.style.left = canvas.style.top = '0px';
    const box = canvas.getBoundingClientRect();
    canvas.style.left = (Math.round(box.left) - box.left) + 'px';
    canvas.style.top = (Math.round(box.top) - box.top) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // The sound output: made ready at load and started by the first key (browsers let a page sound
  // only after one). From then on the program decides when it runs and when it rests (the context
  // suspended, so that a page waiting for a key leaves the machine alone): the page says plainly
  // what its output does (state, starts, how long the last start took) and obeys. The stream's
  // index stands still while it rests. Each time it starts, it counts as running only once it has
  // reported for a while, so that the program places its next tone by where the output really is.
  // A start the browser refuses leaves it resting, to be tried again when next asked.
  const kStates = { none: 0, stopped: 1, stopping: 1, starting: 2, running: 3 };
  const audio = {
    context: null, node: null, output: null, allowed: false,
    state: 'stopped',  // 'stopped' (resting), 'stopping', 'starting' or 'running'
    runs: 0,           // how many times it has started running
    wanted: true,      // the program's word: run (or rest once what it was given has played)
    startedAt: 0,      // page time of the start under way
    startMs: -1,       // how long its last start took, from resume() to running
    stoppedAt: 0,      // the stream index while not running
    lastIndex: 0,      // the highest index reported
    givenEnd: 0,       // the index after the last sample given
    reports: [], restTimer: 0,
    prepare() {
      // Where the constructor, the worklet or its node is missing, the game plays silently.
      if (typeof AudioWorkletNode === 'undefined' || typeof AudioContext === 'undefined' ||
          !('audioWorklet' in AudioContext.prototype)) return;
      let ctx;
      try {
        ctx = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
        if (!ctx.audioWorklet) throw new Error('no audio worklet');
        this.context = ctx;
        ctx.audioWorklet.addModule('speaker_worklet.js').then(() => {
          this.node = new AudioWorkletNode(ctx, 'korvanel-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
          this.output = ctx.createGain();  // the speaker's output node
          this.node.connect(this.output);
          this.output.connect(ctx.destination);
          this.node.port.onmessage = (event) => this.reported(event.data);
          // A browser that lets a page sound without a key runs the context from the start: it waits
          // for the key stopped, as elsewhere.
          if (ctx.state === 'running' && !this.allowed) this.stop();
          else this.wake();
        }).catch(() => { this.node = null; });
      } catch (e) {
        this.node = null;  // no sound: the game plays silently
        if (ctx) ctx.close().catch(() => {});
      }
    },
    // A key: sound is allowed from the first on, and the output starts then (the one start that is
    // the page's own: the browser allows it only in answer to the user).
    allow() {
      if (!this.context || this.allowed) return;
      this.allowed = true;
      this.wake();
    },
    // The program's word: run, or rest once what it was given has played.
    run(wanted) {
      this.wanted = wanted;
      clearTimeout(this.restTimer);
      if (wanted) this.wake();
      else this.restWhenPlayed();
    },
    wake() {
      if (!this.allowed || !this.node || !this.wanted || this.state !== 'stopped') return;
      this.state = 'starting';
      this.startedAt = performance.now();
      this.reports = [];
      this.node.port.postMessage('start');
      const refused = () => {
        if (this.state === 'starting') this.state = 'stopped';  // tried again when next asked
      };
      let started;
      try {
        started = this.context.resume();
      } catch (e) {
        refused();
        return;
      }
      started.then(() => {}, refused);
    },
    restWhenPlayed() {
      if (this.state !== 'running') return;  // one starting rests once it runs
      const left = (this.givenEnd - this.estimate()) * 1000 / kSampleRate;
      if (left > 0) this.restTimer = setTimeout(() => this.restWhenPlayed(), left + 5);
      else this.stop();
    },
    stop() {
      this.stoppedAt = this.estimate();
      this.state = 'stopping';
      const done = () => {
        // The worklet's index is the context's frame count, which now stands still.
        this.stoppedAt = Math.max(this.lastIndex, Math.round(this.context.currentTime * kSampleRate));
        this.state = 'stopped';
        if (this.wanted) this.wake();
      };
      this.context.suspend().then(done, done);
    },
    reported(index) {
      this.lastIndex = Math.max(this.lastIndex, index);
      // A report from before the stop (still on its way) tells nothing of the output now.
      if (this.state === 'stopped' || this.state === 'stopping' || (this.state === 'starting' && index <= this.stoppedAt)) return;
      const at = performance.now();
      this.reports.push({ index: index, at: at });
      while (this.reports.length > 3 && at - this.reports[0].at > kReportWindowMs) this.reports.shift();
      if (this.state === 'starting' && this.reports.length >= 3 &&
          at - this.reports[0].at >= (this.runs === 0 ? kSettleMs : kRestartSettleMs)) {
        this.state = 'running';
        ++this.runs;
        this.startMs = at - this.startedAt;
        if (!this.wanted) this.restWhenPlayed();
      }
    },
    // The page's word on its output: none (no sound here, or no key yet), resting, starting or
    // running (see web_host.h).
    stateCode() {
      if (!this.allowed || !this.node) return kStates.none;
      // A rest under way that was asked to run again starts once it is done.
      return this.state === 'stopping' && this.wanted ? kStates.starting : kStates[this.state];
    },
    // The stream's index the output has reached: the reports of the last third of a second, each
    // carried on with the page's clock; a report can only come late, so the one that gives the
    // most came with the least delay. Where it stopped while it is not running.
    estimate() {
      if (this.state !== 'running') return this.stoppedAt;
      const now = performance.now();
      let best = 0;
      for (const r of this.reports) best = Math.max(best, r.index + (now - r.at) * kSampleRate / 1000);
      return best;
    },
    push(samples, start) {
      this.givenEnd = Math.max(this.givenEnd, start + samples.length);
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
    // Only the rectangles that changed are put on the canvas: count, then x, y, width, height each.
    const regions = this.module._korvanel_web_frame_regions() >> 2;
    const heap = this.module.HEAP32;
    const bytes = this.module.HEAPU8;
    for (let i = 0, at = regions + 1; i < heap[regions]; ++i, at += 4) {
      const x = heap[at], y = heap[at + 1], width = heap[at + 2], height = heap[at + 3];
      for (let row = y; row < y + height; ++row) {
        const from = (row * 640 + x) * 4;
        image.data.set(bytes.subarray(pointer + from, pointer + from + width * 4), from);
      }
      context2d.putImageData(image, kPad, 0, x, y, width, height);
    }
    this.framesPainted = (this.framesPainted || 0) + 1;
    this.paintedAt = performance.now();  // for the figures: first frame, key to frame
    if (this.firstPaintAt === undefined) {
      this.firstPaintAt = this.paintedAt;
      message.classList.remove('shown');
    }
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

  Host.prototype.audioState = function () { return audio.stateCode(); };
  Host.prototype.audioRuns = function () { return audio.runs; };
  Host.prototype.audioStartMs = function () { return audio.startMs; };
  Host.prototype.audioPlayed = function () { return audio.estimate(); };
  Host.prototype.audioPush = function (samples, start) {
    if (audio.node) audio.push(samples, start);
  };
  Host.prototype.audioRun = function (run) { audio.run(run); };

  Host.prototype.keysWaiting = function () { return this.running ? this.module._korvanel_web_keys_waiting() : 0; };

  // The program found no key waiting (a KeyPressed that came back false); for the tests.
  Host.prototype.keyWanted = function () { this.keyWantedAt = performance.now(); };

  // The recording of the game, a line at a time, offered as a download at its end.
  Host.prototype.recordLine = function (line) { this.recording.push(line); };

  Host.prototype.ended = function (code) {
    this.running = false;
    // An open port with a listener lives on, and with it this host and the module's memory.
    clearTimeout(this.timer);
    this.channel.port1.close();
    audio.run(false);  // what the program had yet to play has been given: the output rests after it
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
    showMessage('Loading KORVANEL…', false);  // until the first frame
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

  // Ctrl or Cmd with + - = 0 zoom the page: a visitor's, never the game's.
  const zoomKey = (event) => (event.ctrlKey || event.metaKey) && ['+', '-', '=', '0', '_'].includes(event.key);

  document.addEventListener('keydown', (event) => {
    if (current && current.running) {
      if (zoomKey(event)) return;
      // The browser's own meaning of the keys (Backspace, Tab, F5, Ctrl+S ...) is the game's now.
      event.preventDefault();
      current.keyed = true;
      audio.allow();
      if (current.module) current.key(event);
    } else if (current && event.key === 'Enter' && message.classList.contains('shown') && !again.hidden) {
      event.preventDefault();
      start();
    }
  }, true);
  again.addEventListener('click', start);
  // A reload, the Back button or a closed tab would lose a game under way: the browser asks first,
  // once the visitor has begun to play (not on the welcome screen, not on the end page).
  window.addEventListener('beforeunload', (event) => {
    if (current && current.running && current.keyed) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fitCanvas();
  });

  // A key press from elsewhere than the keyboard (the on-screen keys): code and key as a
  // KeyboardEvent names them, taken as a key and allowing sound as one does.
  function press(keyPress) {
    if (!current || !current.running) return;
    audio.allow();
    if (current.module) current.key(keyPress);
  }

  window.korvanel = { start: start, audio: audio, ended: false, press: press };

  if (location.protocol === 'file:') {
    showMessage('KORVANEL cannot start from a file on disk: browsers run its WebAssembly only from a ' +
                'web server. Open it from the site where you found it, or put these files on any web server.', false);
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
