// The sound measured from the page's audio graph against the headless runner's tone log: the same
// tones in the same order, each at the divisor's frequency (±0.5 %) and of the logged length
// (±5 ms), with exact silence (every sample 0) wherever the log has none.
const kTimerHz = 1193182;
const kPitchTolerance = 0.005;
const kLengthToleranceMs = 5;
const kShortestToneMs = 2;  // the speaker model's shortest click
// A run of exact zeros at least this long separates two sounds (1 ms).
const kSilenceSamples = 48;
// Within one sound, a period this far from the current tone's starts the next tone.
const kStepShare = 0.02;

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
    const item = { hz: tone.hz, lengthMs: length };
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

function tonesIn(samples, start, end, rate) {
  const crossings = [];  // rising zero crossings, in fractional samples
  for (let i = start + 1; i < end; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
  }
  const tones = [];
  let first = 0;
  for (let k = 1; k < crossings.length; ++k) {
    const period = crossings[k] - crossings[k - 1];
    const current = (crossings[k - 1] - crossings[first]) / Math.max(1, k - 1 - first);
    if (k - 1 > first && Math.abs(period - current) > kStepShare * current) {
      tones.push({ from: crossings[first], to: crossings[k - 1], periods: k - 1 - first });
      first = k - 1;
    }
  }
  if (crossings.length >= 2) tones.push({ from: crossings[first], to: crossings[crossings.length - 1], periods: crossings.length - 1 - first });
  // Lengths: from the sound's start to the first step, between steps, from the last to its end.
  return tones.map((tone, index) => {
    const from = index === 0 ? start : tone.from;
    const to = index === tones.length - 1 ? end : tones[index + 1].from;
    return { hz: tone.periods > 0 ? tone.periods * rate / (tone.to - tone.from) : 0,
             lengthMs: (to - from) * 1000 / rate, periods: tone.periods };
  });
}

export function analyseSound(samplesBase64, rate, log) {
  const bytes = Buffer.from(samplesBase64, 'base64');
  const samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  const expected = expectedSounds(log);
  const measured = measuredSounds(samples, rate);
  const verdicts = [];
  verdicts.push({ what: 'as many sounds, each apart in exact silence, as the tone log has',
                  ok: measured.length === expected.length, detail: `page ${measured.length}, log ${expected.length}` });
  const count = Math.min(measured.length, expected.length);
  let pitchWorst = 0, lengthWorst = 0, toneCountOk = true, checked = 0, worstWhere = '';
  for (let s = 0; s < count; ++s) {
    const m = measured[s].tones, e = expected[s].tones;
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
                  detail: `worst ${lengthWorst.toFixed(2)} ms` + (lengthWorst > kLengthToleranceMs ? ';' + worstWhere.slice(0, 300) : '') });
  return verdicts;
}
