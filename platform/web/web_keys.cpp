// The browser's names of the PC's keys.
//
// The character comes from the event's `key`, so that the keyboard layout, Shift and AltGr decide
// it as in every other page; the physical `code` names the keys that type nothing and tells where
// on a US keyboard the key is.
#include "platform/web/web_keys.h"

#include "platform/web/web_host.h"

namespace platform::web {

namespace {

struct WebName {
  std::string_view name;
  KeyName key;
};

// The browser's names of the keys that type nothing: `code` names them so, and `key` too (but
// the keypad's Enter, whose `key` is "Enter").
constexpr WebName kNamed[] = {
    {"F1", Named(PcKey::kF1)},          {"F2", Named(PcKey::kF2)},          {"F3", Named(PcKey::kF3)},
    {"F4", Named(PcKey::kF4)},          {"F5", Named(PcKey::kF5)},          {"F6", Named(PcKey::kF6)},
    {"F7", Named(PcKey::kF7)},          {"F8", Named(PcKey::kF8)},          {"F9", Named(PcKey::kF9)},
    {"F10", Named(PcKey::kF10)},        {"F11", Named(PcKey::kF11)},        {"F12", Named(PcKey::kF12)},
    {"ArrowUp", Named(PcKey::kUp)},     {"ArrowDown", Named(PcKey::kDown)}, {"ArrowLeft", Named(PcKey::kLeft)},
    {"ArrowRight", Named(PcKey::kRight)}, {"Home", Named(PcKey::kHome)},    {"End", Named(PcKey::kEnd)},
    {"PageUp", Named(PcKey::kPgUp)},    {"PageDown", Named(PcKey::kPgDn)},  {"Insert", Named(PcKey::kIns)},
    {"Delete", Named(PcKey::kDel)},     {"Enter", Named(PcKey::kEnter)},    {"NumpadEnter", Named(PcKey::kEnter)},
    {"Escape", Named(PcKey::kEsc)},     {"Backspace", Named(PcKey::kBackspace)}, {"Tab", Named(PcKey::kTab)},
    {"Pause", KeyName::kPause},
};

// The codes of the keys with a character, and that character on the US layout without Shift.
struct WebPosition {
  std::string_view code;
  char us;
};
constexpr WebPosition kPunctuation[] = {
    {"Minus", '-'},     {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Comma", ','},        {"Period", '.'},
    {"Slash", '/'},     {"Space", ' '},
};

KeyName Lookup(std::string_view name) {
  for (const WebName& entry : kNamed) {
    if (entry.name == name) return entry.key;
  }
  return KeyName::kNone;
}

KeyName NameOf(std::string_view code, std::string_view key) {
  if (key == "Cancel") return KeyName::kBreak;  // how browsers name Ctrl+Pause
  // The keypad's keys are named by `key`: with Num Lock off it gives their cursor meaning
  // ("ArrowUp", "Home" ...), with it on a digit. So is every key where the browser gives no code
  // (WebKit under Wayland says "Unidentified").
  if (code.empty() || code == "Unidentified" || (code.starts_with("Numpad") && code != "NumpadEnter")) {
    return Lookup(key);
  }
  return Lookup(code);
}

char UsCharacterOf(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
  for (const WebPosition& entry : kPunctuation) {
    if (entry.code == code) return entry.us;
  }
  return 0;
}

// Whether `key` names a key ("Shift", "Dead", "Unidentified", "MediaPlayPause" ...) rather than
// giving the characters it types: such names are ASCII letters and digits, two or more.
bool IsKeyName(std::string_view key) {
  if (key.size() < 2) return false;
  for (const char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

KeyPress WebKeyPress(std::string_view code, std::string_view key, int modifiers) {
  KeyPress press;
  press.name = NameOf(code, key);
  if (press.name == KeyName::kNone && !IsKeyName(key)) press.text = key;
  press.usCharacter = UsCharacterOf(code);
  press.shift = (modifiers & kModShift) != 0;
  press.ctrl = (modifiers & kModCtrl) != 0;
  press.alt = (modifiers & kModAlt) != 0;
  press.altGr = (modifiers & kModAltGraph) != 0;
  press.repeat = (modifiers & kModRepeat) != 0;
  return press;
}

}  // namespace platform::web
