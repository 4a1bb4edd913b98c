// The victory animation: a smiling figure with a red heart walks right along the top of the screen
// and a frowning one walks left along the bottom, clicking on every frame, until a key is pressed.
#include "screens/victory.h"

#include <cstdint>

#include "platform/crt.h"
#include "platform/graph.h"

namespace {

struct Anchor {
  std::int16_t x;
  std::int16_t y;
};

// The anchors are 16-bit and wrap around, as 16-bit arithmetic does: after about 6,500 frames the
// figures, long off-screen, jump to the far side and, some 13,100 frames after the start, walk back
// in. The sum is formed in int and narrowed modulo 2^16 (well defined since C++20), so nothing
// overflows.
std::int16_t Step(std::int16_t value, int delta) { return static_cast<std::int16_t>(value + delta); }

void DrawLimbs(int x, int y, bool armsDown) {
  if (armsDown) {
    Line(x, y + 30, x - 20, y + 60);
    Line(x, y + 30, x + 20, y + 60);
    Line(x, y + 60, x - 20, y + 100);
    Line(x, y + 60, x + 20, y + 100);
  } else {
    Line(x, y + 30, x - 30, y + 20);
    Line(x, y + 30, x + 30, y + 20);
    Line(x, y + 60, x - 30, y + 80);
    Line(x, y + 60, x + 30, y + 80);
  }
}

void DrawSmilingFigure(int x, int y, bool armsDown) {
  Circle(x, y, 3);
  Circle(x - 5, y - 10, 2);
  Circle(x + 5, y - 10, 2);
  Circle(x, y, 20);
  Line(x, y + 20, x, y + 60);
  if (armsDown) {
    Arc(x, y, 200, 350, 15);
  } else {
    Circle(x, y + 12, 6);
  }
  DrawLimbs(x, y, armsDown);
}

void DrawFrowningFigure(int x, int y, bool armsDown) {
  Circle(x, y, 20);
  Circle(x, y, 3);
  Line(x - 10, y - 5, x - 7, y - 10);
  Line(x + 10, y - 5, x + 7, y - 10);
  Line(x, y + 20, x, y + 60);
  if (armsDown) {
    Circle(x - 25, y - 5, 1);
    Circle(x - 30, y - 15, 1);
    Circle(x - 35, y - 10, 1);
    Circle(x + 25, y - 5, 1);
    Circle(x + 30, y - 15, 1);
    Circle(x + 35, y - 10, 1);
    Arc(x, y + 20, 400, 135, 15);  // 400° is the same start as 40°, one turn on
  }
  DrawLimbs(x, y, armsDown);
}

// On the smiling figure's chest; the caller has set the drawing colour to `color`.
void DrawHeart(Anchor top, int color) {
  const int x = top.x;
  const int y = top.y;
  SetFillStyle(SolidFill, color);
  Circle(x, y + 40, 3);
  FloodFill(x, y + 40, color);
  Circle(x + 6, y + 40, 3);
  FloodFill(x + 6, y + 40, color);
  Line(x - 3, y + 40, x + 3, y + 50);
  Line(x + 9, y + 40, x + 3, y + 50);
  FloodFill(x + 3, y + 45, color);
}

void DrawFigures(Anchor top, Anchor bottom, bool armsDown) {
  DrawSmilingFigure(top.x, top.y, armsDown);
  DrawFrowningFigure(bottom.x, bottom.y, armsDown);
}

}  // namespace

void PlayVictoryAnimation() {
  Anchor top{1, static_cast<std::int16_t>(GetMaxY() / 22)};
  Anchor bottom{static_cast<std::int16_t>(GetMaxX()), static_cast<std::int16_t>(GetMaxY() - GetMaxY() / 4)};
  bool armsDown = true;
  for (;;) {
    Sound(10000);
    SetColor(White);
    DrawFigures(top, bottom, armsDown);
    NoSound();
    SetColor(Red);
    DrawHeart(top, Red);
    Delay(250);

    SetColor(Black);
    Sound(3000);
    DrawFigures(top, bottom, armsDown);
    DrawHeart(top, Black);

    top.x = Step(top.x, 5);
    bottom.x = Step(bottom.x, -5);
    armsDown = !armsDown;
    // Over the band of the heart's two circles, which the black outlines split before the fill
    // can reach all of it.
    SetFillStyle(SolidFill, Black);
    Bar(top.x - 10, top.y + 37, top.x + 10, top.y + 43);
    NoSound();
    if (KeyPressed()) return;
  }
}
