// The straight-edged shapes and single pixels: Bar, Rectangle, Line and PutPixel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/graphics_internal.h"

using platform::graphics::Plot;

void Bar(int x1, int y1, int x2, int y2) {
  platform::graphics::RequireGraphics();
  auto& fb = platform::Screen();
  // Only the part on the screen is walked, so a bar far outside it costs nothing.
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), platform::kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), platform::kScreenHeight - 1);
  const auto fill = platform::graphics::CurrentFill(fb);
  for (int y = top; y <= bottom; ++y) platform::graphics::FillRun(fb, fill, y, left, right);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  platform::graphics::RequireGraphics();
  auto& fb = platform::Screen();
  const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  // Only the part on the screen is walked; Plot drops the rows and columns off it.
  const std::int64_t firstX = std::max<std::int64_t>(left, 0);
  const std::int64_t lastX = std::min<std::int64_t>(right, platform::kScreenWidth - 1);
  for (std::int64_t x = firstX; x <= lastX; ++x) {
    Plot(fb, x, top, fb.color);
    Plot(fb, x, bottom, fb.color);
  }
  // The sides stop short of the corners, which the top and bottom have drawn.
  const std::int64_t firstY = std::max<std::int64_t>(top + 1, 0);
  const std::int64_t lastY = std::min<std::int64_t>(bottom - 1, platform::kScreenHeight - 1);
  for (std::int64_t y = firstY; y <= lastY; ++y) {
    Plot(fb, left, y, fb.color);
    Plot(fb, right, y, fb.color);
  }
}

void Line(int x1, int y1, int x2, int y2) {
  platform::graphics::RequireGraphics();
  auto& fb = platform::Screen();
  std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
  const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
  // Walk along the longer axis, always from its smaller end, so that a line and the same line
  // drawn backwards cover the same pixels (the game erases lines by drawing them again).
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const std::int64_t dMajor = bx - ax;
  const std::int64_t dMinor = std::llabs(by - ay);
  const std::int64_t step = by >= ay ? 1 : -1;
  std::int64_t decision = 2 * dMinor - dMajor;
  std::int64_t minor = ay;
  for (std::int64_t major = ax; major <= bx; ++major) {
    if (steep) {
      Plot(fb, minor, major, fb.color);
    } else {
      Plot(fb, major, minor, fb.color);
    }
    if (decision > 0) {
      minor += step;
      decision -= 2 * dMajor;
    }
    decision += 2 * dMinor;
  }
}

void PutPixel(int x, int y, int color) {
  platform::graphics::RequireGraphics();
  platform::Screen().Set(x, y, color & 15);
}
