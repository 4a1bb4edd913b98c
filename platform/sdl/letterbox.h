// Where the 640 × 480 frame goes in a window: the largest whole-number scale that fits, centred,
// the rest left black. Pure arithmetic, shared by the window's first size and every repaint.
#pragma once

namespace platform::sdl {

struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int scale = 1;
};

// The largest whole factor by which the frame fits in `width` × `height` pixels; at least 1.
int WholeScale(int width, int height);

// The frame at WholeScale in an output of `width` × `height` pixels, centred; an odd pixel left
// over goes to the right or bottom bar. An output smaller than the frame shows it at scale 1, cut.
FrameRect FitFrame(int width, int height);

}  // namespace platform::sdl
