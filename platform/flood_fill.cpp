// FloodFill: the 4-connected area around a seed, up to a border colour, painted with the fill.
#include <cstdint>
#include <cstring>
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
// (or the border) can neither stop the search early nor make it loop. The search works on a map
// of closed pixels, 1 for a border pixel or one already in the area, 0 for an open one; a row of
// the map is made when the search first reaches it. Everything lives on the heap and is kept
// between calls: no recursion, and no allocation once the lists have grown.
class AreaFinder {
 public:
  AreaFinder() : closed_(kScreenWidth * kScreenHeight), rowMade_(kScreenHeight, false) {}

  const std::vector<Span>& Find(const platform::Framebuffer& fb, int seedX, int seedY, std::uint8_t border) {
    Forget();
    seeds_.push_back({seedX, seedY});
    while (!seeds_.empty()) {
      const Seed seed = seeds_.back();
      seeds_.pop_back();
      std::uint8_t* row = Row(fb, seed.y, border);
      if (row[seed.x] != 0) continue;
      // Grow the seed into the whole open run around it.
      const int right = Find(row, 1, seed.x, kScreenWidth) - 1;
      int left = seed.x;
      while (left > 0 && row[left - 1] == 0) --left;
      std::memset(row + left, 1, static_cast<std::size_t>(right - left + 1));
      spans_.push_back({seed.y, left, right});
      // One seed for each open run of the neighbouring rows that the new span touches.
      if (seed.y > 0) SeedRuns(Row(fb, seed.y - 1, border), seed.y - 1, left, right);
      if (seed.y < kScreenHeight - 1) SeedRuns(Row(fb, seed.y + 1, border), seed.y + 1, left, right);
    }
    return spans_;
  }

 private:
  std::uint8_t* Row(const platform::Framebuffer& fb, int y, std::uint8_t border) {
    std::uint8_t* row = &closed_[static_cast<std::size_t>(y * kScreenWidth)];
    if (!rowMade_[static_cast<std::size_t>(y)]) {
      const std::uint8_t* pixels = &fb.pixels[static_cast<std::size_t>(y * kScreenWidth)];
      // Eight pixels at a time: a byte of pixels XOR border is zero exactly at a border pixel.
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
      const std::uint64_t borders = kOnes * border;
      for (int x = 0; x < kScreenWidth; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels + x, 8);
        const std::uint64_t diff = eight ^ borders;
        const std::uint64_t nonZero = (((diff & kLow7) + kLow7) | diff) >> 7 & kOnes;
        const std::uint64_t isBorder = nonZero ^ kOnes;
        std::memcpy(row + x, &isBorder, 8);
      }
      rowMade_[static_cast<std::size_t>(y)] = true;
      madeRows_.push_back(y);
    }
    return row;
  }

  // The first x from `from` up to `end` (excluded) whose map byte is `value`, or `end`.
  // Most runs are short: a plain loop finds those, memchr the long ones.
  static int Find(const std::uint8_t* row, std::uint8_t value, int from, int end) {
    constexpr int kShort = 16;
    const int loopEnd = end - from > kShort ? from + kShort : end;
    for (int x = from; x < loopEnd; ++x) {
      if (row[x] == value) return x;
    }
    if (loopEnd == end) return end;
    const void* hit = std::memchr(row + loopEnd, value, static_cast<std::size_t>(end - loopEnd));
    return hit == nullptr ? end : static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
  }

  void SeedRuns(const std::uint8_t* row, int y, int left, int right) {
    for (int x = Find(row, 0, left, right + 1); x <= right; x = Find(row, 0, x, right + 1)) {
      seeds_.push_back({x, y});
      x = Find(row, 1, x, right + 1);
    }
  }

  // The map's rows describe the screen as it was; the next fill makes them again.
  void Forget() {
    for (const int y : madeRows_) rowMade_[static_cast<std::size_t>(y)] = false;
    madeRows_.clear();
    spans_.clear();
  }

  std::vector<std::uint8_t> closed_;
  std::vector<bool> rowMade_;
  std::vector<int> madeRows_;
  std::vector<Span> spans_;
  std::vector<Seed> seeds_;
};

AreaFinder& Finder() {
  static AreaFinder finder;
  return finder;
}

}  // namespace

void FloodFill(int x, int y, int border) {
  platform::graphics::RequireGraphics();
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  auto& fb = platform::Screen();
  const auto& spans = Finder().Find(fb, x, y, static_cast<std::uint8_t>(border & 15));
  const auto fill = platform::graphics::CurrentFill(fb);
  for (const Span& span : spans) platform::graphics::FillRun(fb, fill, span.y, span.left, span.right);
}
