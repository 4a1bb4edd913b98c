// The welcome screen: the title panel, a star field that grows until a key is pressed, and the
// WELCOME animation between two fanfares. The key that ends it is left for the setup screen.
#include "screens/welcome.h"

#include "platform/crt.h"
#include "platform/graph.h"

namespace {

// Where "WELCOME" stands at size k, 0 to 10: it grows down and to the left.
int WordX(int k) { return 250 - 15 * k; }
int WordY(int k) { return 2 * k * k + 40; }

// Every draw takes a fresh colour (black included) and is laid over what is already there.
void DrawWord(int size) {
  SetColor(Random(16));
  SetTextStyle(TriplexFont, 0, size);
  OutTextXY(WordX(size), WordY(size), "WELCOME");
}

void DrawPanel() {
  SetFillStyle(CloseDotFill, LightGray);
  Bar(160, 120, 480, 360);
  SetColor(White);
  SetTextStyle(TriplexFont, 0, 3);
  OutTextXY(180, 140, "WELCOME TO \"KORVANEL\"");
  SetTextStyle(DefaultFont, 0, 1);
  OutTextXY(200, 180, "This Product is Licensed to:");
  OutTextXY(265, 220, "TAVRO KELLIWIN");
  OutTextXY(265, 240, "DELRA PONUVEST");
  OutTextXY(275, 320, "February 2002");
  OutTextXY(285, 335, "Esfand 1380");
  OutTextXY(200, 440, "***Press a KEY to Begin***");
}

// Dots over the whole 1000 × 1000 square, most of them clipped; at least one before the key test.
void GrowStarField() {
  do {
    const int x = Random(1000);  // x is drawn first
    const int y = Random(1000);
    PutPixel(x, y, LightGray);
    Delay(10);
  } while (!KeyPressed());
}

}  // namespace

void PlayFanfare() {
  // No silence between the steps: one rising staircase.
  for (int i = 1; i <= 15; ++i) {
    Sound(400 * i);
    Delay(200);
  }
  NoSound();
}

void ShowWelcomeScreen() {
  Randomize();
  DrawPanel();
  GrowStarField();
  PlayFanfare();
  for (int i = 1; i <= 10; ++i) {
    DrawWord(i - 1);
    DrawWord(i);
    Delay(150);
  }
  Delay(1000);
  PlayFanfare();
  for (int i = 10; i >= 1; --i) {
    DrawWord(i);
    DrawWord(i - 1);
    Delay(100);
  }
}
