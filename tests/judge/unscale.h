// Undoing the window's whole-number scale: from a capture of the window's contents back to the
// game's 640 × 480 frame, checking on the way that the frame sits where it must (the largest whole
// scale that fits, centred, black bars around) and that every game pixel is a uniform square.
#pragma once

#include <string>

#include "tests/judge/image.h"

namespace judge {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct Unscaled {
  bool ok = false;
  Image frame;  // 640 × 480 when ok
  int scale = 0;
  std::string error;  // why not, when not ok
};

Unscaled Unscale(const Image& capture);

}  // namespace judge
