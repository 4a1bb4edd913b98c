// The PC's key table: each named key's bytes in the keyboard buffer, and the Alt and Ctrl chords
// with letters and digits.
#include "platform/pc_keys.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

struct PcKeyRow {
  PcKey key;
  std::string_view name;
  Key plain;
};

constexpr Key Char(std::uint8_t character) { return Key{character, 0}; }
constexpr Key Scan(std::uint8_t scanCode) { return Key{0, scanCode}; }

constexpr std::array<PcKeyRow, 26> kRows = {{
    {PcKey::kF1, "F1", Scan(59)},
    {PcKey::kF2, "F2", Scan(60)},
    {PcKey::kF3, "F3", Scan(61)},
    {PcKey::kF4, "F4", Scan(62)},
    {PcKey::kF5, "F5", Scan(63)},
    {PcKey::kF6, "F6", Scan(64)},
    {PcKey::kF7, "F7", Scan(65)},
    {PcKey::kF8, "F8", Scan(66)},
    {PcKey::kF9, "F9", Scan(67)},
    {PcKey::kF10, "F10", Scan(68)},
    {PcKey::kF11, "F11", Scan(133)},
    {PcKey::kF12, "F12", Scan(134)},
    {PcKey::kUp, "Up", Scan(72)},
    {PcKey::kDown, "Down", Scan(80)},
    {PcKey::kLeft, "Left", Scan(75)},
    {PcKey::kRight, "Right", Scan(77)},
    {PcKey::kHome, "Home", Scan(71)},
    {PcKey::kEnd, "End", Scan(79)},
    {PcKey::kPgUp, "PgUp", Scan(73)},
    {PcKey::kPgDn, "PgDn", Scan(81)},
    {PcKey::kIns, "Ins", Scan(82)},
    {PcKey::kDel, "Del", Scan(83)},
    {PcKey::kEnter, "Enter", Char(13)},
    {PcKey::kEsc, "Esc", Char(27)},
    {PcKey::kBackspace, "Backspace", Char(8)},
    {PcKey::kTab, "Tab", Char(9)},
}};

constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].key) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "a key's row is found by its enum value");

const PcKeyRow& RowOf(PcKey key) { return kRows[static_cast<std::size_t>(key)]; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The scan codes of the letter keys, A to Z, where the US layout has them.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

Key PcKeyBytes(PcKey key, unsigned /*modifiers*/) { return RowOf(key).plain; }

std::optional<Key> AltChordBytes(char letterOrDigit) {
  const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letterOrDigit)));
  if (c >= 'a' && c <= 'z') return Scan(kLetterScanCodes[c - 'a']);
  if (c >= '1' && c <= '9') return Scan(static_cast<std::uint8_t>(120 + (c - '1')));
  if (c == '0') return Scan(129);
  return std::nullopt;
}

std::optional<Key> CtrlChordBytes(char letter) {
  const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letter)));
  if (c >= 'a' && c <= 'z') return Char(static_cast<std::uint8_t>(c - 'a' + 1));
  return std::nullopt;
}

std::optional<PcKey> PcKeyByName(std::string_view name) {
  for (const PcKeyRow& row : kRows) {
    if (SameName(row.name, name)) return row.key;
  }
  return std::nullopt;
}

}  // namespace platform
