// The key policy. The order of its rules is the PC's: the two combinations that are no keys come
// first, then the named keys (whose bytes every modifier changes), then the chords, and only then
// the characters a key types.
#include "platform/key_policy.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {

namespace {

KeyAction Only(KeyAction::Kind kind) {
  KeyAction action;
  action.kind = kind;
  return action;
}

KeyAction One(Key key) {
  KeyAction action = Only(KeyAction::Kind::kKeys);
  action.keys[0] = key;
  action.count = 1;
  return action;
}

std::optional<PcKey> PcKeyOf(KeyName name) {
  const auto value = static_cast<std::size_t>(name);
  const auto first = static_cast<std::size_t>(KeyName::kFirstPcKey);
  if (value < first || value - first >= kPcKeyCount) return std::nullopt;
  return static_cast<PcKey>(value - first);
}

bool Printable(char32_t c) { return c > 0x20 && c < 0x7F; }
bool LetterOrDigit(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The one character of `text`, or 0 when it holds none, several, or bytes that are not UTF-8.
char32_t SingleCharacter(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t pos = 0;
  const std::optional<char32_t> code = NextUtf8(text, pos);
  return code && pos == text.size() ? *code : 0;
}

// Windows makes AltGr of Ctrl+Alt, and a browser there may leave the AltGr state out. A symbol
// that Ctrl and Alt give on a key that does not show it unshifted on the US layout is such a
// character: "@" on a German Q. A US key's own symbol ("-", "=") still makes the chord.
bool TypedWithHiddenAltGr(const KeyPress& press, char32_t typed) {
  return press.ctrl && press.alt && !press.shift && Printable(typed) && !LetterOrDigit(typed) &&
         typed != static_cast<unsigned char>(press.usCharacter);
}

// The character a chord is made with: the layout's own where it is ASCII, else the key's on the
// US layout, as the PC's keyboard would give it.
char ChordCharacter(const KeyPress& press, char32_t typed) {
  const char32_t own = press.keyCharacter != 0 ? press.keyCharacter : typed;
  if (Printable(own)) return static_cast<char>(own);
  return press.usCharacter;
}

// The byte the key gives on the US layout, for a character the code page lacks; -1 for none.
int UsByte(const KeyPress& press) {
  const char c = press.usCharacter;
  if (c >= 'a' && c <= 'z') return press.shift ? c - 'a' + 'A' : c;
  if (c >= '0' && c <= '9') return c;
  return -1;
}

KeyAction TypeText(const KeyPress& press, char32_t single) {
  KeyAction action;
  std::size_t pos = 0;
  while (pos < press.text.size() && action.count < KeyAction::kMaxKeys) {
    const std::optional<char32_t> code = NextUtf8(press.text, pos);
    if (!code || *code < 0x20 || *code == 0x7F) continue;  // control characters come as named keys
    int byte = UnicodeToCp437(*code);
    if (byte <= 0 && single != 0 && !press.altGr) byte = UsByte(press);
    if (byte <= 0) continue;  // not in the code page: the PC could not have typed it
    action.keys[action.count++] = Key{static_cast<std::uint8_t>(byte), 0};
  }
  if (action.count > 0) action.kind = KeyAction::Kind::kKeys;
  return action;
}

}  // namespace

KeyAction EncodeKeyPress(const KeyPress& press) {
  if (press.name == KeyName::kBreak || (press.name == KeyName::kPause && press.ctrl)) {
    return Only(KeyAction::Kind::kBreak);
  }
  if (press.name == Named(PcKey::kEnter) && press.alt) {
    // Held down, the combination would flip full screen back and forth.
    return press.repeat ? KeyAction{} : Only(KeyAction::Kind::kToggleFullScreen);
  }
  if (const std::optional<PcKey> named = PcKeyOf(press.name)) {
    unsigned held = kNoModifier;
    if (press.shift) held |= kShiftHeld;
    if (press.ctrl) held |= kCtrlHeld;
    if (press.alt) held |= kAltHeld;
    KeyAction action = One(PcKeyBytes(*named, held));
    // A keypad cursor key, Num Lock off, may still send its digit as text.
    action.swallowsText = action.keys[0].character == 0;
    return action;
  }
  if (press.name != KeyName::kNone) return {};  // Pause alone

  const char32_t typed = SingleCharacter(press.text);
  const bool altGr = press.altGr || TypedWithHiddenAltGr(press, typed);
  if ((press.ctrl || press.alt) && !altGr) {
    const char chord = ChordCharacter(press, typed);
    const std::optional<Key> bytes = press.alt ? AltChordBytes(chord) : CtrlChordBytes(chord);
    KeyAction action = bytes ? One(*bytes) : KeyAction{};  // a chord with any other key gives nothing
    action.swallowsText = true;  // nor does the key type its own character then
    return action;
  }
  return TypeText(press, typed);
}

bool HandOver(const KeyAction& action, Input& input) {
  switch (action.kind) {
    case KeyAction::Kind::kKeys:
      for (std::size_t i = 0; i < action.count; ++i) input.Key(action.keys[i]);
      return false;
    case KeyAction::Kind::kBreak:
      input.Break();
      return false;
    case KeyAction::Kind::kToggleFullScreen:
      return true;
    case KeyAction::Kind::kNone:
      return false;
  }
  return false;
}

}  // namespace platform
