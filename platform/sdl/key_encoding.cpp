// The key encoding: which SDL key gives which PC character or scan code.
//
// Characters come from text events, so that the keyboard layout, Shift and AltGr decide them as
// they do in every other program; key presses give only what has no text: the PC's named keys
// (function, cursor and editing keys, Enter, Esc, Backspace, Tab) with their modifiers, and
// Ctrl+letter and Alt+letter or digit. Their bytes come from the PC's key table (platform/pc_keys).
#include "platform/sdl/key_encoding.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform::sdl {

namespace {

constexpr std::uint16_t kCtrl = KMOD_LCTRL | KMOD_RCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT | KMOD_RALT;

KeyAction One(Key key) {
  KeyAction action;
  action.kind = KeyAction::Kind::kKeys;
  action.keys[0] = key;
  action.count = 1;
  return action;
}

// The PC key of an SDL key, if it is one of the named keys. The keypad's cursor keys count only
// with Num Lock off; with it on they type digits as text.
std::optional<PcKey> NamedKey(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_F1: return PcKey::kF1;
    case SDLK_F2: return PcKey::kF2;
    case SDLK_F3: return PcKey::kF3;
    case SDLK_F4: return PcKey::kF4;
    case SDLK_F5: return PcKey::kF5;
    case SDLK_F6: return PcKey::kF6;
    case SDLK_F7: return PcKey::kF7;
    case SDLK_F8: return PcKey::kF8;
    case SDLK_F9: return PcKey::kF9;
    case SDLK_F10: return PcKey::kF10;
    case SDLK_F11: return PcKey::kF11;
    case SDLK_F12: return PcKey::kF12;
    case SDLK_HOME: return PcKey::kHome;
    case SDLK_UP: return PcKey::kUp;
    case SDLK_PAGEUP: return PcKey::kPgUp;
    case SDLK_LEFT: return PcKey::kLeft;
    case SDLK_RIGHT: return PcKey::kRight;
    case SDLK_END: return PcKey::kEnd;
    case SDLK_DOWN: return PcKey::kDown;
    case SDLK_PAGEDOWN: return PcKey::kPgDn;
    case SDLK_INSERT: return PcKey::kIns;
    case SDLK_DELETE: return PcKey::kDel;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PcKey::kEnter;
    case SDLK_ESCAPE: return PcKey::kEsc;
    case SDLK_BACKSPACE: return PcKey::kBackspace;
    case SDLK_TAB: return PcKey::kTab;
    default: break;
  }
  if (numLock) return std::nullopt;
  switch (sym) {
    case SDLK_KP_7: return PcKey::kHome;
    case SDLK_KP_8: return PcKey::kUp;
    case SDLK_KP_9: return PcKey::kPgUp;
    case SDLK_KP_4: return PcKey::kLeft;
    case SDLK_KP_6: return PcKey::kRight;
    case SDLK_KP_1: return PcKey::kEnd;
    case SDLK_KP_2: return PcKey::kDown;
    case SDLK_KP_3: return PcKey::kPgDn;
    case SDLK_KP_0: return PcKey::kIns;
    case SDLK_KP_PERIOD: return PcKey::kDel;
    default: return std::nullopt;
  }
}

// Decodes one UTF-8 sequence at `text`, advancing it; U+FFFD for a malformed one.
char32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    if ((*text & 0xC0) != 0x80) return 0xFFFD;  // stops before the byte, which starts anew
    code = (code << 6) | (*text++ & 0x3F);
  }
  return code;
}

}  // namespace

KeyAction KeyEncoder::Encode(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: return EncodeKeyDown(event.key);
    case SDL_TEXTINPUT: return EncodeText(event.text.text);
    default: return {};
  }
}

KeyAction KeyEncoder::EncodeKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const std::uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & kCtrl) != 0;
  // Right Alt is AltGr on many layouts, and AltGr is Ctrl+Alt on some systems: both type
  // characters. Only the left Alt makes a chord.
  const bool altGr = (mod & KMOD_RALT) != 0 || (mod & KMOD_MODE) != 0;
  const bool leftAlt = (mod & KMOD_LALT) != 0;
  swallowText_ = false;

  if (sym == SDLK_CANCEL || (sym == SDLK_PAUSE && ctrl)) {
    KeyAction action;
    action.kind = KeyAction::Kind::kBreak;
    return action;
  }
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & kAlt) != 0) {
    KeyAction action;
    // Held down, the combination would flip the window back and forth.
    if (key.repeat == 0) action.kind = KeyAction::Kind::kToggleFullScreen;
    return action;
  }
  if (const std::optional<PcKey> named = NamedKey(sym, (mod & KMOD_NUM) != 0)) {
    // A named key types no character, so here either Alt counts.
    unsigned modifiers = kNoModifier;
    if ((mod & KMOD_SHIFT) != 0) modifiers |= kShiftHeld;
    if (ctrl) modifiers |= kCtrlHeld;
    if ((mod & kAlt) != 0) modifiers |= kAltHeld;
    const Key bytes = PcKeyBytes(*named, modifiers);
    if (bytes.character == 0) swallowText_ = true;  // a keypad key with Num Lock off may still send its digit
    return One(bytes);
  }
  const bool ascii = sym > 0 && sym < 128;
  if (leftAlt && !altGr) {
    swallowText_ = true;  // Alt+key types nothing of its own
    if (!ascii) return {};
    if (const std::optional<Key> bytes = AltChordBytes(static_cast<char>(sym))) return One(*bytes);
    return {};
  }
  if (ctrl && !altGr) {
    swallowText_ = true;  // Ctrl+key types nothing of its own
    if (!ascii) return {};
    if (const std::optional<Key> bytes = CtrlChordBytes(static_cast<char>(sym))) return One(*bytes);
    return {};
  }
  return {};  // a character key (its text follows), a modifier alone, or a key the PC lacks
}

KeyAction KeyEncoder::EncodeText(const char* utf8) {
  KeyAction action;
  if (swallowText_) {
    swallowText_ = false;
    return action;
  }
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  const unsigned char* end = text + SDL_TEXTINPUTEVENT_TEXT_SIZE;
  while (text < end && *text != 0 && action.count < action.keys.size()) {
    const char32_t code = NextCodePoint(text);
    if (code < 0x20 || code == 0x7F) continue;  // control characters come as key presses
    const int byte = UnicodeToCp437(code);
    if (byte <= 0) continue;  // not in the code page: the PC could not have typed it
    action.keys[action.count++] = Key{static_cast<std::uint8_t>(byte), 0};
  }
  if (action.count > 0) action.kind = KeyAction::Kind::kKeys;
  return action;
}

}  // namespace platform::sdl
