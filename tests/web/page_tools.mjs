// What the browser tests must run inside the page: the tap on the game's audio graph. (Frames are
// taken as screenshots of the canvas and judged outside, by korvanel-judge.)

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
