// The text services' entry points: the choice of font and size for each TextStyle.
#include "platform/fonts/fonts.h"

#include <algorithm>

#include "platform/fonts/bitmap_text.h"
#include "platform/fonts/stroke_text.h"
#include "platform/graph.h"

namespace platform::fonts {

namespace {

constexpr int kMaxBitmapScale = 10;

const StrokeFont* StrokedFontOf(const TextStyle& style) {
  if (style.font == TriplexFont) return &kTriplexFont;
  if (style.font == SmallFont) return &kSmallFont;
  return nullptr;
}

// Font 0 at the style's size; any font the services do not have is font 0 at size 1.
int BitmapScaleOf(const TextStyle& style) {
  if (style.font != DefaultFont) return 1;
  return std::clamp(style.size, 1, kMaxBitmapScale);
}

}  // namespace

void DrawText(Framebuffer& fb, const TextStyle& style, int x, int y, const std::string& text, int color) {
  if (const StrokeFont* font = StrokedFontOf(style)) {
    DrawStrokeText(fb, *font, StrokeScaleFor(style.font, style.size), x, y, text, color);
  } else {
    DrawBitmapText(fb, BitmapScaleOf(style), x, y, text, color);
  }
}

int TextWidth(const TextStyle& style, const std::string& text) {
  if (const StrokeFont* font = StrokedFontOf(style)) {
    return StrokeTextWidth(*font, StrokeScaleFor(style.font, style.size), text);
  }
  return BitmapTextWidth(BitmapScaleOf(style), text);
}

int TextHeight(const TextStyle& style) {
  if (const StrokeFont* font = StrokedFontOf(style)) return StrokeTextHeight(*font, StrokeScaleFor(style.font, style.size));
  return BitmapTextHeight(BitmapScaleOf(style));
}

}  // namespace platform::fonts
