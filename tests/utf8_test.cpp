// The UTF-8 decoder: the characters read from a text, "?" for each place that is not UTF-8.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives code points in decimal, parted by spaces, so C3 A9 reads as 233 (3 × 64 + 41).
std::string Decoded(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The loop has no step of its own: this call must move pos on even when it yields no
    // character, or the loop would never end.
    const std::optional<char32_t> code = platform::NextUtf8(text, pos);
    if (!out.empty()) out += ' ';
    out += code ? std::to_string(static_cast<unsigned long>(*code)) : "?";
  }
  return out;
}

TEST(Utf8, Table) {
  struct Case {
    const char* what;
    std::string_view text;
    const char* expected;
  };
  // Each rejected byte counts as its own "?", so a trailing E2 82 gives two. Literals like "\x80"
  // "a" are split because a hex escape would swallow the a as another digit.
  const Case cases[] = {
      {"ASCII", "a~", "97 126"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "233 8364 128512"},
      {"the highest character", "\xF4\x8F\xBF\xBF", "1114111"},
      {"a stray continuation byte", "\x80" "a", "? 97"},
      {"a sequence cut short by a character", "\xC3" "a", "? 97"},
      {"a sequence cut short by the end", "a\xE2\x82", "97 ? ?"},
      {"overlong forms", "\xC1\xA1\xE0\x80\xAF", "? ? ? ? ?"},
      {"a surrogate", "\xED\xA0\x80", "? ? ?"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "? ? ? ?"},
      {"a lead byte UTF-8 never uses", "\xF8\xFF" "b", "? ? 98"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.expected) << c.what;
}

}  // namespace
