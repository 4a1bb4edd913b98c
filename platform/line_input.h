// State of the line input: the text cursor and the previous line, which Ctrl+D and Ctrl+F retype.
#pragma once

#include <string>

namespace platform {

struct LineInputState {
  int column = 1;  // 1-based cell of the 80 × 25 text grid
  int row = 1;
  std::string previousLine;
};

LineInputState& LineInput();

}  // namespace platform
