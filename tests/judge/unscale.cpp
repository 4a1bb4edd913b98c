// The letterbox check and the shrinking of each scale × scale square to one pixel.
#include "tests/judge/unscale.h"

#include <algorithm>
#include <sstream>

namespace judge {

// Turns a window capture back into the game's frame in three stages: it takes the largest whole
// scale that fits both ways, scans the bars for a pixel that is not black, then reduces each
// square to its top-left pixel. The first mismatch returns at once with `error` filled and `ok`
// still false; `ok` turns true only after the last square has matched.
Unscaled Unscale(const Image& capture) {
  Unscaled result;
  const int scale = std::min(capture.width / kFrameWidth, capture.height / kFrameHeight);
  std::ostringstream why;
  if (scale < 1) {
    why << "window " << capture.width << "x" << capture.height << " is smaller than the frame";
    result.error = why.str();
    return result;
  }
  result.scale = scale;
  // Whole division puts an odd leftover pixel in the right or bottom bar: a 1401 x 1001 window at
  // scale 2 has 121 columns over, so left is 60 and the right bar is 61 wide.
  const int left = (capture.width - kFrameWidth * scale) / 2;
  const int top = (capture.height - kFrameHeight * scale) / 2;
  const int right = left + kFrameWidth * scale;
  const int bottom = top + kFrameHeight * scale;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      if (x >= left && x < right && y >= top && y < bottom) continue;
      if (capture.At(x, y) != Pixel{}) {
        why << "bar pixel (" << x << ", " << y << ") of the " << capture.width << "x" << capture.height
            << " window is not black: the frame is not at scale " << scale << " centred";
        result.error = why.str();
        return result;
      }
    }
  }
  result.frame = Image(kFrameWidth, kFrameHeight);
  for (int fy = 0; fy < kFrameHeight; ++fy) {
    for (int fx = 0; fx < kFrameWidth; ++fx) {
      const Pixel& first = capture.At(left + fx * scale, top + fy * scale);
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          if (capture.At(left + fx * scale + dx, top + fy * scale + dy) == first) continue;
          why << "frame pixel (" << fx << ", " << fy << ") is not a uniform " << scale << "x" << scale
              << " square in the " << capture.width << "x" << capture.height << " window";
          result.error = why.str();
          return result;
        }
      }
      result.frame.At(fx, fy) = first;
    }
  }
  result.ok = true;
  return result;
}

}  // namespace judge
