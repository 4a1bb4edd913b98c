// Code page 437: the Unicode character of each byte, and typed Unicode characters back to bytes.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace {

// Checks code page 437 in both directions: the table from byte to character and the function from
// character back to byte. Fixed landmarks pin single table entries, a sweep over all 256 bytes
// shows that the function undoes the table, and a last list feeds the function typed characters,
// whether the table holds them or not.
struct Known {
  int byte;
  char32_t codePoint;
};

// Landmarks of each region of the code page, where a shifted or mistyped table shows first.
constexpr Known kKnown[] = {
    {0x00, 0x0000}, {0x01, 0x263A}, {0x0F, 0x263C}, {0x10, 0x25BA}, {0x1F, 0x25BC},
    {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
    {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500},
    {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
    {0xFF, 0x00A0},
};

TEST(Cp437, LandmarksOfEachRegion) {
  for (const Known& k : kKnown) {
    EXPECT_EQ(platform::kCp437ToUnicode[static_cast<std::size_t>(k.byte)], k.codePoint) << "byte " << k.byte;
  }
}

TEST(Cp437, EveryByteComesBackFromItsCharacter) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t codePoint = platform::kCp437ToUnicode[static_cast<std::size_t>(byte)];
    // A character standing for two bytes could come back as only one of them, so the table must
    // hold no duplicates.
    EXPECT_TRUE(seen.insert(codePoint).second) << "byte " << byte << " repeats a character";
    EXPECT_EQ(platform::UnicodeToCp437(codePoint), byte);
  }
}

struct Typed {
  const char* what;
  char32_t codePoint;
  int byte;
};

// Two characters may share a byte: 0x7F and the table's own 0x2302 both give 127. A character
// without a byte gives -1, outside the range 0 to 255.
const Typed kTyped[] = {
    {"Enter stays a control", 0x000D, 13},
    {"Esc stays a control", 0x001B, 27},
    {"Backspace stays a control", 0x0008, 8},
    {"DEL stays 127", 0x007F, 127},
    {"a Latin-1 letter", 0x00E9, 0x82},
    {"a box-drawing piece", 0x256C, 0xCE},
    {"beta shown by sharp s", 0x03B2, 0xE1},
    {"micro sign of Greek mu", 0x03BC, 0xE6},
    {"ohm sign", 0x2126, 0xEA},
    {"euro sign is not in the page", 0x20AC, -1},
    {"Latin-1 currency sign is not in the page", 0x00A4, -1},
    {"a letter beyond Latin-1", 0x0100, -1},
    {"an emoji", 0x1F600, -1},
    {"not a code point", 0x110000, -1},
};

TEST(Cp437, TypedCharacters) {
  for (const Typed& t : kTyped) EXPECT_EQ(platform::UnicodeToCp437(t.codePoint), t.byte) << t.what;
}

}  // namespace
