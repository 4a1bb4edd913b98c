// The scale table of the stroked fonts.
#include "platform/fonts/stroke_scale.h"

#include <algorithm>

#include "platform/graph.h"

namespace platform::fonts {

namespace {

// Triplex pixels per font unit, in eighths, for sizes 0..10.
constexpr int kTriplexEighths[kMaxStrokeSize + 1] = {2, 3, 4, 5, 8, 11, 14, 17, 20, 24, 28};

}  // namespace

StrokeScale StrokeScaleFor(int font, int size) {
  const int eighths = kTriplexEighths[std::clamp(size, kMinStrokeSize, kMaxStrokeSize)];
  return font == SmallFont ? StrokeScale{eighths, 24} : StrokeScale{eighths, 8};
}

}  // namespace platform::fonts
