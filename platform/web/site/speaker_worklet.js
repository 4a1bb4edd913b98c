// The speaker's output in the audio thread: plays the samples the program renders, in order, and
// exact silence whenever it has none; reports how many of them it has played.
class KorvanelSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;  // into queue[0]
    this.played = 0;
    this.blocks = 0;
    this.reported = -1;  // the first block reports at once: the output runs
    this.port.onmessage = (event) => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.queue.length > 0) {
      const head = this.queue[0];
      const n = Math.min(out.length - i, head.length - this.offset);
      out.set(head.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      if (this.offset === head.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    this.played += i;
    // Every 4 blocks (10.7 ms) is enough: the page extrapolates between reports. At once when the
    // samples run out, so that the page does not count on ones that were not there.
    ++this.blocks;
    if (this.played !== this.reported && (this.blocks % 4 === 0 || i < out.length)) {
      this.port.postMessage(this.played);
      this.reported = this.played;
    }
    return true;
  }
}

registerProcessor('korvanel-speaker', KorvanelSpeaker);
