// Whole text files read into a string, for scripts and tone logs.
#pragma once

#include <string>

namespace judge {

// Throws std::runtime_error when the file cannot be read.
std::string ReadTextFile(const std::string& path);

}  // namespace judge
