// The UTF-8 decoder. Only the shortest form of a character counts, so that no byte sequence is a
// second way to write another character ("\xC1\xA1" is not "a").
#include "platform/utf8.h"

namespace platform {

Utf8Char ReadUtf8(std::string_view text, std::size_t pos) {
  using Fault = Utf8Char::Fault;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return Utf8Char{lead, 1, Fault::kNone};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t lowest = 0;  // the least character that needs this many bytes
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, lowest = 0x10000;
  } else {
    return Utf8Char{lead, 1, Fault::kMalformed};  // a continuation byte, or a lead byte UTF-8 never uses
  }
  if (text.size() - pos < length) return Utf8Char{lead, 1, Fault::kMalformed};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return Utf8Char{lead, 1, Fault::kMalformed};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < lowest) return Utf8Char{code, length, Fault::kOverlong};
  if (code >= 0xD800 && code <= 0xDFFF) return Utf8Char{code, length, Fault::kSurrogate};
  if (code > 0x10FFFF) return Utf8Char{code, length, Fault::kBeyond};
  return Utf8Char{code, length, Fault::kNone};
}

std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
  const Utf8Char c = ReadUtf8(text, pos);
  if (c.fault != Utf8Char::Fault::kNone) {
    ++pos;
    return std::nullopt;
  }
  pos += c.length;
  return c.code;
}

}  // namespace platform
