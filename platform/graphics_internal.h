// Helpers shared by the files of the graphics services: the guard every drawing operation passes
// first, the fill colour a pattern gives a pixel, and a plot that takes coordinates of any size.
#pragma once

#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

namespace platform::graphics {

// Ends the program with the graphics error unless InitGraph has opened a display.
void RequireGraphics();

// The current fill: an 8 × 8 tile aligned to the screen (one byte per row, y mod 8 from the top,
// the most significant bit at x mod 8 == 0) and the fill colour. A pixel whose bit is set takes
// the fill colour, the others colour 0.
struct Fill {
  std::array<std::uint8_t, 8> rows;
  int color;

  int ColorAt(int x, int y) const {
    return ((rows[static_cast<std::size_t>(y & 7)] >> (7 - (x & 7))) & 1) != 0 ? color : 0;
  }

  // The colours of row y at x mod 8 = 0 … 7, for loops that fill a run of pixels.
  std::array<std::uint8_t, 8> RowColors(int y) const {
    std::array<std::uint8_t, 8> colors{};
    for (int i = 0; i < 8; ++i) colors[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ColorAt(i, y));
    return colors;
  }
};

// Fills the pixels x1 … x2 of row y with the fill, through Framebuffer::Set.
inline void FillRun(Framebuffer& fb, const Fill& fill, int y, int x1, int x2) {
  const auto colors = fill.RowColors(y);
  for (int x = x1; x <= x2; ++x) fb.Set(x, y, colors[static_cast<std::size_t>(x & 7)]);
}

// The fill that SetFillStyle has set, looked up once per shape rather than once per pixel.
Fill CurrentFill(const Framebuffer& fb);

// Writes one pixel through Framebuffer::Set; coordinates that do not fit on the screen (or in an
// int) are dropped here, so that shape code can work in 64 bits without overflow.
inline void Plot(Framebuffer& fb, std::int64_t x, std::int64_t y, int color) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  fb.Set(static_cast<int>(x), static_cast<int>(y), color);
}

}  // namespace platform::graphics
