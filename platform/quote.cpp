// Quoting what came from outside for messages.
#include "platform/quote.h"

#include <algorithm>

namespace platform {

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
  constexpr char kHex[] = "0123456789abcdef";
  const std::string_view kept = text.substr(0, std::min(text.size(), maxBytes));
  std::string out;
  out.reserve(kept.size() + 3);
  for (const char c : kept) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  if (kept.size() < text.size()) out += "...";
  return out;
}

}  // namespace platform
