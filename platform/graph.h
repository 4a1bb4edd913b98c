// The graphics services the game draws with: a BGI-style kernel over one 640 × 480, 16-colour
// framebuffer. The game calls only these operations; how a frame reaches a window or a PNG is the
// backend's business.
#pragma once

#include <cstdint>
#include <string>

// Palette numbers of the standard 16-colour palette.
enum : int {
  Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGray = 7,
  DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
  LightMagenta = 13, Yellow = 14, White = 15,
};

// Fill patterns the game uses.
enum : int { SolidFill = 1, InterleaveFill = 9, CloseDotFill = 11 };

// Fonts: 0 the 8 × 8 bitmap font, 1 triplex (stroked), 2 small (stroked). Any other number gives
// font 0 at size 1.
enum : int { DefaultFont = 0, TriplexFont = 1, SmallFont = 2 };

// Detects the display on the first call (writing back the driver and mode chosen) and on every call
// clears the screen to colour 0 and restores the default drawing state. When no display can be
// opened it fails quietly: the next drawing operation reports the error and ends the program.
void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, const std::string& directory);

void SetBkColor(int color);  // colour 0 shows as `color` until the next InitGraph
void SetColor(int color);    // lines, outlines, texts
void SetFillStyle(int pattern, int color);  // Bar and FloodFill
void SetTextStyle(int font, int direction, int size);

void Bar(int x1, int y1, int x2, int y2);        // filled, both corners included, no outline
void Rectangle(int x1, int y1, int x2, int y2);  // outline
void Line(int x1, int y1, int x2, int y2);       // both end points drawn
void Circle(int x, int y, int radius);
void Arc(int x, int y, int startAngle, int endAngle, int radius);  // degrees, anticlockwise from 3 o'clock
void FloodFill(int x, int y, int border);
void PutPixel(int x, int y, int color);
void OutTextXY(int x, int y, const std::string& text);  // placed by the text's top-left corner

int GetMaxX();
int GetMaxY();
