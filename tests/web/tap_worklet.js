// The browser tests' recorder on the game's audio graph (loaded by page_tools.mjs's tapSource):
// every sample after the speaker's output node, handed to the page in chunks. Served beside the
// page, from its own origin, as the page's policy allows a worklet from nowhere else.
'use strict';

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
registerProcessor('korvanel-tap', Tap);
