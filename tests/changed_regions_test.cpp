// The rectangles a present sends to the display: every changed pixel inside one, nothing else
// sent but whole tiles around it, and runs of tiles merged.
#include "platform/changed_regions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Pixel {
  int x, y;
};

// `expected` is compared as a whole vector, so the order of the rectangles counts as well as their
// values; each reads x, y, width, height.
struct RegionCase {
  std::string name;
  std::vector<Pixel> changed;
  std::vector<Region> expected;
};

// Expected values follow from tiles 32 pixels wide and 16 high: pixel (100, 50) lies in column 100
// / 32 = 3 and row 50 / 16 = 3, so its tile starts at (96, 48). Rectangles join downwards only
// when x and width match: in ARowBelowOfAnotherWidthStartsAnew the upper span is 32 wide and the
// lower 64, so both stay.
std::vector<RegionCase> Cases() {
  return {
      {"NothingChanged", {}, {}},
      {"OnePixelIsOneTile", {{100, 50}}, {{96, 48, 32, 16}}},
      {"TheLastPixel", {{639, 479}}, {{608, 464, 32, 16}}},
      {"NeighbouringTilesOfARowJoin", {{31, 0}, {32, 0}}, {{0, 0, 64, 16}}},
      {"TilesApartStayApart", {{0, 0}, {100, 0}}, {{0, 0, 32, 16}, {96, 0, 32, 16}}},
      {"ASpanOverRowsOfTilesGrowsDown", {{40, 15}, {40, 16}, {40, 40}}, {{32, 0, 32, 48}}},
      {"ARowBelowOfAnotherWidthStartsAnew", {{40, 0}, {40, 16}, {70, 16}}, {{32, 0, 32, 16}, {32, 16, 64, 16}}},
      {"TwoColumnsGrowSideBySide",
       {{0, 0}, {0, 20}, {200, 0}, {200, 20}},
       {{0, 0, 32, 32}, {192, 0, 32, 32}}},
  };
}

TEST(ChangedRegions, Cases) {
  auto shown = std::make_unique<Frame>();
  // `shown` is shared and never written; a new `frame` per case keeps one case's pixels out of the
  // next.
  for (const RegionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto frame = std::make_unique<Frame>();
    for (const Pixel& p : c.changed) (*frame)[static_cast<std::size_t>(p.y * kScreenWidth + p.x)] = 7;
    EXPECT_EQ(ChangedRegions(*frame, *shown), c.expected);
  }
}

TEST(ChangedRegions, AWholeNewFrameIsOneRectanglePerScreen) {
  auto shown = std::make_unique<Frame>();
  auto frame = std::make_unique<Frame>();
  frame->fill(1);
  EXPECT_EQ(ChangedRegions(*frame, *shown), (std::vector<Region>{{0, 0, kScreenWidth, kScreenHeight}}));
}

TEST(ChangedRegions, ScatteredChangesAreCoveredWithoutOverlap) {
  auto shown = std::make_unique<Frame>();
  auto frame = std::make_unique<Frame>();
  // A star field's worth of scattered pixels.
  unsigned seed = 12345;
  for (int i = 0; i < 300; ++i) {
    // Unsigned arithmetic wraps, so the fixed seed gives the same pixels on every run. The shift
    // drops the low bits, which repeat quickly in such a generator.
    seed = seed * 1103515245u + 12345u;
    (*frame)[(seed >> 8) % frame->size()] = 15;
  }
  const std::vector<Region> regions = ChangedRegions(*frame, *shown);
  // Counts, for each pixel, how many rectangles contain it.
  std::vector<int> cover(frame->size(), 0);
  for (const Region& r : regions) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) ++cover[static_cast<std::size_t>(y * kScreenWidth + x)];
    }
  }
  // An unchanged pixel may be covered once, as part of a changed pixel's tile, but a changed one
  // must be covered exactly once.
  for (std::size_t i = 0; i < frame->size(); ++i) {
    ASSERT_LE(cover[i], 1) << "pixel " << i << " sent twice";
    if ((*frame)[i] != (*shown)[i]) {
      ASSERT_EQ(cover[i], 1) << "changed pixel " << i << " not sent";
    }
  }
}

}  // namespace
}  // namespace platform
