// How large the stroked fonts draw at each text size: font units to pixels.
#pragma once

namespace platform::fonts {

constexpr int kMinStrokeSize = 0;
constexpr int kMaxStrokeSize = 10;

// Pixels per font unit as a fraction. A capital of the triplex font is 21 units high.
struct StrokeScale {
  int numerator;
  int denominator;
};

// Triplex at size 4 draws one pixel per font unit. The other sizes were chosen so that each of
// the game's large texts fits where it stands: size 3 keeps the welcome title inside its panel,
// size 4 keeps a box's initial inside the box and "PLAYER"/"SCORE" apart, size 10 keeps the
// welcome word on the screen, and size 0 still shows as a word. The small font draws at a third
// of the triplex's scale, so that at size 6 a 10-character name ends left of the score column
// and rows 20 pixels apart never touch. Sizes outside 0..10 are taken as the nearest of them.
StrokeScale StrokeScaleFor(int font, int size);

}  // namespace platform::fonts
