// FloodFill: the 4-connected area around a seed, up to a border colour, painted with the fill.
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/graphics_internal.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// A run of the area on one row, both ends included.
struct Span {
  int y;
  int left;
  int right;
};

struct Seed {
  int x;
  int y;
};

// The area is found in full before a pixel changes, so a fill colour that equals other pixels
// (or the border) can neither stop the search early nor make it loop. The work lists live on the
// heap and are kept between calls: no recursion, and no allocation once they have grown.
struct FillScratch {
  std::vector<std::uint8_t> taken = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight, 0);
  std::vector<Span> spans;
  std::vector<Seed> seeds;
};

FillScratch& Scratch() {
  static FillScratch scratch;
  return scratch;
}

// Finds the area's spans, row by row: each seed grows into the whole run around it, and the rows
// above and below get one seed per run of open pixels the new span touches.
void FindArea(const platform::Framebuffer& fb, int seedX, int seedY, std::uint8_t border, FillScratch& s) {
  const auto open = [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
    return s.taken[i] == 0 && fb.pixels[i] != border;
  };
  s.seeds.push_back({seedX, seedY});
  while (!s.seeds.empty()) {
    const Seed seed = s.seeds.back();
    s.seeds.pop_back();
    if (!open(seed.x, seed.y)) continue;
    int left = seed.x;
    int right = seed.x;
    while (left > 0 && open(left - 1, seed.y)) --left;
    while (right < kScreenWidth - 1 && open(right + 1, seed.y)) ++right;
    std::uint8_t* row = &s.taken[static_cast<std::size_t>(seed.y * kScreenWidth)];
    for (int x = left; x <= right; ++x) row[x] = 1;
    s.spans.push_back({seed.y, left, right});
    for (const int y : {seed.y - 1, seed.y + 1}) {
      if (y < 0 || y >= kScreenHeight) continue;
      bool inRun = false;
      for (int x = left; x <= right; ++x) {
        const bool isOpen = open(x, y);
        if (isOpen && !inRun) s.seeds.push_back({x, y});
        inRun = isOpen;
      }
    }
  }
}

}  // namespace

void FloodFill(int x, int y, int border) {
  platform::graphics::RequireGraphics();
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  auto& fb = platform::Screen();
  auto& scratch = Scratch();
  FindArea(fb, x, y, static_cast<std::uint8_t>(border & 15), scratch);

  const auto fill = platform::graphics::CurrentFill(fb);
  for (const Span& span : scratch.spans) {
    std::uint8_t* taken = &scratch.taken[static_cast<std::size_t>(span.y * kScreenWidth)];
    for (int px = span.left; px <= span.right; ++px) {
      fb.Set(px, span.y, fill.ColorAt(px, span.y));
      taken[px] = 0;  // leaves the marks clear for the next fill
    }
  }
  scratch.spans.clear();
}
