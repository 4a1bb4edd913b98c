// Input quoted in the runner's messages: a short excerpt, every byte a terminal would act on
// escaped, so that a bad line of megabytes or an escape sequence in a script stays harmless.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::headless {

// At most `maxBytes` bytes of `text`, and "..." when there was more. Printable ASCII stays as it
// is; every other byte (controls, escape sequences, anything beyond ASCII) becomes \xNN.
std::string Excerpt(std::string_view text, std::size_t maxBytes = 40);

}  // namespace platform::headless
