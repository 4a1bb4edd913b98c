// The whole-number scale and the centring of the frame in a window.
#include "platform/sdl/letterbox.h"

#include <algorithm>

#include "platform/framebuffer.h"

namespace platform::sdl {

int WholeScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

FrameRect FitFrame(int width, int height) {
  FrameRect rect;
  rect.scale = WholeScale(width, height);
  rect.width = kScreenWidth * rect.scale;
  rect.height = kScreenHeight * rect.scale;
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

}  // namespace platform::sdl
