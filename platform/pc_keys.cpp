// The PC's key table: each named key's bytes in the keyboard buffer, and the Alt and Ctrl chords
// with letters and digits.
#include "platform/pc_keys.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// One key's bytes for each modifier column. Combinations have no columns of their own: PcKeyBytes
// picks a single one.
struct PcKeyRow {
  PcKey key;
  std::string_view name;
  Key plain, shift, ctrl, alt;
};

// The character must not be 0, or KeyBuffer::TakeCharacter would take the key for an extended one.
constexpr Key Char(std::uint8_t character) { return Key{character, 0}; }
// Character 0 makes KeyBuffer::TakeCharacter deliver two bytes over two calls: F1 is read as 0,
// then 59.
constexpr Key Scan(std::uint8_t scanCode) { return Key{0, scanCode}; }

// The enhanced keyboard's BIOS codes, its 0xE0 marker of the gray keys read as 0 as the PC's
// original read function gives it. Shift leaves the gray cursor and editing keys alone.
constexpr std::array<PcKeyRow, kPcKeyCount> kRows = {{
    {PcKey::kF1, "F1", Scan(59), Scan(84), Scan(94), Scan(104)},
    {PcKey::kF2, "F2", Scan(60), Scan(85), Scan(95), Scan(105)},
    {PcKey::kF3, "F3", Scan(61), Scan(86), Scan(96), Scan(106)},
    {PcKey::kF4, "F4", Scan(62), Scan(87), Scan(97), Scan(107)},
    {PcKey::kF5, "F5", Scan(63), Scan(88), Scan(98), Scan(108)},
    {PcKey::kF6, "F6", Scan(64), Scan(89), Scan(99), Scan(109)},
    {PcKey::kF7, "F7", Scan(65), Scan(90), Scan(100), Scan(110)},
    {PcKey::kF8, "F8", Scan(66), Scan(91), Scan(101), Scan(111)},
    {PcKey::kF9, "F9", Scan(67), Scan(92), Scan(102), Scan(112)},
    {PcKey::kF10, "F10", Scan(68), Scan(93), Scan(103), Scan(113)},
    {PcKey::kF11, "F11", Scan(133), Scan(135), Scan(137), Scan(139)},
    {PcKey::kF12, "F12", Scan(134), Scan(136), Scan(138), Scan(140)},
    {PcKey::kUp, "Up", Scan(72), Scan(72), Scan(141), Scan(152)},
    {PcKey::kDown, "Down", Scan(80), Scan(80), Scan(145), Scan(160)},
    {PcKey::kLeft, "Left", Scan(75), Scan(75), Scan(115), Scan(155)},
    {PcKey::kRight, "Right", Scan(77), Scan(77), Scan(116), Scan(157)},
    {PcKey::kHome, "Home", Scan(71), Scan(71), Scan(119), Scan(151)},
    {PcKey::kEnd, "End", Scan(79), Scan(79), Scan(117), Scan(159)},
    {PcKey::kPgUp, "PgUp", Scan(73), Scan(73), Scan(132), Scan(153)},
    {PcKey::kPgDn, "PgDn", Scan(81), Scan(81), Scan(118), Scan(161)},
    {PcKey::kIns, "Ins", Scan(82), Scan(82), Scan(146), Scan(162)},
    {PcKey::kDel, "Del", Scan(83), Scan(83), Scan(147), Scan(163)},
    {PcKey::kEnter, "Enter", Char(13), Char(13), Char(10), Scan(28)},
    {PcKey::kEsc, "Esc", Char(27), Char(27), Char(27), Scan(1)},
    {PcKey::kBackspace, "Backspace", Char(8), Char(8), Char(127), Scan(14)},
    {PcKey::kTab, "Tab", Char(9), Scan(15), Scan(148), Scan(165)},
}};

constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].key) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "a key's row is found by its enum value");
static_assert(static_cast<std::size_t>(PcKey::kTab) + 1 == kPcKeyCount, "every key has its row");

// Indexes without a search or a range check, so the key must be one of the enumerators that has a
// row.
const PcKeyRow& RowOf(PcKey key) { return kRows[static_cast<std::size_t>(key)]; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal lengths were established above, so one index serves both names.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The scan codes of the letter keys, A to Z, where the US layout has them.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

Key PcKeyBytes(PcKey key, unsigned modifiers) {
  const PcKeyRow& row = RowOf(key);
  // The first match wins: Alt+Shift+Tab gives 0,165, not the 0,15 of Shift+Tab.
  if ((modifiers & kAltHeld) != 0) return row.alt;
  if ((modifiers & kCtrlHeld) != 0) return row.ctrl;
  if ((modifiers & kShiftHeld) != 0) return row.shift;
  return row.plain;
}

std::optional<Key> AltChordBytes(char letterOrDigit) {
  const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letterOrDigit)));
  // The table is in alphabetical order, not keyboard order: 'q' - 'a' is 16, and entry 16 holds
  // scan code 16.
  if (c >= 'a' && c <= 'z') return Scan(kLetterScanCodes[c - 'a']);
  // The codes run on from 120, so '5' gives 124 and '9' 128. Zero follows nine on the digit row,
  // not in ASCII, and needs its own line.
  if (c >= '1' && c <= '9') return Scan(static_cast<std::uint8_t>(120 + (c - '1')));
  if (c == '0') return Scan(129);
  if (c == '-') return Scan(130);
  if (c == '=') return Scan(131);
  return std::nullopt;
}

std::optional<Key> CtrlChordBytes(char letter) {
  const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letter)));
  // Some chords equal a named key's plain bytes: Ctrl+H gives 8 like Backspace, Ctrl+I 9 like Tab,
  // Ctrl+M 13 like Enter.
  if (c >= 'a' && c <= 'z') return Char(static_cast<std::uint8_t>(c - 'a' + 1));
  return std::nullopt;
}

// An unknown or empty name gives nothing rather than an error; the script parser relies on that to
// try its other forms of a key.
std::optional<PcKey> PcKeyByName(std::string_view name) {
  for (const PcKeyRow& row : kRows) {
    if (SameName(row.name, name)) return row.key;
  }
  return std::nullopt;
}

}  // namespace platform
