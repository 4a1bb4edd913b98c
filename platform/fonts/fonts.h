// Text rendering for the graphics services: the 8 × 8 bitmap font, the two stroked fonts, and the
// 8 × 16 cells of the line-input echo. Texts are strings of code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framebuffer.h"

namespace platform::fonts {

// Draws `text` with its top-left corner at (x, y), setting only the glyphs' pixels to `color`.
// A font other than 0, 1 or 2 draws as font 0 at size 1.
void DrawText(Framebuffer& fb, const TextStyle& style, int x, int y, const std::string& text, int color);

// Extent of a text in pixels, as DrawText would place it.
int TextWidth(const TextStyle& style, const std::string& text);
int TextHeight(const TextStyle& style);

// One 8 × 16 character cell at (x, y): the glyph in `foreground`, every other pixel in `background`.
void DrawCell8x16(Framebuffer& fb, int x, int y, std::uint8_t character, int foreground, int background);

}  // namespace platform::fonts
