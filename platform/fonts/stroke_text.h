// The stroked fonts (1 triplex, 2 small): glyphs drawn as one-pixel lines, scaled by text size.
#pragma once

#include <string>

#include "platform/fonts/font_tables.h"
#include "platform/fonts/stroke_scale.h"
#include "platform/framebuffer.h"

namespace platform::fonts {

// The text's top (the highest point any glyph reaches) at y and its first glyph's origin at x.
// Characters outside ASCII 32..126 draw nothing and advance as a space.
void DrawStrokeText(Framebuffer& fb, const StrokeFont& font, StrokeScale scale, int x, int y,
                    const std::string& text, int color);
// Where the next character would start, relative to x.
int StrokeTextWidth(const StrokeFont& font, StrokeScale scale, const std::string& text);
// Pixel rows from the text's top to the capitals' foot, both included.
int StrokeTextHeight(const StrokeFont& font, StrokeScale scale);

}  // namespace platform::fonts
