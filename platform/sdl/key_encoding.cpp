// SDL's names of the PC's keys, and the pairing of SDL's key presses with the text they type.
//
// Characters come from text events, so that the keyboard layout, Shift and AltGr decide them as
// they do in every other program; a key press gives what has no text (the named keys, the chords),
// and its modifiers and US position go with the text that follows it.
#include "platform/sdl/key_encoding.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform::sdl {

namespace {

static_assert(SDL_TEXTINPUTEVENT_TEXT_SIZE <= KeyAction::kMaxKeys, "every character of a text event is kept");

KeyName NameOf(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_F1: return Named(PcKey::kF1);
    case SDLK_F2: return Named(PcKey::kF2);
    case SDLK_F3: return Named(PcKey::kF3);
    case SDLK_F4: return Named(PcKey::kF4);
    case SDLK_F5: return Named(PcKey::kF5);
    case SDLK_F6: return Named(PcKey::kF6);
    case SDLK_F7: return Named(PcKey::kF7);
    case SDLK_F8: return Named(PcKey::kF8);
    case SDLK_F9: return Named(PcKey::kF9);
    case SDLK_F10: return Named(PcKey::kF10);
    case SDLK_F11: return Named(PcKey::kF11);
    case SDLK_F12: return Named(PcKey::kF12);
    case SDLK_HOME: return Named(PcKey::kHome);
    case SDLK_UP: return Named(PcKey::kUp);
    case SDLK_PAGEUP: return Named(PcKey::kPgUp);
    case SDLK_LEFT: return Named(PcKey::kLeft);
    case SDLK_RIGHT: return Named(PcKey::kRight);
    case SDLK_END: return Named(PcKey::kEnd);
    case SDLK_DOWN: return Named(PcKey::kDown);
    case SDLK_PAGEDOWN: return Named(PcKey::kPgDn);
    case SDLK_INSERT: return Named(PcKey::kIns);
    case SDLK_DELETE: return Named(PcKey::kDel);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Named(PcKey::kEnter);
    case SDLK_ESCAPE: return Named(PcKey::kEsc);
    case SDLK_BACKSPACE: return Named(PcKey::kBackspace);
    case SDLK_TAB: return Named(PcKey::kTab);
    case SDLK_PAUSE: return KeyName::kPause;
    case SDLK_CANCEL: return KeyName::kBreak;
    default: break;
  }
  if (numLock) return KeyName::kNone;
  switch (sym) {
    case SDLK_KP_7: return Named(PcKey::kHome);
    case SDLK_KP_8: return Named(PcKey::kUp);
    case SDLK_KP_9: return Named(PcKey::kPgUp);
    case SDLK_KP_4: return Named(PcKey::kLeft);
    case SDLK_KP_6: return Named(PcKey::kRight);
    case SDLK_KP_1: return Named(PcKey::kEnd);
    case SDLK_KP_2: return Named(PcKey::kDown);
    case SDLK_KP_3: return Named(PcKey::kPgDn);
    case SDLK_KP_0: return Named(PcKey::kIns);
    case SDLK_KP_PERIOD: return Named(PcKey::kDel);
    default: return KeyName::kNone;
  }
}

// The unshifted US character of the key at a scan code (scan codes name positions, as on a US
// keyboard), 0 for a key without one.
char UsCharacterOf(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    case SDL_SCANCODE_SPACE: return ' ';
    default: return 0;
  }
}

// The press of a key: its name from the key code (the keypad's cursor keys only with Num Lock
// off, as with it on they type digits as text), its US character from the scan code, and the
// modifiers. Right Alt is AltGr on many layouts and Alt on others: it counts as both.
KeyPress SdlKeyPress(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const std::uint16_t mod = key.keysym.mod;
  KeyPress press;
  press.name = NameOf(sym, (mod & KMOD_NUM) != 0);
  // A character key's code is the character it shows on the layout; the others carry a flag.
  if (sym > 0 && (sym & SDLK_SCANCODE_MASK) == 0) press.keyCharacter = static_cast<char32_t>(sym);
  press.usCharacter = UsCharacterOf(key.keysym.scancode);
  press.shift = (mod & KMOD_SHIFT) != 0;
  press.ctrl = (mod & KMOD_CTRL) != 0;
  press.alt = (mod & KMOD_ALT) != 0;
  press.altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  press.repeat = key.repeat != 0;
  return press;
}

}  // namespace

KeyAction KeyEncoder::Encode(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const KeyPress press = SdlKeyPress(event.key);
      const KeyAction action = EncodeKeyPress(press);
      swallowText_ = action.swallowsText;
      pressed_ = press.name == KeyName::kNone ? press : KeyPress{};
      return action;
    }
    case SDL_TEXTINPUT: {
      KeyPress press = std::exchange(pressed_, KeyPress{});
      if (std::exchange(swallowText_, false)) return {};
      const char* text = event.text.text;
      press.text = std::string_view(text, std::find(text, text + SDL_TEXTINPUTEVENT_TEXT_SIZE, '\0') - text);
      return EncodeKeyPress(press);
    }
    default:
      return {};
  }
}

}  // namespace platform::sdl
