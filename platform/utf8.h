// Reading UTF-8 text one character at a time: the text that keys type, from whichever front end
// delivers it, and the characters of a key script.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct Utf8Char {
  enum class Fault { kNone, kMalformed, kOverlong, kSurrogate, kBeyond };
  char32_t code = 0;      // the character; for an overlong form, the one it spells
  std::size_t length = 1; // its bytes (1 where malformed)
  Fault fault = Fault::kNone;
};

// The character at text[pos] (pos < text.size()), or why its bytes are not UTF-8: a stray
// continuation byte or a sequence cut short (malformed), an overlong form, a surrogate, a value
// beyond U+10FFFF. Only the shortest form of a character counts.
Utf8Char ReadUtf8(std::string_view text, std::size_t pos);

// The character at text[pos], pos moved past it. Nothing where the bytes are not UTF-8; pos then
// moves past the first byte only, so that a character right after a broken one is still read.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform
