// Quoting what came from outside for messages.
#include "platform/quote.h"

namespace platform {

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
  constexpr char kHex[] = "0123456789abcdef";
  // The bound is on what is printed: a byte escaped takes four, and an escape is never cut.
  std::string out;
  std::size_t used = 0;
  for (; used < text.size(); ++used) {
    const auto byte = static_cast<unsigned char>(text[used]);
    const bool printable = byte >= 0x20 && byte < 0x7F;
    if (out.size() + (printable ? 1 : 4) > maxBytes) break;
    if (printable) {
      out += text[used];
    } else {
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  if (used < text.size()) out += "...";
  return out;
}

}  // namespace platform
