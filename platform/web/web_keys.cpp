// The web key encoding.
//
// The character comes from the event's `key`, so that the keyboard layout, Shift and AltGr decide
// it as in every other page; the physical `code` names the keys that type nothing, and the bytes
// of those come from the PC's own table (platform/pc_keys.h), as on the desktop.
#include "platform/web/web_keys.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_keys.h"
#include "platform/web/web_host.h"

namespace platform::web {

namespace {

WebKeyAction One(Key key) { return WebKeyAction{WebKeyAction::Kind::kKey, key}; }

struct CodeKey {
  std::string_view code;
  PcKey key;
};

// The browser's names of the PC's named keys. The keypad's count only with Num Lock off, when
// `key` gives their cursor meaning ("ArrowUp", "Home" ...) instead of a digit.
constexpr CodeKey kNamed[] = {
    {"F1", PcKey::kF1},          {"F2", PcKey::kF2},          {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},          {"F5", PcKey::kF5},          {"F6", PcKey::kF6},
    {"F7", PcKey::kF7},          {"F8", PcKey::kF8},          {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},        {"F11", PcKey::kF11},        {"F12", PcKey::kF12},
    {"ArrowUp", PcKey::kUp},     {"ArrowDown", PcKey::kDown}, {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight}, {"Home", PcKey::kHome},    {"End", PcKey::kEnd},
    {"PageUp", PcKey::kPgUp},    {"PageDown", PcKey::kPgDn},  {"Insert", PcKey::kIns},
    {"Delete", PcKey::kDel},     {"Enter", PcKey::kEnter},    {"NumpadEnter", PcKey::kEnter},
    {"Escape", PcKey::kEsc},     {"Backspace", PcKey::kBackspace}, {"Tab", PcKey::kTab},
};

std::optional<PcKey> Lookup(std::string_view name) {
  for (const CodeKey& entry : kNamed) {
    if (entry.code == name) return entry.key;
  }
  return std::nullopt;
}

std::optional<PcKey> NamedKey(std::string_view code, std::string_view key) {
  if (code.starts_with("Numpad") && code != "NumpadEnter") return Lookup(key);
  return Lookup(code);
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

// The character a chord is made with: the layout's own where it is ASCII, else the key's
// position on the US layout (KeyA, Digit1), as the PC's keyboard would give it.
char ChordCharacter(std::string_view code, char32_t typed) {
  if (typed > 0x20 && typed < 0x7F) return static_cast<char>(typed);
  if (code.size() == 4 && code.starts_with("Key")) return code[3];
  if (code.size() == 6 && code.starts_with("Digit")) return code[5];
  return 0;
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
  if (const std::optional<PcKey> named = NamedKey(code, key)) {
    unsigned held = kNoModifier;
    if ((modifiers & kModShift) != 0) held |= kShiftHeld;
    if (ctrl) held |= kCtrlHeld;
    if (alt) held |= kAltHeld;
    return One(PcKeyBytes(*named, held));
  }
  const char32_t typed = SingleCodePoint(key);
  if (alt || ctrl) {
    const char chord = ChordCharacter(code, typed);
    const std::optional<Key> bytes = alt ? AltChordBytes(chord) : CtrlChordBytes(chord);
    if (chord != 0 && bytes) return One(*bytes);
    return {};  // a chord with any other key types nothing
  }
  if (typed < 0x20 || typed == 0x7F) return {};
  const int byte = UnicodeToCp437(typed);
  if (byte <= 0) return {};  // not in the code page: the PC could not have typed it
  return One(Key{static_cast<std::uint8_t>(byte), 0});
}

}  // namespace platform::web
