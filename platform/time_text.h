// Times as text: microseconds written as milliseconds with three decimals ("1523.412"), as the
// tone log and the recordings give them, so that two runs can be compared line by line.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::string MillisText(std::uint64_t micros);

}  // namespace platform
