// Code page 437, the PC's character set: the Unicode character of each of its 256 bytes, and back.
// The font generator picks glyphs by it; the keyboard turns typed Unicode characters into bytes by it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The Unicode code point each byte shows as. 0x00 is U+0000; 0x01..0x1F and 0x7F are the PC's
// graphic characters (smileys, card suits, arrows, the house), not ASCII controls; 0x20..0x7E are
// ASCII; 0x80..0xFF are the accented letters, box-drawing pieces, Greek and maths signs.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The byte of a Unicode character, or -1 when the code page has none for it.
// U+0000..U+007F give the byte of the same value, ASCII controls included (Enter stays 13, Esc 27),
// so the code page's graphic characters 0x01..0x1F and 0x7F are reached only from their own
// symbols (U+263A gives 0x01, U+2302 gives 0x7F). A few look-alikes that keyboards produce give the
// byte that shows them: U+03B2 (beta) 0xE1, U+03BC (micro) 0xE6, U+2126 (ohm) 0xEA,
// U+2205 (empty set) 0xED, U+2208 (element of) 0xEE.
int UnicodeToCp437(char32_t codePoint);

}  // namespace platform
