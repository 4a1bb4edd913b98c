// Drawing of the bitmap glyphs: font 0 texts at any whole scale, and whole 8 × 16 cells.
#include "platform/fonts/bitmap_text.h"

#include <cstdint>

#include "platform/fonts/fonts.h"
#include "platform/fonts/font_tables.h"

namespace platform::fonts {

namespace {

// Tested on the 64-bit position before it is narrowed, so the casts to int at the Set calls cannot
// change a value.
bool OnScreen(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

}  // namespace

void DrawBitmapText(Framebuffer& fb, int scale, int x, int y, const std::string& text, int color) {
  // 64-bit positions: a text placed far off the screen is clipped, never wrapped round.
  std::int64_t left = x;
  for (const char c : text) {
    // Without the cast, bytes from 128 up would index before the table wherever char is signed.
    const std::uint8_t* rows = kGlyphs8x8[static_cast<std::uint8_t>(c)];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Column 0 tests the top bit, column 7 the lowest; clear bits leave the screen as it was.
        if (!(rows[row] & (0x80 >> column))) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            // At scale 3, column 2 covers left + 6 to left + 8.
            const std::int64_t px = left + static_cast<std::int64_t>(column) * scale + dx;
            const std::int64_t py = static_cast<std::int64_t>(y) + static_cast<std::int64_t>(row) * scale + dy;
            if (OnScreen(px, py)) fb.Set(static_cast<int>(px), static_cast<int>(py), color);
          }
        }
      }
    }
    // The same step as BitmapTextWidth counts, so text drawn at x plus that width continues this
    // one.
    left += 8 * static_cast<std::int64_t>(scale);
  }
}

int BitmapTextWidth(int scale, const std::string& text) { return 8 * scale * static_cast<int>(text.size()); }

int BitmapTextHeight(int scale) { return 8 * scale; }

void DrawCell8x16(Framebuffer& fb, int x, int y, std::uint8_t character, int foreground, int background) {
  const std::uint8_t* rows = kGlyphs8x16[character];
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 8; ++column) {
      const std::int64_t px = static_cast<std::int64_t>(x) + column;
      const std::int64_t py = static_cast<std::int64_t>(y) + row;
      if (!OnScreen(px, py)) continue;
      // Clear bits are written too, so drawing a cell again replaces the character that stood
      // there.
      fb.Set(static_cast<int>(px), static_cast<int>(py), (rows[row] & (0x80 >> column)) ? foreground : background);
    }
  }
}

}  // namespace platform::fonts
