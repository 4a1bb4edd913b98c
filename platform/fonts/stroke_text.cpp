// Rendering of the stroked fonts: each glyph's polylines scaled and drawn with Bresenham lines.
#include "platform/fonts/stroke_text.h"

#include <cstdint>
#include <cstdlib>

namespace platform::fonts {

namespace {

// Font units to pixels, rounded to the nearest pixel (halves upwards), exact in integers.
std::int64_t Scaled(std::int64_t units, StrokeScale scale) {
  const std::int64_t twice = 2 * units * scale.numerator + scale.denominator;
  const std::int64_t divisor = 2 * static_cast<std::int64_t>(scale.denominator);
  return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

void Plot(Framebuffer& fb, std::int64_t x, std::int64_t y, int color) {
  if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) fb.Set(static_cast<int>(x), static_cast<int>(y), color);
}

// Both end points drawn, as the graphics services' lines are.
void DrawLine(Framebuffer& fb, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int color) {
  const std::int64_t dx = std::llabs(x1 - x0);
  const std::int64_t dy = -std::llabs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  std::int64_t error = dx + dy;
  for (;;) {
    Plot(fb, x0, y0, color);
    if (x0 == x1 && y0 == y1) return;
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

const StrokeGlyph* GlyphOf(const StrokeFont& font, char c) {
  const int code = static_cast<std::uint8_t>(c);
  if (code < kFirstStrokeChar || code >= kFirstStrokeChar + kStrokeGlyphCount) return nullptr;
  return &font.glyphs[code - kFirstStrokeChar];
}

// Each glyph advances a whole number of pixels, so that a text is as wide as its pieces and a
// text continued at x + TextWidth draws as if written in one go.
std::int64_t Advance(const StrokeFont& font, StrokeScale scale, char c) {
  const StrokeGlyph* glyph = GlyphOf(font, c);
  if (glyph == nullptr) glyph = &font.glyphs[0];  // a space
  return Scaled(glyph->right - glyph->left, scale);
}

}  // namespace

void DrawStrokeText(Framebuffer& fb, const StrokeFont& font, StrokeScale scale, int x, int y,
                    const std::string& text, int color) {
  std::int64_t origin = x;
  for (const char c : text) {
    if (const StrokeGlyph* glyph = GlyphOf(font, c)) {
      std::int64_t lastX = 0;
      std::int64_t lastY = 0;
      for (int i = 0; i < glyph->count; ++i) {
        const StrokePoint& point = font.points[glyph->first + i];
        const std::int64_t px = origin + Scaled(point.x - glyph->left, scale);
        const std::int64_t py = y + Scaled(point.y - font.top, scale);
        if (point.startsStroke) Plot(fb, px, py, color);
        else DrawLine(fb, lastX, lastY, px, py, color);
        lastX = px;
        lastY = py;
      }
    }
    origin += Advance(font, scale, c);
  }
}

int StrokeTextWidth(const StrokeFont& font, StrokeScale scale, const std::string& text) {
  std::int64_t width = 0;
  for (const char c : text) width += Advance(font, scale, c);
  return static_cast<int>(width);
}

int StrokeTextHeight(const StrokeFont& font, StrokeScale scale) {
  return static_cast<int>(Scaled(font.baseline - font.top, scale)) + 1;
}

}  // namespace platform::fonts
