// The PC keyboard's named keys and what its BIOS puts in the keyboard buffer for each of them,
// alone or with Shift, Ctrl or Alt. One table for every backend: the SDL window, the headless
// key script and the web page turn their own key events into these keys and take the bytes from
// here, so a key means the same thing wherever the game runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key.h"

namespace platform {

// The keys that have no character of their own, or whose character a modifier changes in a way
// a text event does not tell (Ctrl+Enter, Shift+Tab).
enum class PcKey : std::uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kEnter, kEsc, kBackspace, kTab,
};
inline constexpr std::size_t kPcKeyCount = 26;  // the keys above

// Held modifiers, or-ed together. When several are held the BIOS looks at Alt first, then Ctrl,
// then Shift: Ctrl+Shift+F1 is Ctrl+F1.
enum PcModifier : unsigned {
  kNoModifier = 0,
  kShiftHeld = 1,
  kCtrlHeld = 2,
  kAltHeld = 4,
};

// What the BIOS puts in the buffer for `key` with `modifiers` held: a character (Enter 13,
// Ctrl+Enter 10, Ctrl+Backspace 127 …), or character 0 and a scan code for a function, cursor or
// editing key (F1 0,59; Shift+F1 0,84; Ctrl+Left 0,115; Shift+Tab 0,15 …). Every combination
// gives a key. Shift does not change the gray cursor and editing keys.
Key PcKeyBytes(PcKey key, unsigned modifiers);

// Alt with a letter or digit: character 0 and the scan code of the key that letter is on (the
// US layout: Alt+Q 0,16, Alt+A 0,30, Alt+Z 0,44), for the digit row the BIOS's own codes (Alt+1
// 0,120 … Alt+0 0,129, Alt+- 0,130, Alt+= 0,131). Either case of a letter. Nothing for any other
// character.
std::optional<Key> AltChordBytes(char letterOrDigit);

// Ctrl with a letter: its control code (Ctrl+A 1 … Ctrl+Z 26), either case. Nothing for any
// other character.
std::optional<Key> CtrlChordBytes(char letter);

// The key of a name as people write it: "F1" … "F12", "Up", "Down", "Left", "Right", "Home",
// "End", "PgUp", "PgDn", "Ins", "Del", "Enter", "Esc", "Backspace", "Tab"; any case.
std::optional<PcKey> PcKeyByName(std::string_view name);

}  // namespace platform
