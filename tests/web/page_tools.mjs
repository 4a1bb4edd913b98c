// What the browser tests run inside pages: the frame comparison (in a blank page, where the
// browser decodes the PNGs) and the tap on the game's audio graph.

// Compares a screenshot of the canvas (any whole scale) with the headless runner's 640 x 480
// frame. Every block of scale x scale shown pixels must be one colour, the frame's. With `stars`,
// a pixel where either shows light grey (a star) may differ.
export async function compareInPage(helper, actualPng, expectedPng, stars) {
  return helper.evaluate(async ({ actual, expected, stars }) => {
    async function pixels(base64) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    }
    const a = await pixels(actual);
    const e = await pixels(expected);
    const scale = a.width / 640;
    if (!Number.isInteger(scale) || a.height !== 480 * scale) return { ok: false, why: `shown ${a.width} x ${a.height}, not a whole scale of 640 x 480` };
    const grey = (d, i) => d[i] === 170 && d[i + 1] === 170 && d[i + 2] === 170;
    let differ = 0, blurred = 0, first = '';
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const ei = (y * 640 + x) * 4;
        const ai = ((y * scale) * a.width + x * scale) * 4;
        for (let dy = 0; dy < scale; ++dy) {
          for (let dx = 0; dx < scale; ++dx) {
            const bi = ((y * scale + dy) * a.width + x * scale + dx) * 4;
            if (a.data[bi] !== a.data[ai] || a.data[bi + 1] !== a.data[ai + 1] || a.data[bi + 2] !== a.data[ai + 2]) ++blurred;
          }
        }
        const same = a.data[ai] === e.data[ei] && a.data[ai + 1] === e.data[ei + 1] && a.data[ai + 2] === e.data[ei + 2];
        if (same || (stars && (grey(a.data, ai) || grey(e.data, ei)))) continue;
        if (differ++ === 0) first = `first at (${x}, ${y}): page ${a.data.slice(ai, ai + 3).join(',')}, headless ${e.data.slice(ei, ei + 3).join(',')}`;
      }
    }
    if (blurred > 0) return { ok: false, why: `${blurred} shown pixels differ from their block: not nearest-pixel` };
    return { ok: differ === 0, why: differ === 0 ? `scale ${scale}` : `${differ} pixels differ, ${first}` };
  }, { actual: actualPng.toString('base64'), expected: expectedPng.toString('base64'), stars });
}

// Run in the game page: a recorder after the speaker's output node, keeping every sample from now
// on. window.korvanelTap.finish() gives them (base64 of 32-bit floats) and the sample rate.
export async function tapSource() {
  const audio = window.korvanel.audio;
  await new Promise((resolve) => {
    const poll = () => (audio.node ? resolve() : setTimeout(poll, 10));
    poll();
  });
  const code = `
    class Tap extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunk = new Float32Array(8192);
        this.used = 0;
        this.port.onmessage = () => { this.flush(); this.port.postMessage('done'); };
      }
      flush() {
        if (this.used > 0) this.port.postMessage(this.chunk.slice(0, this.used));
        this.used = 0;
      }
      process(inputs, outputs) {
        const input = inputs[0] && inputs[0][0];
        const n = outputs[0][0].length;
        for (let i = 0; i < n; ++i) {
          this.chunk[this.used++] = input ? input[i] : 0;
          if (this.used === this.chunk.length) this.flush();
        }
        return true;
      }
    }
    registerProcessor('korvanel-tap', Tap);`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  await audio.context.audioWorklet.addModule(url);
  const tap = new AudioWorkletNode(audio.context, 'korvanel-tap', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1] });
  const silent = audio.context.createGain();
  silent.gain.value = 0;
  audio.output.connect(tap);
  tap.connect(silent);
  silent.connect(audio.context.destination);
  const chunks = [];
  let done = null;
  tap.port.onmessage = (event) => {
    if (event.data === 'done') done();
    else chunks.push(event.data);
  };
  window.korvanelTap = {
    finish: () => new Promise((resolve) => {
      done = () => {
        let length = 0;
        for (const c of chunks) length += c.length;
        const all = new Float32Array(length);
        let at = 0;
        for (const c of chunks) { all.set(c, at); at += c.length; }
        const bytes = new Uint8Array(all.buffer);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        resolve({ samples: btoa(text), sampleRate: audio.context.sampleRate });
      };
      tap.port.postMessage('flush');
    }),
  };
}

// The canvas screenshot as 640 x 480 RGB (3 bytes a pixel), its whole scale undone.
export async function framePixels(helper, png) {
  const base64 = await helper.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scale = bitmap.width / 640;
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const d = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const rgb = new Uint8Array(640 * 480 * 3);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const i = ((y * scale) * bitmap.width + x * scale) * 4;
        rgb.set([d[i], d[i + 1], d[i + 2]], (y * 640 + x) * 3);
      }
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  }, png.toString('base64'));
  return new Uint8Array(Buffer.from(base64, 'base64'));
}
