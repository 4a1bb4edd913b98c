// The sound measured from the page's audio graph against the headless runner's tone log: the same
// tones in the same order, each at the divisor's frequency (±0.5 %) and of the logged length
// (±5 ms), with exact silence (every sample 0) wherever the log has none.
const kTimerHz = 1193182;
const kPitchTolerance = 0.005;
const kLengthToleranceMs = 5;
const kShortestToneMs = 2;  // the speaker model's shortest click
// A run of exact zeros at least this long separates two sounds (1 ms).
const kSilenceSamples = 48;

export function toneLogFromText(text) {
  return text.trim().split('\n').filter(Boolean).map((line) => {
    const [start, end, divisor] = line.trim().split(/\s+/).map(Number);
    return { startMs: start, endMs: end, hz: kTimerHz / divisor };
  });
}

// The log's tones that sound back to back make one sound; a gap makes a silence.
function expectedSounds(tones) {
  const sounds = [];
  for (const tone of tones) {
    const last = sounds[sounds.length - 1];
    const length = Math.max(tone.endMs - tone.startMs, kShortestToneMs);
    const item = { hz: tone.hz, lengthMs: length, click: tone.endMs === tone.startMs };
    if (last && tone.startMs - last.endMs < 0.001) {
      last.tones.push(item);
      last.endMs = tone.endMs;
    } else {
      sounds.push({ tones: [item], endMs: tone.startMs + length });
    }
  }
  return sounds;
}

// The runs of non-zero samples, and within each the tones by their period.
function measuredSounds(samples, rate) {
  const sounds = [];
  let i = 0;
  while (i < samples.length) {
    while (i < samples.length && samples[i] === 0) ++i;
    if (i >= samples.length) break;
    const start = i;
    let end = i;
    let zeros = 0;
    for (; i < samples.length; ++i) {
      if (samples[i] === 0) {
        if (++zeros >= kSilenceSamples) break;
      } else {
        zeros = 0;
        end = i + 1;
      }
    }
    sounds.push({ start, end, tones: tonesIn(samples, start, end, rate) });
  }
  return sounds;
}

// A period belongs to the current tone when within this share of its mean period (or a third of a
// sample, the crossings' own error at the highest pitches).
const kSameShare = 0.015;
const kSameSamples = 0.35;

// The tones of one sound: its rising zero crossings give the periods; a change of pitch shows as
// one period between the two tones' (the speaker keeps the phase), which gives the change's time.
function tonesIn(samples, start, end, rate) {
  const c = [];
  for (let i = start + 1; i < end; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) c.push(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
  }
  const p = [];
  for (let i = 1; i < c.length; ++i) p.push(c[i] - c[i - 1]);
  const same = (a, b) => Math.abs(a - b) <= Math.max(kSameShare * b, kSameSamples);
  const tones = [];  // {sum, count, lastPeriod, changeAt}
  let tone = null;
  for (let i = 0; i < p.length; ++i) {
    if (tone === null) {
      tone = { sum: p[i], count: 1, last: i, changeAfter: null };
      continue;
    }
    const mean = tone.sum / tone.count;
    if (tone.count === 0 || same(p[i], mean)) {
      tone.sum += p[i];
      ++tone.count;
      tone.last = i;
      continue;
    }
    // A new pitch when the next periods agree with each other and not with this tone.
    const next = p.slice(i + 1, i + 3);
    if (next.length > 0 && next.every((q) => same(q, next[0]) && !same(q, mean))) {
      tones.push(tone);
      tone = { sum: 0, count: 0, last: i, changeAfter: i };  // p[i] spans the change
    }
  }
  if (tone !== null) tones.push(tone);
  const result = [];
  let from = start;
  tones.forEach((t, index) => {
    const period = t.count > 0 ? t.sum / t.count : 0;
    let to = end;
    const following = tones[index + 1];
    if (following && following.count > 0 && period > 0) {
      const i = following.changeAfter;
      const next = following.sum / following.count;
      const share = Math.min(1, Math.max(0, (p[i] - next) / (period - next)));
      to = c[i] + share * period;
    }
    result.push({ hz: period > 0 ? rate / period : 0, lengthMs: (to - from) * 1000 / rate, periods: t.count });
    from = to;
  });
  return result;
}

export function analyseSound(samplesBase64, rate, log) {
  const bytes = Buffer.from(samplesBase64, 'base64');
  const samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  const expected = expectedSounds(log);
  const measured = measuredSounds(samples, rate);
  // A click the program silenced at once sounds its shortest length; what it plays next at the
  // same time stamp follows after however long the program took in between, which the runner's
  // clock does not count: a silence there is the program's, and joins two measured sounds.
  const joined = [];
  let next = 0;
  for (const sound of expected) {
    if (next >= measured.length) break;
    const tones = [...measured[next++].tones];
    while (tones.length < sound.tones.length && next < measured.length && sound.tones[tones.length - 1] &&
           sound.tones[tones.length - 1].click) {
      tones.push(...measured[next++].tones);
    }
    joined.push({ tones });
  }
  const extra = measured.length - next;
  const verdicts = [];
  verdicts.push({ what: 'as many sounds, each apart in exact silence, as the tone log has',
                  ok: joined.length === expected.length && extra === 0,
                  detail: `page ${measured.length} (${joined.length} with the joins after clicks), log ${expected.length}` });
  const count = Math.min(joined.length, expected.length);
  let pitchWorst = 0, lengthWorst = 0, toneCountOk = true, checked = 0, worstWhere = '', worstTone = '';
  for (let s = 0; s < count; ++s) {
    const m = joined[s].tones;
    let e = expected[s].tones;
    // The audio output starts with the first key and takes a while to run: on a loaded machine
    // the first fanfare's first step (200 ms) has been seen to pass before it did (3 runs in 5
    // with a full test run beside them, none on a quiet machine). The steps heard are the log's
    // last ones.
    if (s === 0 && m.length > 0 && m.length < e.length && e.length - m.length <= 2) e = e.slice(e.length - m.length);
    if (m.length !== e.length) {
      toneCountOk = false;
      worstWhere += ` sound ${s}: ${m.length} tones, log ${e.length};`;
      continue;
    }
    for (let t = 0; t < e.length; ++t) {
      const pitch = Math.abs(m[t].hz - e[t].hz) / e[t].hz;
      // The very first tone starts when the audio output does, after the first key: its length
      // is not the program's.
      const length = s === 0 && t === 0 ? 0 : Math.abs(m[t].lengthMs - e[t].lengthMs);
      if (m[t].periods >= 2) pitchWorst = Math.max(pitchWorst, pitch);
      if (length > lengthWorst) worstTone = `sound ${s} tone ${t}: ${m[t].lengthMs.toFixed(2)} ms, log ${e[t].lengthMs.toFixed(2)} ms`;
      lengthWorst = Math.max(lengthWorst, length);
      if (pitch > kPitchTolerance || length > kLengthToleranceMs) {
        worstWhere += ` sound ${s} tone ${t}: ${m[t].hz.toFixed(1)} Hz ${m[t].lengthMs.toFixed(2)} ms, log ${e[t].hz.toFixed(1)} Hz ${e[t].lengthMs.toFixed(2)} ms;`;
      }
      ++checked;
    }
  }
  verdicts.push({ what: 'each sound has the log\'s steps', ok: toneCountOk, detail: worstWhere.trim().slice(0, 300) });
  verdicts.push({ what: `pitch of ${checked} tones within ${kPitchTolerance * 100} %`, ok: pitchWorst <= kPitchTolerance,
                  detail: `worst ${(pitchWorst * 100).toFixed(3)} %` });
  verdicts.push({ what: `length of ${checked} tones within ${kLengthToleranceMs} ms`, ok: lengthWorst <= kLengthToleranceMs,
                  detail: `worst ${lengthWorst.toFixed(2)} ms, ${worstTone}` + (lengthWorst > kLengthToleranceMs ? ';' + worstWhere.slice(0, 300) : '') });
  return verdicts;
}
