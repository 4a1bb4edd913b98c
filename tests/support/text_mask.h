// Comparing the texts a screen shows with the same texts rendered on their own: the pixels of one
// colour in a rectangle against the pixels the fonts set for the expected texts on a blank screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"
#include "tests/support/support.h"

namespace text_mask {

using testsupport::Rect;

struct PlacedText {
  platform::TextStyle style;
  int x;
  int y;
  std::string text;
};

inline platform::TextStyle Bitmap() { return {0, 0, 1}; }

// The pixels of `area` where "`frame` shows `color`" and "one of `texts` sets this pixel" disagree.
// 0 means the area holds exactly those texts in that colour (pixels of other colours ignored).
inline int Mismatches(const platform::Framebuffer& frame, int color, const std::vector<PlacedText>& texts,
                      Rect area) {
  auto expected = std::make_unique<platform::Framebuffer>();
  for (const PlacedText& t : texts) platform::fonts::DrawText(*expected, t.style, t.x, t.y, t.text, 1);
  int count = 0;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) {
      if ((frame.At(x, y) == color) != (expected->At(x, y) != 0)) ++count;
    }
  }
  return count;
}

}  // namespace text_mask
