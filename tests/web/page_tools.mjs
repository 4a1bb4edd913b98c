// What the browser tests must run inside the page: the tap on the game's audio graph, and a hold
// on the recording the end page offers. (Frames are taken as screenshots of the canvas and judged
// outside, by korvanel-judge.) Both live with the page's own policy, which refuses any script or
// fetch of a blob: URL: the tap's worklet is a file served beside the page (tapWorklet), and the
// recording is read from its Blob, which is no fetch.
import { fileURLToPath } from 'node:url';

// The tap's worklet module, and the name it is served by beside the page (browser_test.mjs).
export const tapWorklet = { file: fileURLToPath(new URL('./tap_worklet.js', import.meta.url)), name: 'test_tap_worklet.js' };

// Run in the game page with tapWorklet.name: a recorder after the speaker's output node, keeping
// every sample from now on. window.korvanelTap.finish() gives them (base64 of 32-bit floats) and
// the sample rate.
export async function tapSource(worklet) {
  const audio = window.korvanel.audio;
  await new Promise((resolve) => {
    const poll = () => (audio.node ? resolve() : setTimeout(poll, 10));
    poll();
  });
  await audio.context.audioWorklet.addModule(worklet);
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

// Run in the game page before its game ends: keeps the last Blob given a URL, with that URL, so
// that recordingOf() can read the one the end page's link names.
export function keepRecording() {
  const create = URL.createObjectURL;
  URL.createObjectURL = function (object) {
    const url = create.call(URL, object);
    window.__lastBlob = { url, blob: object };
    return url;
  };
}

// Run in the game page: the text of the recording the end page's link offers, or null.
export async function recordingOf() {
  const link = document.getElementById('recording');
  const kept = window.__lastBlob;
  return link.hidden || !link.href || !kept || kept.url !== link.href ? null : kept.blob.text();
}
