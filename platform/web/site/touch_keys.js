// The on-screen keys for a device without a keyboard: the letters and digits of the board, Enter,
// Backspace and Esc as buttons, and a text field for names typed with the system's own keyboard.
// Each tap is handed to the page as the key press a keyboard would give (window.korvanel.press),
// so the game takes or refuses it as it would a key. Shown on a coarse pointer, or at a touch seen
// before any key; a key from a physical keyboard hides them for good. Loaded before page.js, which
// sizes the picture in the room they leave (window.korvanelRoom).
'use strict';

(function () {
  // The name each button is known by (its text and accessible name), and the key press it gives:
  // the KeyboardEvent code and key of that key on a keyboard, without modifiers.
  const keys = [];
  for (const letter of 'ABCDEFGHI') keys.push({ name: letter, code: 'Key' + letter, key: letter, group: 'letters' });
  for (const digit of '123456789') keys.push({ name: digit, code: 'Digit' + digit, key: digit, group: 'digits' });
  keys.push({ name: 'Backspace', code: 'Backspace', key: 'Backspace', group: 'edit' },
            { name: 'Esc', code: 'Escape', key: 'Escape', group: 'edit' },
            { name: 'Enter', code: 'Enter', key: 'Enter', group: 'edit' });

  let panel = null;
  let field = null;
  let keySeen = false;   // a physical keyboard's key: the buttons stay hidden from then on

  function press(code, key) {
    if (window.korvanel && window.korvanel.press) window.korvanel.press({ code: code, key: key });
  }

  function build() {
    panel = document.createElement('div');
    panel.id = 'touch-keys';
    panel.hidden = true;
    panel.setAttribute('role', 'group');
    panel.setAttribute('aria-label', 'Keys');
    const groups = {};
    for (const name of ['letters', 'digits', 'edit']) {
      groups[name] = document.createElement('div');
      groups[name].className = 'touch-' + name;
    }
    for (const k of keys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = k.name;
      button.setAttribute('aria-label', k.name);
      button.addEventListener('click', (event) => {
        event.preventDefault();
        press(k.code, k.key);
      });
      groups[k.group].appendChild(button);
    }
    const board = document.createElement('div');
    board.className = 'touch-board';
    board.append(groups.letters, groups.digits);
    // Names: what the system keyboard types in the field goes to the game a character at a time,
    // and the field is emptied again, so that it never holds a copy the game does not.
    field = document.createElement('input');
    field.id = 'touch-text';
    field.type = 'text';
    field.setAttribute('aria-label', 'Name');
    field.placeholder = 'Name';
    field.autocomplete = 'off';
    field.autocapitalize = 'off';
    field.spellcheck = false;
    field.setAttribute('autocorrect', 'off');
    field.addEventListener('input', () => {
      for (const character of field.value) press('', character);
      field.value = '';
    });
    panel.append(board, groups.edit, field);
    document.body.appendChild(panel);
  }

  function show(shown) {
    if (!panel || panel.hidden === !shown) return;
    panel.hidden = !shown;
    document.body.classList.toggle('touch', shown);
    window.dispatchEvent(new Event('resize'));  // the picture takes the room left
  }

  // The room the picture has: the page's, less the keys' beside it (landscape) or below it.
  window.korvanelRoom = function () {
    const room = { width: window.innerWidth, height: window.innerHeight };
    if (!panel || panel.hidden) return room;
    const box = panel.getBoundingClientRect();
    if (window.matchMedia('(orientation: landscape)').matches) room.width -= box.width;
    else room.height -= box.height;
    return room;
  };

  // Ahead of the page's own handler (on the document): a physical key hides the buttons. The
  // system keyboard's keys in the field are its own (an IME's keys name no key; their text comes
  // as input); others there are the keyboard's as anywhere.
  window.addEventListener('keydown', (event) => {
    if (event.target === field && (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified')) {
      event.stopImmediatePropagation();
      return;
    }
    if (!event.isTrusted || event.target === field) return;
    keySeen = true;
    show(false);
  }, true);
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && !keySeen) show(true);
  }, true);
  window.addEventListener('touchstart', () => { if (!keySeen) show(true); }, { capture: true, passive: true });

  // While the game reads a name the field has the focus, so that the system keyboard comes up and
  // any character it gives reaches the name; after it, the focus goes back to the picture.
  window.korvanelReadingLine = function (reading) {
    if (!panel || panel.hidden) return;
    if (reading) field.focus({ preventScroll: true });
    else if (document.activeElement === field) document.getElementById('screen').focus({ preventScroll: true });
  };

  build();
  if (window.matchMedia('(pointer: coarse)').matches) show(true);
})();
