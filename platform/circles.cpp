// Circle and Arc: the one-pixel outline of a circle, whole or between two angles.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/graphics_internal.h"

namespace {

// Visits every pixel of the outline of radius r about the origin as an offset (dx, dy), by the
// midpoint circle algorithm: one octant is worked out and mirrored eight ways. Pixels on the
// octants' seams are visited more than once, which plotting the same colour does not mind.
template <typename Visit>
void ForEachOutlinePixel(std::int64_t r, Visit visit) {
  std::int64_t x = r;
  std::int64_t y = 0;
  std::int64_t err = 1 - r;
  while (x >= y) {
    visit(x, y);
    visit(y, x);
    visit(-y, x);
    visit(-x, y);
    visit(-x, -y);
    visit(-y, -x);
    visit(y, -x);
    visit(x, -y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

// The angle of an offset in degrees, 0 to under 360, counter-clockwise from 3 o'clock; the screen's
// y grows downwards, so an offset above the centre is at 90.
double AngleOf(std::int64_t dx, std::int64_t dy) {
  double degrees = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

// The angles an arc covers: from `start` counter-clockwise to `end`, both in whole degrees with
// start in [0, 360) and end >= start.
struct Sweep {
  std::int64_t start;
  std::int64_t end;

  // Boundary pixels whose angle is a whole degree (on the axes, on the diagonals) are in; the
  // tolerance only absorbs the rounding of atan2.
  bool Covers(double angle) const {
    constexpr double kTolerance = 1e-7;
    if (end - start >= 360) return true;
    const auto within = [&](double a) { return a >= start - kTolerance && a <= end + kTolerance; };
    return within(angle) || within(angle + 360.0);
  }
};

Sweep SweepOf(int startAngle, int endAngle) {
  // A start of 360 or more is the same direction a whole turn further on.
  std::int64_t start = startAngle % 360;
  if (start < 0) start += 360;
  std::int64_t end = endAngle;
  // An end below the start runs on through 0 degrees.
  if (end < start) end += ((start - end + 359) / 360) * 360;
  return Sweep{start, end};
}

}  // namespace

void Circle(int x, int y, int radius) {
  platform::graphics::RequireGraphics();
  if (radius < 0) return;
  auto& fb = platform::Screen();
  ForEachOutlinePixel(radius, [&](std::int64_t dx, std::int64_t dy) {
    platform::graphics::Plot(fb, x + dx, y + dy, fb.color);
  });
}

void Arc(int x, int y, int startAngle, int endAngle, int radius) {
  platform::graphics::RequireGraphics();
  if (radius < 0) return;
  auto& fb = platform::Screen();
  if (radius == 0) {  // a single point has no angle to leave out
    fb.Set(x, y, fb.color);
    return;
  }
  const Sweep sweep = SweepOf(startAngle, endAngle);
  ForEachOutlinePixel(radius, [&](std::int64_t dx, std::int64_t dy) {
    if (sweep.Covers(AngleOf(dx, dy))) platform::graphics::Plot(fb, x + dx, y + dy, fb.color);
  });
}
