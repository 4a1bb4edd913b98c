// The tile comparison and the merging of changed tiles into rectangles.
#include "platform/changed_regions.h"

#include <cstring>

namespace platform {

namespace {

constexpr int kColumns = kScreenWidth / kTileWidth;
constexpr int kRows = kScreenHeight / kTileHeight;
static_assert(kScreenWidth % kTileWidth == 0 && kScreenHeight % kTileHeight == 0);

}  // namespace

std::vector<Region> ChangedRegions(const Frame& frame, const Frame& shown) {
  std::vector<Region> regions;
  // Rectangles of the tile row above that may still grow downwards.
  std::vector<std::size_t> open, stillOpen;
  for (int row = 0; row < kRows; ++row) {
    std::array<bool, kColumns> changed{};
    for (int y = row * kTileHeight; y < (row + 1) * kTileHeight; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth;
      // Most rows of most frames are unchanged: one comparison settles the whole row.
      if (std::memcmp(&frame[start], &shown[start], kScreenWidth) == 0) continue;
      for (int column = 0; column < kColumns; ++column) {
        const std::size_t at = start + static_cast<std::size_t>(column * kTileWidth);
        if (!changed[column] && std::memcmp(&frame[at], &shown[at], kTileWidth) != 0) changed[column] = true;
      }
    }
    stillOpen.clear();
    for (int column = 0; column < kColumns;) {
      if (!changed[column]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < kColumns && changed[end]) ++end;
      const Region run{column * kTileWidth, row * kTileHeight, (end - column) * kTileWidth, kTileHeight};
      bool joined = false;
      for (const std::size_t i : open) {
        Region& above = regions[i];
        if (above.x == run.x && above.width == run.width && above.y + above.height == run.y) {
          above.height += kTileHeight;
          stillOpen.push_back(i);
          joined = true;
          break;
        }
      }
      if (!joined) {
        regions.push_back(run);
        stillOpen.push_back(regions.size() - 1);
      }
      column = end;
    }
    open.swap(stillOpen);
  }
  return regions;
}

}  // namespace platform
