// The web key encoding.
//
// The character comes from the event's `key`, so that the keyboard layout, Shift and AltGr decide
// it as in every other page; the physical `code` names the keys that type nothing.
#include "platform/web/web_keys.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/web/web_host.h"

namespace platform::web {

namespace {

WebKeyAction One(std::uint8_t character, std::uint8_t scanCode = 0) {
  return WebKeyAction{WebKeyAction::Kind::kKey, Key{character, scanCode}};
}

struct CodeScan {
  std::string_view code;
  std::uint8_t scan;
};

// The PC scan code of a function, cursor or editing key, by its KeyboardEvent code. The keypad's
// keys count only with Num Lock off, when the browser names them by their cursor meaning in `key`.
constexpr CodeScan kExtended[] = {
    {"F1", 59},        {"F2", 60},         {"F3", 61},       {"F4", 62},        {"F5", 63},
    {"F6", 64},        {"F7", 65},         {"F8", 66},       {"F9", 67},        {"F10", 68},
    {"F11", 133},      {"F12", 134},       {"Home", 71},     {"ArrowUp", 72},   {"PageUp", 73},
    {"ArrowLeft", 75}, {"ArrowRight", 77}, {"End", 79},      {"ArrowDown", 80}, {"PageDown", 81},
    {"Insert", 82},    {"Delete", 83},
};

std::uint8_t ExtendedScanCode(std::string_view code, std::string_view key) {
  for (const CodeScan& entry : kExtended) {
    if (entry.code == code) return entry.scan;
  }
  if (code.starts_with("Numpad")) {
    for (const CodeScan& entry : kExtended) {
      if (entry.code == key) return entry.scan;  // Num Lock off: key says "ArrowUp", "Home" ...
    }
  }
  return 0;
}

// The one code point of `text`, or 0 when it holds none or several (a named key such as "Shift").
char32_t SingleCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0;
  }
  if (text.size() != length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

// The letter a Ctrl chord is made with: from the layout's `key` where it is a Latin letter, else
// from the key's position (KeyA ...), as the PC's keyboard would.
int ChordLetter(std::string_view code, char32_t typed) {
  if (typed >= 'a' && typed <= 'z') return static_cast<int>(typed - 'a');
  if (typed >= 'A' && typed <= 'Z') return static_cast<int>(typed - 'A');
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
  return -1;
}

}  // namespace

WebKeyAction EncodeWebKey(std::string_view code, std::string_view key, int modifiers) {
  // AltGr types characters; some systems report it as Ctrl+Alt as well.
  const bool altGraph = (modifiers & kModAltGraph) != 0;
  const bool ctrl = (modifiers & kModCtrl) != 0 && !altGraph;
  const bool alt = (modifiers & kModAlt) != 0 && !altGraph;

  if (key == "Cancel" || (code == "Pause" && ctrl)) return WebKeyAction{WebKeyAction::Kind::kBreak, {}};
  if ((code == "Enter" || code == "NumpadEnter") && alt) {
    // Held down, the combination would flip full screen back and forth.
    if ((modifiers & kModRepeat) != 0) return {};
    return WebKeyAction{WebKeyAction::Kind::kToggleFullScreen, {}};
  }
  if (code == "Enter" || code == "NumpadEnter") return One(13);
  if (code == "Escape") return One(27);
  if (code == "Backspace") return One(8);
  if (code == "Tab") return One(9);
  if (const std::uint8_t scan = ExtendedScanCode(code, key); scan != 0) return One(0, scan);

  const char32_t typed = SingleCodePoint(key);
  if (ctrl) {
    const int letter = ChordLetter(code, typed);
    if (letter >= 0) return One(static_cast<std::uint8_t>(letter + 1));
    return {};  // Ctrl with any other key types nothing
  }
  if (alt) return {};  // Alt chords type nothing, as on the desktop
  if (typed < 0x20 || typed == 0x7F) return {};
  const int byte = UnicodeToCp437(typed);
  if (byte <= 0) return {};  // not in the code page: the PC could not have typed it
  return One(static_cast<std::uint8_t>(byte));
}

}  // namespace platform::web
