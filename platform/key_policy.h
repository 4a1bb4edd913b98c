// The PC keyboard's policy, one for every front end: a key press told neutrally (the key's name or
// the text it types, the modifiers held, whether it repeats) in; out what the PC makes of it: the
// bytes its BIOS puts in the keyboard buffer, Ctrl+Break, or the full-screen toggle. The SDL window
// and the web page only translate their own key names into these. Pure: no front end's call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input.h"
#include "platform/key.h"
#include "platform/pc_keys.h"

namespace platform {

// The keys that type no character: the PC's named keys (Named(PcKey::kF1) ...), Pause, and Break,
// a key of its own where a system turns Ctrl+Pause into one.
enum class KeyName : std::uint8_t { kNone, kPause, kBreak, kFirstPcKey };

constexpr KeyName Named(PcKey key) {
  return static_cast<KeyName>(static_cast<std::uint8_t>(KeyName::kFirstPcKey) + static_cast<std::uint8_t>(key));
}

struct KeyPress {
  KeyName name = KeyName::kNone;
  // What the press types (UTF-8), as the layout, Shift and AltGr make it. Empty for a named key,
  // and where a front end delivers the text on its own (SDL's text events follow the press).
  std::string_view text;
  // The layout's character on the key without Shift, where the front end knows it apart from the
  // text (SDL's key code); 0: the text's character stands for it.
  char32_t keyCharacter = 0;
  // The key's character on the US layout without Shift ('a', '1', '-', ';' ...), 0 where unknown:
  // what the PC's own keyboard gives where the layout's character cannot be had.
  char usCharacter = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // either Alt
  // AltGr, or a right Alt that may be one: with it the key types a character, and Ctrl and Alt
  // make no chord. Named keys take Ctrl and Alt as held all the same.
  bool altGr = false;
  bool repeat = false;  // the system's repeat of a key held down
};

struct KeyAction {
  enum class Kind { kNone, kKeys, kBreak, kToggleFullScreen };
  static constexpr std::size_t kMaxKeys = 32;

  Kind kind = Kind::kNone;
  // For kKeys: the key of a press, or the characters of its text in order (at most kMaxKeys).
  std::array<Key, kMaxKeys> keys{};
  std::size_t count = 0;
  // The press was a key of its own (a chord, or a key with a scan code): text that a system sends
  // after it is not to be typed as well.
  bool swallowsText = false;
};

// What the PC makes of `press`:
// - Break (or Ctrl+Pause): Ctrl+Break. Alt+Enter: the full-screen toggle, once however long held.
// - A named key: its bytes with the modifiers held (platform/pc_keys.h).
// - Ctrl or Alt with a key, without AltGr: the chord (platform/pc_keys.h) with the key's character
//   where it is ASCII, else with its US one (Ctrl+D by position on a Cyrillic layout); nothing
//   where that character makes no chord. Ctrl and Alt that type a symbol the key does not show
//   (@ on a German Q) are taken for AltGr, as Windows makes AltGr of them and a browser may not
//   say so.
// - Else the text, each character as its code page 437 byte; control characters dropped (they
//   come as named keys), and characters the code page lacks dropped too; but a text of one such
//   character typed without AltGr on a key that is a letter or digit on the US layout gives that
//   letter (in capitals with Shift) or digit, as the PC's keyboard would (a Russian layout's
//   letters are the US ones of their keys).
KeyAction EncodeKeyPress(const KeyPress& press);

// Hands the keys and Ctrl+Break of `action` to the player's input (a full buffer drops keys, as
// the PC's did); true when the action is the full-screen toggle, which the front end does itself.
bool HandOver(const KeyAction& action, Input& input);

}  // namespace platform
