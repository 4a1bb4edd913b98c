// Text rendering for the graphics services: the 8 × 8 bitmap font, the two stroked fonts, and the
// 8 × 16 cells of the line-input echo. Texts are strings of code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framebuffer.h"

namespace platform::fonts {

// Draws `text` with its top-left corner at (x, y), setting only the glyphs' pixels to `color`.
// A font other than 0, 1 or 2 draws as font 0 at size 1. Font 0 at size n (1..10) draws each
// pixel as an n × n block; the stroked fonts 1 and 2 take sizes 0..10 (stroke_scale.h), and their
// top is the highest point any glyph reaches, so no pixel of a text lies above y or left of x.
// The direction is ignored: every text is horizontal.
void DrawText(Framebuffer& fb, const TextStyle& style, int x, int y, const std::string& text, int color);

// Extent of a text in pixels, as DrawText places it: the width is where a text drawn after it
// would start; the height runs from the top to the capitals' foot (font 0: the 8-pixel cell).
int TextWidth(const TextStyle& style, const std::string& text);
int TextHeight(const TextStyle& style);

// One 8 × 16 character cell at (x, y): the glyph in `foreground`, every other pixel in `background`.
void DrawCell8x16(Framebuffer& fb, int x, int y, std::uint8_t character, int foreground, int background);

}  // namespace platform::fonts
