// The speaker's output in the audio thread. The program's samples come in chunks, each with the
// index in the stream of its first sample; the stream's index is the context's frame count, so it
// runs on with the audio clock and stands still while the page has the output stopped. Where the
// worklet has no samples for an index it plays exact silence (a chunk that comes too late plays
// only its part still to come). It reports the index it has reached.
class KorvanelSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];   // {start, data}, in order
    this.blocks = 0;   // since the output last started
    this.port.onmessage = (event) => {
      if (event.data === 'start') this.blocks = 0;
      else this.queue.push(event.data);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const position = currentFrame;
    const end = position + out.length;
    out.fill(0);
    while (this.queue.length > 0 && this.queue[0].start + this.queue[0].data.length <= position) this.queue.shift();
    for (const chunk of this.queue) {
      if (chunk.start >= end) break;
      const from = Math.max(chunk.start, position);
      const to = Math.min(chunk.start + chunk.data.length, end);
      out.set(chunk.data.subarray(from - chunk.start, to - chunk.start), from - position);
    }
    // Every block for the first 128 after a start (a third of a second), while the page's estimate
    // of the index has few reports to go on and an output that has just started reports unevenly;
    // then every 16 blocks (43 ms). The page carries the index on with its own clock between reports.
    if (this.blocks < 128 || this.blocks % 16 === 0) this.port.postMessage(end);
    ++this.blocks;
    return true;
  }
}

registerProcessor('korvanel-speaker', KorvanelSpeaker);
