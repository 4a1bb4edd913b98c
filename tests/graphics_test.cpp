// Tests of the graphics services: exact pixels of every shape, flood fill, patterns, clipping, the
// drawing state InitGraph restores, and the error when graphics were never started.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/services.h"

namespace {

// A backend with nothing behind it: a display that opens (or not), no time, no keys.
class FakeBackend : public platform::Backend {
 public:
  // The flag fixes the result of each OpenDisplay call for the life of the object, so one class
  // serves both the tests that draw and the child processes whose InitGraph must fail.
  explicit FakeBackend(bool displayOpens) : displayOpens_(displayOpens) {}
  bool OpenDisplay() override {
    // Counted before the result is known to the caller, so a failed opening counts as well. Tests
    // compare the total with 1 to show that a second InitGraph does not try again.
    ++openCalls;
    return displayOpens_;
  }
  // Time stands still at 0 and Sleep returns at once, so no result in these tests can depend on
  // how long something took.
  std::uint64_t NowMicros() override { return 0; }
  platform::TimeOfDay ReadTimeOfDay() override { return {}; }
  void Sleep(int) override {}
  void Poll() override {}
  void WaitForKey() override {}
  void SetSpeaker(std::uint32_t) override {}
  // This really ends the process. An operation expected to exit therefore has to run inside
  // EXPECT_EXIT, whose child process dies in place of the test program.
  [[noreturn]] void Exit(int code) override { std::exit(code); }

  int openCalls = 0;

 private:
  bool displayOpens_;
};

// Googletest builds a new fixture object for each test, so the backend and its openCalls count
// start afresh, and SetUp leaves a blank screen with the default drawing state.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the backend has to be in place before InitGraph, which opens the display
    // through it, and the services are reset in between so that nothing from the test before
    // carries over.
    platform::InstallBackend(&backend_);
    platform::ResetServices();
    // InitGraph writes its results back into both arguments, so they must be variables. A later
    // test expects to find 9 and 2 in them.
    InitGraph(driver_, mode_, "");
  }

  // Installed by address, and openCalls is read back through this same object, so it has to live
  // as long as the test draws. Being a member gives it that lifetime.
  FakeBackend backend_{true};
  std::int16_t driver_ = 0;
  std::int16_t mode_ = 0;
};

platform::Framebuffer& Fb() { return platform::Screen(); }

// Pictures of the screen are written as rows of characters: '.' for colour 0, a hex digit for any
// other colour. A case gives a window of the screen in this form; every pixel outside the window
// must hold `rest`.
char Glyph(int color) { return color == 0 ? '.' : "0123456789abcdef"[color]; }

// Reads the screen row by row and ends each row with a newline, so a mismatch prints as a picture.
// There is no range check here: the window must lie on the screen. The case at 634, 474 with 6 by
// 6 characters ends exactly at pixel 639, 479.
std::string Window(int left, int top, int width, int height) {
  std::string text;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) text += Glyph(Fb().At(x, y));
    text += '\n';
  }
  return text;
}

// One drawing and the picture it must leave. The window has no size fields of its own, because the
// test derives the size from the rows.
struct PixelCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; each sets the
  // colours it needs itself.
  void (*draw)();
  int left, top;
  // Must hold at least one row, and all rows must be equally long: the width is taken from the
  // first one.
  std::vector<std::string> rows;
  int rest = 0;
};
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct instead of the case's name.
void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

const PixelCase kPixelCases[] = {
    // Bars and rectangles, corners given in either order.
    {"bar includes both corners, no outline",
     [] { SetFillStyle(SolidFill, 4); Bar(4, 3, 1, 1); }, 0, 0,
     {"......",
      ".4444.",
      ".4444.",
      ".4444.",
      "......"}},
    {"bar of one pixel",
     [] { SetFillStyle(SolidFill, 4); Bar(2, 2, 2, 2); }, 0, 0,
     {"....",
      "....",
      "..4.",
      "...."}},
    {"empty pattern fills with colour 0",
     [] { SetFillStyle(SolidFill, 4); Bar(0, 0, 3, 3); SetFillStyle(0, 4); Bar(1, 1, 2, 2); }, 0, 0,
     {"4444.",
      "4..4.",
      "4..4.",
      "4444.",
      "....."}},
    {"rectangle outline",
     [] { SetColor(15); Rectangle(4, 3, 1, 1); }, 0, 0,
     {"......",
      ".ffff.",
      ".f..f.",
      ".ffff.",
      "......"}},

    // Lines: both end points, the same pixels whichever end comes first.
    {"shallow line",
     [] { SetColor(12); Line(0, 0, 4, 2); }, 0, 0,
     {"cc....",
      "..cc..",
      "....c.",
      "......"}},
    {"shallow line reversed",
     [] { SetColor(12); Line(4, 2, 0, 0); }, 0, 0,
     {"cc....",
      "..cc..",
      "....c.",
      "......"}},
    {"shallow line rising",
     [] { SetColor(12); Line(0, 2, 4, 0); }, 0, 0,
     {"....c.",
      "..cc..",
      "cc....",
      "......"}},
    {"steep line",
     [] { SetColor(12); Line(1, 0, 2, 4); }, 0, 0,
     {".c..",
      ".c..",
      ".c..",
      "..c.",
      "..c.",
      "...."}},
    {"steep line reversed",
     [] { SetColor(12); Line(2, 4, 1, 0); }, 0, 0,
     {".c..",
      ".c..",
      ".c..",
      "..c.",
      "..c.",
      "...."}},
    {"line of one point",
     [] { SetColor(12); Line(1, 1, 1, 1); }, 0, 0,
     {"...",
      ".c.",
      "..."}},
    {"put pixel in its own colour",
     [] { SetColor(12); PutPixel(2, 1, 9); }, 0, 0,
     {"....",
      "..9.",
      "...."}},

    // Circles by the midpoint rule; the centre stays clear.
    {"circle of radius 2",
     [] { SetColor(15); Circle(3, 3, 2); }, 0, 0,
     {".......",
      "..fff..",
      ".f...f.",
      ".f...f.",
      ".f...f.",
      "..fff..",
      "......."}},
    {"circle of radius 3",
     [] { SetColor(15); Circle(4, 4, 3); }, 0, 0,
     {".........",
      "...fff...",
      "..f...f..",
      ".f.....f.",
      ".f.....f.",
      ".f.....f.",
      "..f...f..",
      "...fff...",
      "........."}},
    {"circle of radius 4",
     [] { SetColor(15); Circle(5, 5, 4); }, 0, 0,
     {"...........",
      "....fff....",
      "..ff...ff..",
      "..f.....f..",
      ".f.......f.",
      ".f.......f.",
      ".f.......f.",
      "..f.....f..",
      "..ff...ff..",
      "....fff....",
      "..........."}},
    {"circle of radius 0 is its centre",
     [] { SetColor(15); Circle(1, 1, 0); }, 0, 0,
     {"...",
      ".f.",
      "..."}},

    // Arcs: counter-clockwise from 3 o'clock with y growing downwards, both end angles included.
    {"arc of radius 0 is its centre, whatever the angles",
     [] { SetColor(15); Arc(1, 1, 90, 180, 0); }, 0, 0,
     {"...",
      ".f.",
      "..."}},
    {"arc across 0 degrees, 315 to 45",
     [] { SetColor(15); Arc(4, 4, 315, 45, 3); }, 0, 0,
     {".........",
      ".........",
      "......f..",
      ".......f.",
      ".......f.",
      ".......f.",
      "......f..",
      ".........",
      "........."}},
    {"arc of 40 to 135 degrees, above the centre",
     [] { SetColor(15); Arc(4, 4, 40, 135, 3); }, 0, 0,
     {".........",
      "...fff...",
      "..f...f..",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."}},
    {"start angle 400 is 40",
     [] { SetColor(15); Arc(4, 4, 400, 135, 3); }, 0, 0,
     {".........",
      "...fff...",
      "..f...f..",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."}},
    {"arc of 200 to 350 degrees, below the centre",
     [] { SetColor(15); Arc(4, 4, 200, 350, 3); }, 0, 0,
     {".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".......f.",
      "..f...f..",
      "...fff...",
      "........."}},

    // Flood fill: up to the border colour, through any other colour, 4-connected.
    {"flood fill stops at its border and paints over other colours",
     [] {
       // The outline leaves an inside of columns 2 to 4 and rows 2 to 3. The pixel of colour 4 at
       // 3, 2 is neither border nor background, and it must become 2 like its neighbours.
       SetColor(15); Rectangle(1, 1, 5, 4); PutPixel(3, 2, 4);
       SetFillStyle(SolidFill, 2); FloodFill(2, 2, 15);
     }, 0, 0,
     {".......",
      ".fffff.",
      ".f222f.",
      ".f222f.",
      ".fffff.",
      "......."}},
    {"flood fill leaks through a one-pixel gap",
     [] {
       // Clearing 5, 3 opens the right side in row 3. The fill runs out through it and around the
       // box, so the whole screen outside the window has to be 2 as well, which is why this case
       // sets `rest`.
       SetColor(15); Rectangle(1, 1, 5, 4); PutPixel(5, 3, 0);
       SetFillStyle(SolidFill, 2); FloodFill(2, 2, 15);
     }, 0, 0,
     {"2222222",
      "2fffff2",
      "2f222f2",
      "2f22222",
      "2fffff2",
      "2222222"}, 2},
    {"flood fill does not pass a diagonal gap",
     [] {
       // The line is the pixels 2,0 then 1,1 then 0,2, which touch only at their corners. From 0,0
       // the fill may reach 1,0 and 0,1. A fill that also stepped diagonally would slip from 1,0
       // to 2,1 and flood the screen.
       SetColor(15); Line(2, 0, 0, 2);
       SetFillStyle(SolidFill, 2); FloodFill(0, 0, 15);
     }, 0, 0,
     {"22f..",
      "2f...",
      "f....",
      "....."}},
    {"flood fill goes on past pixels already in the fill colour",
     [] {
       SetColor(15); Rectangle(1, 1, 7, 4);
       // This line already has the fill colour and spans both inner rows, so it splits the inside
       // into columns 2 to 3 and 5 to 6. A fill that took its own colour for finished work would
       // stop at column 4 and leave the right part empty.
       SetColor(2); Line(4, 2, 4, 3);
       SetFillStyle(SolidFill, 2); FloodFill(2, 2, 15);
     }, 0, 0,
     {".........",
      ".fffffff.",
      ".f22222f.",
      ".f22222f.",
      ".fffffff.",
      "........."}},
    {"flood fill seeded on the border fills nothing",
     [] {
       // The seed 1,1 is the corner of the outline and holds the border colour, so neither the
       // inner pixel 2,2 nor anything outside may change.
       SetColor(15); Rectangle(1, 1, 3, 3);
       SetFillStyle(SolidFill, 2); FloodFill(1, 1, 15);
     }, 0, 0,
     {".....",
      ".fff.",
      ".f.f.",
      ".fff.",
      "....."}},
    {"flood fill seeded off the screen fills nothing",
     [] {
       // The valid range is 0 to 639 by 0 to 479, so these seeds lie one step outside the left,
       // bottom and right edges. The window is a single pixel, and the stray count covers the rest
       // of the blank screen.
       SetFillStyle(SolidFill, 2); FloodFill(-1, 0, 15); FloodFill(0, 480, 15); FloodFill(640, 0, 15);
     }, 0, 0, {"."}},

    // Clipping: what leaves the screen is dropped, never wrapped onto the next row.
    {"bar across the top-left corner",
     [] { SetFillStyle(SolidFill, 4); Bar(-3, -3, 1, 1); }, 0, 0,
     {"44.",
      "44.",
      "..."}},
    {"bar over the whole range of int",
     [] { SetFillStyle(SolidFill, 4); Bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, 0, 0, {"4"}, 4},
    {"circle across the top-left corner",
     [] { SetColor(15); Circle(1, 1, 3); }, 0, 0,
     {"....f.",
      "....f.",
      "....f.",
      "...f..",
      "fff...",
      "......"}},
    {"circle across the bottom-right corner",
     [] { SetColor(15); Circle(639, 479, 3); }, 634, 474,
     {"......",
      "......",
      "....ff",
      "...f..",
      "..f...",
      "..f..."}},
    {"line off the right edge",
     [] { SetColor(12); Line(637, 0, 645, 0); }, 634, 0,
     {"...ccc",
      "......"}},
    {"line from off the left edge",
     [] { SetColor(12); Line(-10, 2, 3, 2); }, 0, 0,
     {".....",
      ".....",
      "cccc.",
      "....."}},
    {"rectangle with three sides off the screen",
     [] { SetColor(15); Rectangle(-5, -5, 700, 1); }, 0, 0,
     {std::string(640, '.'),
      std::string(640, 'f'),
      std::string(640, '.')}},
    {"put pixel off the screen",
     [] { PutPixel(640, 0, 9); PutPixel(-1, 1, 9); PutPixel(0, -1, 9); PutPixel(0, 480, 9); }, 0, 0,
     {"."}},
};

// Joins the fixture with the parameter interface, so SetUp clears the screen and restores the
// drawing state before each row of the table, and the cases cannot affect one another.
class PixelTest : public GraphicsTest, public ::testing::WithParamInterface<PixelCase> {};

// Checks in two steps: the window as text, which shows a readable picture on failure, then the
// remaining pixels by counting. Together they cover the whole screen once.
TEST_P(PixelTest, DrawsExactlyThesePixels) {
  const PixelCase& c = GetParam();
  c.draw();
  const int width = static_cast<int>(c.rows.front().size());
  const int height = static_cast<int>(c.rows.size());
  std::string expected;
  for (const auto& row : c.rows) expected += row + '\n';
  EXPECT_EQ(Window(c.left, c.top, width, height), expected);

  // Strays are counted rather than asserted one by one, because a wrong fill could otherwise print
  // up to 307200 failures. The position of the first is enough to start looking.
  int strays = 0;
  std::string firstStray;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      // The window is half open: at left 634 with width 6 it covers x from 634 to 639.
      const bool inWindow = x >= c.left && x < c.left + width && y >= c.top && y < c.top + height;
      if (inWindow || Fb().At(x, y) == c.rest) continue;
      // The post-increment makes this true for the first stray alone. As the scan goes by rows,
      // that is the topmost one, and the leftmost in its row.
      if (strays++ == 0) firstStray = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  EXPECT_EQ(strays, 0) << "outside the window, first at " << firstStray;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PixelTest, ::testing::ValuesIn(kPixelCases),
                         [](const auto& info) {
                           // Googletest accepts only letters, digits and underscores in a test
                           // name, so "bar of one pixel" becomes "bar_of_one_pixel". Two cases
                           // must still differ after this replacement, since duplicate names are
                           // refused.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Pairs of drawings that must leave the same screen, for sizes too big to draw by hand.
struct SameScreenCase {
  const char* name;
  void (*first)();
  void (*second)();
};
void PrintTo(const SameScreenCase& c, std::ostream* out) { *out << c.name; }

// The drawings that set no colour rely on the 15 that InitGraph restores, and the flood fill case
// uses that same 15 as its border. Its box from 30,20 to 500,300 has the inside 31,21 to 499,299,
// which is exactly the bar it is compared with.
const SameScreenCase kSameScreenCases[] = {
    {"frown: start 400 is start 40", [] { Arc(300, 200, 400, 135, 15); }, [] { Arc(300, 200, 40, 135, 15); }},
    {"start 720 is start 0", [] { Arc(300, 200, 720, 90, 15); }, [] { Arc(300, 200, 0, 90, 15); }},
    {"arc of a whole turn is the circle", [] { Arc(300, 200, 0, 360, 15); }, [] { Circle(300, 200, 15); }},
    {"arc across 0 is its two halves", [] { Arc(300, 200, 350, 10, 20); },
     [] { Arc(300, 200, 350, 360, 20); Arc(300, 200, 0, 10, 20); }},
    {"two quarters of a smile are the smile", [] { Arc(300, 200, 200, 350, 15); },
     [] { Arc(300, 200, 200, 270, 15); Arc(300, 200, 270, 350, 15); }},
    {"long shallow line backwards", [] { Line(13, 400, 610, 123); }, [] { Line(610, 123, 13, 400); }},
    {"long steep line backwards", [] { Line(300, 5, 211, 470); }, [] { Line(211, 470, 300, 5); }},
    {"bar corners in any order", [] { Bar(500, 20, 30, 300); }, [] { Bar(30, 300, 500, 20); }},
    {"rectangle is four lines", [] { Rectangle(30, 300, 500, 20); },
     [] { Line(30, 20, 500, 20); Line(500, 20, 500, 300); Line(500, 300, 30, 300); Line(30, 300, 30, 20); }},
    {"patterned flood fill of a box is a patterned bar",
     [] { Rectangle(30, 20, 500, 300); SetFillStyle(InterleaveFill, 4); FloodFill(100, 100, 15); },
     [] { Rectangle(30, 20, 500, 300); SetFillStyle(InterleaveFill, 4); Bar(31, 21, 499, 299); }},
};

class SameScreenTest : public GraphicsTest, public ::testing::WithParamInterface<SameScreenCase> {};

TEST_P(SameScreenTest, BothDrawingsLeaveTheSamePixels) {
  const SameScreenCase& c = GetParam();
  c.first();
  // This has to be a copy: the InitGraph below clears the same framebuffer for the second drawing.
  const auto first = Fb().pixels;
  // Besides clearing the screen this restores the colours and the fill style, so a SetFillStyle in
  // the first drawing cannot help the second.
  InitGraph(driver_, mode_, "");
  c.second();
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != Fb().pixels[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // Two drawings that both did nothing would also agree, so the first is compared with a blank
  // screen too.
  EXPECT_NE(first, decltype(first){}) << "the first drawing drew nothing";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SameScreenTest, ::testing::ValuesIn(kSameScreenCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Patterns are tiles fixed to the screen, not to the shape: two bars (or a bar and a flood fill)
// at different places agree wherever their pixels fall on the same tile position.
class PatternTest : public GraphicsTest, public ::testing::WithParamInterface<int> {};

// Takes the tile at the origin as the reference, then checks a bar and a flood fill elsewhere
// against it pixel by pixel.
TEST_P(PatternTest, TileIsAlignedToTheScreen) {
  const int pattern = GetParam();
  SetFillStyle(pattern, 14);
  Bar(0, 0, 7, 7);  // one whole tile at the origin
  // 203 is 25 tiles and 3 pixels, and 117 is 14 tiles and 5 pixels, so the bar starts in the
  // middle of a tile. A pattern anchored at the bar's own corner would be shifted and fail.
  Bar(203, 117, 230, 140);
  SetColor(15);
  Rectangle(300, 300, 340, 330);
  FloodFill(310, 310, 15);

  int fillPixels = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) fillPixels += Fb().At(x, y) == 14 ? 1 : 0;
  }
  // These two limits give the alignment check its meaning: a tile all of one colour would match
  // itself at any offset.
  EXPECT_GT(fillPixels, 0);
  EXPECT_LT(fillPixels, 64) << "a patterned tile must leave colour 0 between its marks";

  int misplaced = 0;
  // Both corners are included. Taking the coordinates modulo 8 finds the matching reference pixel,
  // for example 3, 5 for the bar's first pixel at 203, 117.
  const auto check = [&](int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) misplaced += Fb().At(x, y) != Fb().At(x % 8, y % 8) ? 1 : 0;
    }
  };
  check(203, 117, 230, 140);
  // One pixel inside the outline on each side, because the outline's colour 15 does not belong to
  // the pattern.
  check(301, 301, 339, 329);
  EXPECT_EQ(misplaced, 0);
}

INSTANTIATE_TEST_SUITE_P(Fills, PatternTest, ::testing::Values(InterleaveFill, CloseDotFill));

TEST_F(GraphicsTest, PatternsDifferFromEachOther) {
  std::array<std::array<std::uint8_t, 64>, 2> tiles{};
  for (std::size_t i = 0; i < 2; ++i) {
    SetFillStyle(i == 0 ? InterleaveFill : CloseDotFill, 14);
    Bar(0, 0, 7, 7);
    // Here p counts through the tile by rows: p = 19 is x = 3, y = 2.
    for (int p = 0; p < 64; ++p) tiles[i][static_cast<std::size_t>(p)] = Fb().At(p % 8, p / 8);
  }
  EXPECT_NE(tiles[0], tiles[1]);
}

// SetTextStyle: the three fonts keep their size; every other font number is font 0 at size 1.
struct TextStyleCase {
  int font, size;
  int wantFont, wantSize;
};
void PrintTo(const TextStyleCase& c, std::ostream* out) { *out << "font " << c.font << " size " << c.size; }

class TextStyleTest : public GraphicsTest, public ::testing::WithParamInterface<TextStyleCase> {};

TEST_P(TextStyleTest, SetsFontAndSize) {
  const TextStyleCase& c = GetParam();
  SetTextStyle(TriplexFont, 0, 7);  // so that a size left over from before would show
  SetTextStyle(c.font, 0, c.size);
  EXPECT_EQ(Fb().textStyle.font, c.wantFont);
  EXPECT_EQ(Fb().textStyle.size, c.wantSize);
  EXPECT_EQ(Fb().textStyle.direction, 0);
}

// Fonts 11, 3 and -1 fall back to font 0, and their sizes 4, 2 and 5 are replaced by 1. For fonts
// 0 to 2 the size is stored as given, even the 0 in the fifth case.
INSTANTIATE_TEST_SUITE_P(Fonts, TextStyleTest,
                         ::testing::Values(TextStyleCase{11, 4, 0, 1}, TextStyleCase{3, 2, 0, 1},
                                           TextStyleCase{-1, 5, 0, 1}, TextStyleCase{1, 4, 1, 4},
                                           TextStyleCase{1, 0, 1, 0}, TextStyleCase{2, 6, 2, 6},
                                           TextStyleCase{0, 1, 0, 1}));

TEST_F(GraphicsTest, InitGraphRestoresEveryDefaultOnEveryCall) {
  EXPECT_EQ(driver_, 9);
  EXPECT_EQ(mode_, 2);
  // Each setting is moved away from its default and the whole screen is painted first. Otherwise
  // the checks below would also pass with an InitGraph that restored nothing.
  SetBkColor(1);
  SetColor(3);
  SetFillStyle(InterleaveFill, 4);
  SetTextStyle(TriplexFont, 1, 7);
  Bar(0, 0, 639, 479);
  // New variables holding 0 show that the later call writes its results again. Those of the
  // fixture already hold 9 and 2.
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");

  EXPECT_EQ(backend_.openCalls, 1) << "a later InitGraph must not reopen the display";
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(Fb().color, 15);
  EXPECT_EQ(Fb().fillPattern, SolidFill);
  EXPECT_EQ(Fb().fillColor, 15);
  EXPECT_EQ(Fb().backgroundColor, 0);
  EXPECT_EQ(Fb().textStyle.font, 0);
  EXPECT_EQ(Fb().textStyle.direction, 0);
  EXPECT_EQ(Fb().textStyle.size, 1);
  EXPECT_EQ(Fb().pixels, decltype(Fb().pixels){}) << "the screen must be cleared to colour 0";
  EXPECT_TRUE(Fb().dirty);
}

TEST_F(GraphicsTest, ColourZeroShowsAsTheBackgroundColour) {
  SetFillStyle(SolidFill, 4);
  // A bar one pixel in size puts colour 4 at 1, 0 and leaves 0, 0 at index 0, so the two
  // neighbours show the mapped and the unmapped colour.
  Bar(1, 0, 1, 0);
  SetBkColor(1);
  EXPECT_EQ(Fb().At(0, 0), 0) << "the framebuffer keeps index 0";
  const auto shown = Fb().Shown(0, 0);
  EXPECT_EQ(shown.b, platform::kPalette[1].b);
  EXPECT_EQ(shown.r, platform::kPalette[1].r);
  EXPECT_EQ(Fb().Shown(1, 0).r, platform::kPalette[4].r) << "other colours are not mapped";
  InitGraph(driver_, mode_, "");
  EXPECT_EQ(Fb().Shown(0, 0).b, 0) << "InitGraph shows colour 0 black again";
}

TEST_F(GraphicsTest, ScreenExtent) {
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
}

// Every drawing operation goes through the framebuffer's single write, which tells the backend
// that there is a new frame to show.
struct DrawingCase {
  const char* name;
  void (*draw)();
};
void PrintTo(const DrawingCase& c, std::ostream* out) { *out << c.name; }

// Each entry must change the screen inside its bounds. The fill finds no border of colour 15 on
// the blank screen, so it paints freely.
const DrawingCase kDrawingCases[] = {
    {"Bar", [] { Bar(5, 5, 6, 6); }},
    {"Rectangle", [] { Rectangle(5, 5, 9, 9); }},
    {"Line", [] { Line(5, 5, 9, 7); }},
    {"Circle", [] { Circle(50, 50, 5); }},
    {"Arc", [] { Arc(50, 50, 0, 90, 5); }},
    {"FloodFill", [] { FloodFill(5, 5, 15); }},
    {"PutPixel", [] { PutPixel(5, 5, 3); }},
    {"OutTextXY", [] { OutTextXY(5, 5, "W"); }},
};

class DirtyTest : public GraphicsTest, public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(DirtyTest, DrawingRaisesDirty) {
  // InitGraph in SetUp leaves the flag raised, so without lowering it here the test would pass for
  // an operation that never set it.
  Fb().dirty = false;
  GetParam().draw();
  EXPECT_TRUE(Fb().dirty);
}

INSTANTIATE_TEST_SUITE_P(Operations, DirtyTest, ::testing::ValuesIn(kDrawingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicsTest, OutTextXYDrawsInTheCurrentColourAndStyle) {
  // Colour, font and size all differ from the defaults 15, 0 and 1, so text drawn with a default
  // instead of the current setting gives other pixels.
  SetColor(13);
  SetTextStyle(TriplexFont, 0, 2);
  OutTextXY(100, 50, "Hi");

  // A second framebuffer gets the same text straight from the font renderer. Comparing all pixels
  // checks that OutTextXY passes position, style and colour on unchanged.
  platform::Framebuffer expected;
  platform::fonts::DrawText(expected, platform::TextStyle{TriplexFont, 0, 2}, 100, 50, "Hi", 13);
  EXPECT_EQ(Fb().pixels, expected.pixels);
  EXPECT_NE(Fb().pixels, decltype(Fb().pixels){}) << "the text drew nothing";
}

// Without a display every graphics operation but InitGraph and the extent ends the program with
// the error, whether InitGraph failed or was never called.
struct UninitialisedCase {
  const char* name;
  void (*operation)();
};
void PrintTo(const UninitialisedCase& c, std::ostream* out) { *out << c.name; }

const UninitialisedCase kUninitialisedCases[] = {
    {"SetBkColor", [] { SetBkColor(1); }},
    {"SetColor", [] { SetColor(1); }},
    {"SetFillStyle", [] { SetFillStyle(SolidFill, 1); }},
    {"SetTextStyle", [] { SetTextStyle(11, 0, 1); }},
    {"Bar", [] { Bar(0, 0, 1, 1); }},
    {"Rectangle", [] { Rectangle(0, 0, 1, 1); }},
    {"Line", [] { Line(0, 0, 1, 1); }},
    {"Circle", [] { Circle(5, 5, 2); }},
    {"Arc", [] { Arc(5, 5, 0, 90, 2); }},
    {"FloodFill", [] { FloodFill(5, 5, 15); }},
    {"PutPixel", [] { PutPixel(0, 0, 1); }},
    {"OutTextXY", [] { OutTextXY(0, 0, "A"); }},
};

// Not derived from GraphicsTest, whose SetUp would start graphics and so remove the condition
// under test.
class UninitialisedTest : public ::testing::TestWithParam<UninitialisedCase> {};

// A regular expression matched against the child's standard error. The parentheses are escaped for
// the expression and the backslashes again for C++. The anchors demand that nothing else is
// printed before or after the message.
constexpr const char* kGraphicsError = "^BGI Error: Graphics not initialized \\(use InitGraph\\)\n$";

// Run in the death tests' child: a display that does not open, InitGraph twice, then `operation`.
[[noreturn]] void OperateAfterFailedInitGraph(void (*operation)()) {
  static FakeBackend backend{false};
  platform::InstallBackend(&backend);
  platform::ResetServices();
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  InitGraph(driver, mode, "");  // fails quietly
  InitGraph(driver, mode, "");  // and stays failed without trying again
  // Codes 42 and 43 are this test's own. As the expected code is 1, the failure report tells a
  // wrong number of display openings from an operation that simply returned.
  if (backend.openCalls != 1) std::exit(42);
  GetMaxX();  // needs no display
  operation();
  std::exit(43);
}

// The same without any InitGraph at all.
[[noreturn]] void OperateBeforeInitGraph(void (*operation)()) {
  // This display would open, so the error can come only from InitGraph not having been called.
  static FakeBackend backend{true};
  platform::InstallBackend(&backend);
  platform::ResetServices();
  operation();
  std::exit(43);
}

// EXPECT_EXIT runs the call in a child process, so the backend and services set up there do not
// reach the later tests.
TEST_P(UninitialisedTest, FailedInitGraphThenOperationEndsWithTheError) {
  EXPECT_EXIT(OperateAfterFailedInitGraph(GetParam().operation), ::testing::ExitedWithCode(1), kGraphicsError);
}

TEST_P(UninitialisedTest, OperationBeforeInitGraphEndsWithTheError) {
  EXPECT_EXIT(OperateBeforeInitGraph(GetParam().operation), ::testing::ExitedWithCode(1), kGraphicsError);
}

INSTANTIATE_TEST_SUITE_P(Operations, UninitialisedTest, ::testing::ValuesIn(kUninitialisedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
