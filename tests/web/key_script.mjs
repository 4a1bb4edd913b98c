// The headless runner's key scripts as the browser tests play them: each command with its timing,
// the keys as Playwright key presses, and the "#@" steps of the real-window scenarios.
const kNamed = {
  enter: 'Enter', esc: 'Escape', space: ' ', backspace: 'Backspace', tab: 'Tab',
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
  pgup: 'PageUp', pgdn: 'PageDown', ins: 'Insert', del: 'Delete', break: 'Control+Pause',
};

const kModifiers = { shift: 'Shift', ctrl: 'Control', alt: 'Alt' };

// A named key, with Shift, Ctrl and Alt before it ("Ctrl+F7", "Alt+M", "Shift+Tab").
function namedKey(name, line) {
  const parts = name.toLowerCase().split('+');
  const last = parts.pop();
  const modifiers = parts.map((p) => {
    if (!kModifiers[p]) throw new Error(`line ${line}: the browser tests cannot type <${name}>`);
    return kModifiers[p] + '+';
  }).join('');
  if (kNamed[last] && (last !== 'break' || modifiers === '')) return modifiers + kNamed[last];
  if (/^f([1-9]|1[0-2])$/.test(last)) return modifiers + last.toUpperCase();
  if (modifiers !== '' && /^[a-z0-9]$/.test(last)) return modifiers + last;
  throw new Error(`line ${line}: the browser tests cannot type <${name}>`);
}

function plainKey(ch) {
  // Playwright names a few characters as keys; the rest it types as text.
  return ch === ' ' ? ' ' : ch;
}

function parseKeys(text, line) {
  const keys = [];
  for (let pos = 0; pos < text.length;) {
    const c = text[pos];
    if (c === ' ' || c === '\t' || c === '\r') {
      ++pos;
    } else if (c === '#') {
      break;
    } else if (c === '"') {
      const close = text.indexOf('"', pos + 1);
      for (const ch of text.slice(pos + 1, close)) keys.push(plainKey(ch));
      pos = close + 1;
    } else if (c === '<') {
      const close = text.indexOf('>', pos + 1);
      keys.push(namedKey(text.slice(pos + 1, close), line));
      pos = close + 1;
    } else {
      const ch = String.fromCodePoint(text.codePointAt(pos));
      keys.push(plainKey(ch));
      pos += ch.length;
    }
  }
  return keys;
}

// Commands: {kind: 'key'|'shot'|'step', keys, name, args, afterMs, atMs, line}.
export function parseScript(text) {
  const commands = [];
  let timing = null;
  text.split('\n').forEach((raw, index) => {
    const line = index + 1;
    const trimmed = raw.trim();
    if (trimmed.startsWith('#@')) {
      const [name, ...args] = trimmed.slice(2).trim().split(/\s+/);
      commands.push({ kind: 'step', name, args, line });
      return;
    }
    if (trimmed === '' || trimmed.startsWith('#')) return;
    const [word] = trimmed.split(/\s+/, 1);
    const rest = trimmed.slice(word.length).trim();
    if (word === 'wait' || word === 'at') {
      timing = { [word === 'wait' ? 'afterMs' : 'atMs']: parseInt(rest, 10) };
    } else if (word === 'key') {
      commands.push({ kind: 'key', keys: parseKeys(rest, line), line, ...timing });
      timing = null;
    } else if (word === 'shot') {
      commands.push({ kind: 'shot', name: rest.split(/\s+/)[0], line, ...timing });
      timing = null;
    } else {
      throw new Error(`line ${line}: unknown command ${word}`);
    }
  });
  return commands;
}
