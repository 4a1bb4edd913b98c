// Reading UTF-8 text one character at a time: the text that keys type, from whichever front end
// delivers it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The character at text[pos] (pos < text.size()), pos moved past it. Nothing where the bytes are
// not UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a
// value beyond U+10FFFF); pos then moves past the first byte only, so that a character right after
// a broken one is still read.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform
