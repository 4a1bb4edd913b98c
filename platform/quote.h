// What came from outside (a path, a line of a script or a recording), quoted in a message: a short
// excerpt, every byte a terminal would act on escaped, so that megabytes or an escape sequence stay harmless.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The start of `text` in at most `maxBytes` printed bytes, and "..." when there was more. Printable
// ASCII stays as it is; every other byte (controls, escape sequences, anything beyond ASCII)
// becomes \xNN, four bytes of the bound.
std::string Excerpt(std::string_view text, std::size_t maxBytes = 40);

}  // namespace platform
