// The 8 × 8 bitmap font (font 0) and the 8 × 16 cells of the line-input echo.
#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace platform::fonts {

// Each glyph pixel becomes a `scale` × `scale` block; characters advance 8 × scale pixels.
void DrawBitmapText(Framebuffer& fb, int scale, int x, int y, const std::string& text, int color);
int BitmapTextWidth(int scale, const std::string& text);
int BitmapTextHeight(int scale);

}  // namespace platform::fonts
