// The computer opponent on small positions: the safety tests' flags, the scans, the move's order
// of closing lines, its choice of orientation and random safe line, its last resort, and the draws
// of PickRandomLine. Randomize reads the headless clock, which moves 1 ms per reading and nothing
// else here, so a run's end time counts the reseeds it made.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "board_lines.h"
#include "computer/move.h"
#include "computer/safety.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace {

using namespace board_lines;

constexpr std::uint8_t kVertical = 0;
constexpr std::uint8_t kHorizontal = 1;

platform::TimeOfDay AtHundredths(long hundredths) {
  return {static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
          static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

// Runs `program` from that time of day; the number of time-of-day readings it made. A safe-line
// loop that can never end runs into the time limit instead of hanging the test.
std::uint64_t ReadingsOf(long startHundredths, const std::function<void()>& program) {
  platform::headless::Options options;
  options.startTime = AtHundredths(startHundredths);
  options.timeLimitMs = 3'600'000;
  const auto result = platform::headless::Run("", program, options);
  EXPECT_EQ(result.exitCode, 0) << "the run did not end by itself";
  return result.endMicros / 1000;
}

std::string Played() {
  const GameState& s = State();
  return LineName(s.FirstSpot, s.SecondSpot, s.BoardSize);
}

bool IsVertical(const std::string& name) { return name[0] == name[3]; }

std::string PlayedInOrder() { return OrderedName(State().FirstSpot, State().SecondSpot); }

void PutCandidate(const std::string& line, bool reversed) {
  const Line l = ParseLine(line);
  State().FirstSpot = reversed ? l.second : l.first;
  State().SecondSpot = reversed ? l.first : l.second;
}

// ---------------------------------------------------------------------------------------------
// The tests' flags: vertical (LeftSafe, RightSafe), horizontal (BelowSafe, AboveSafe).

struct FlagCase {
  const char* what;
  int size;
  const char* drawn;
  const char* candidate;
  int first;
  int second;
};

const FlagCase kFlagCases[] = {
    {"column A, empty box", 5, "", "A2-A3", 1, 1},
    {"column A, right box with two other sides", 5, "B2-B3 A2-B2", "A2-A3", 1, 0},
    {"last column, left box with two; cells past the edge ignored", 5, "D2-E2 D3-E3 F2-F3 E2-F2 E3-F3",
     "E2-E3", 0, 1},
    {"one other side left, two right", 5, "B2-B3 C2-D2 C3-D3", "C2-C3", 1, 0},
    {"two other sides left, one right", 5, "B2-C2 B3-C3 D2-D3", "C2-C3", 0, 1},
    {"one other side on each side", 5, "B2-B3 D2-D3", "C2-C3", 1, 1},
    {"closing the left box", 5, "B2-B3 B2-C2 B3-C3", "C2-C3", 0, 1},
    {"9 x 9: column E has a right box", 9, "F2-F3 E2-F2", "E2-E3", 1, 0},
    {"row 1, box below with two other sides", 5, "B2-C2 B1-B2", "B1-C1", 0, 1},
    {"last row, box above with two; cells past the edge ignored", 5, "B4-C4 B4-B5 B6-C6 B5-B6 C5-C6",
     "B5-C5", 1, 0},
    {"one other side below, two above", 5, "B2-B3 C2-C3 B4-C4", "B3-C3", 1, 0},
    {"two other sides below, none above", 5, "B4-C4 C3-C4", "B3-C3", 0, 1},
    {"one other side above and below", 5, "B2-C2 B4-C4", "B3-C3", 1, 1},
    {"closing the box below", 5, "B4-C4 B3-B4 C3-C4", "B3-C3", 0, 1},
    {"9 x 9: row 5 has a box below", 9, "B6-C6 B5-B6", "B5-C5", 0, 1},
};

TEST(SafetyTests, FlagsByBoxAndEdge) {
  for (const FlagCase& c : kFlagCases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (reversed ? ", spots reversed" : ""));
      SetPosition(c.size, c.drawn);
      PutCandidate(c.candidate, reversed);
      const Spot first = State().FirstSpot;
      const Spot second = State().SecondSpot;
      std::uint8_t a = 7;  // both flags must be written, whatever they held
      std::uint8_t b = 7;
      if (first.Letter == second.Letter) {
        TestVerticalSafety(a, b);
      } else {
        TestHorizontalSafety(a, b);
      }
      EXPECT_EQ(a, c.first);
      EXPECT_EQ(b, c.second);
      EXPECT_EQ(OrderedName(State().FirstSpot, State().SecondSpot), OrderedName(first, second));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The scans: column by column from A, rows from 1, drawn lines skipped.

struct ScanCase {
  const char* what;
  int size;
  const char* drawn;
  const char* vertical;    // the first safe vertical line, or nullptr for none
  const char* horizontal;  // the same for the horizontal lines
};

const ScanCase kScanCases[] = {
    {"empty board: the first candidates", 5, "", "A1-A2", "A1-B1"},
    // Row by row would find C1-C2 and B1-C1 first.
    {"column by column", 5, "A1-A2 A2-A3 A3-A4 A1-B1 A2-B2 A3-B3 A4-B4", "A4-A5", "A5-B5"},
    // A1-A2 and A1-B1 would be safe if they were not drawn.
    {"drawn lines are skipped", 5, "A1-A2 A1-B1", "A2-A3", "A3-B3"},
    {"the last candidates are reached", 5, "V* !E4-E5", "E4-E5", "D5-E5"},
    {"9 x 9: the last candidates are reached", 9, "V* !I8-I9", "I8-I9", "H9-I9"},
    {"every vertical line drawn", 5, "V*", nullptr, nullptr},
    {"no safe line", 5,
     "A1-A2 A1-B1 A2-A3 A3-A4 A4-B4 B1-C1 B2-B3 B4-B5 B5-C5 C1-C2 C2-C3 C2-D2 C3-C4 C3-D3 C4-D4 "
     "C5-D5 D1-E1 D2-D3 D2-E2 D3-D4 D3-E3 D5-E5 E2-E3 E4-E5",
     nullptr, nullptr},
};

TEST(SafetyTests, ScansFindTheFirstSafeLine) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(c.what);
    for (const bool vertical : {true, false}) {
      SetPosition(c.size, c.drawn);
      const GameState before = State();
      const bool found = vertical ? FindSafeVertical() : FindSafeHorizontal();
      const char* expected = vertical ? c.vertical : c.horizontal;
      ASSERT_EQ(found, expected != nullptr) << (vertical ? "vertical" : "horizontal");
      if (found) {
        EXPECT_EQ(PlayedInOrder(), expected);
      }
      EXPECT_EQ(State().VerticalLines, before.VerticalLines);
      EXPECT_EQ(State().HorizontalLines, before.HorizontalLines);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// ComputerMove over many start times per position.

enum class Expect {
  kClosing,     // exactly this line, in this spot order, without touching the random generator
  kSafeNoCoin,  // one of these lines, by the safe-line loop alone: no coin before it
  kSafeCoin,    // a coin for the orientation, then the safe-line loop
  kAnyLine,     // the last resort: a coin, then one PickRandomLine of an orientation with a line left
};

struct MoveCase {
  const char* what;
  int size;
  const char* drawn;
  Expect expect;
  const char* lines;  // the line, or the lines allowed; nullptr: every undrawn line
};

const char kOnlyVerticalSafe[] =
    "A2-A3 A2-B2 A3-B3 A5-B5 B1-B2 B2-B3 B2-C2 B4-B5 B5-C5 C1-D1 C4-D4 D1-D2 D1-E1 D3-D4 D4-D5 "
    "D4-E4 E2-E3";
const char kOnlyHorizontalSafe[] =
    "A2-B2 A3-A4 A5-B5 B1-B2 B2-B3 B2-C2 B3-C3 B4-B5 B4-C4 C2-C3 C3-D3 D2-E2 D3-D4 D4-E4 E1-E2 "
    "E2-E3 E4-E5";
const char kNoSafeLine[] =
    "A1-A2 A1-B1 A2-A3 A3-A4 A4-B4 B1-C1 B2-B3 B4-B5 B5-C5 C1-C2 C2-C3 C2-D2 C3-C4 C3-D3 C4-D4 "
    "C5-D5 D1-E1 D2-D3 D2-E2 D3-D4 D3-E3 D5-E5 E2-E3 E4-E5";

const MoveCase kMoveCases[] = {
    {"A4-A5 is taken before A1-B1", 5, "A4-B4 A5-B5 B4-B5 A2-B2 A1-A2 B1-B2", Expect::kClosing, "A4-A5"},
    {"A1-B1 is taken before column B", 5, "A2-B2 A1-A2 B1-B2 B3-C3 B4-C4 C3-C4", Expect::kClosing, "A1-B1"},
    {"a closing line is taken whatever it hands over", 5, "A2-B2 A3-B3 A2-A3 B2-C2 C2-C3", Expect::kClosing,
     "B2-B3"},
    {"a closing line in the last column", 5, "D2-E2 D3-E3 D2-D3", Expect::kClosing, "E2-E3"},
    {"a closing line in the last row", 5, "C4-D4 C4-C5 D4-D5", Expect::kClosing, "C5-D5"},
    {"9 x 9: a closing line in column I", 9, "H2-I2 H3-I3 H2-H3", Expect::kClosing, "I2-I3"},
    {"safe lines only vertical", 5, kOnlyVerticalSafe, Expect::kSafeNoCoin, "A3-A4 B3-B4 D2-D3"},
    {"safe lines only horizontal", 5, kOnlyHorizontalSafe, Expect::kSafeNoCoin, "C1-D1 C5-D5"},
    {"empty board", 7, "", Expect::kSafeCoin, nullptr},
    {"no safe line left", 5, kNoSafeLine, Expect::kAnyLine, nullptr},
    {"every vertical line drawn", 5, "V*", Expect::kAnyLine, nullptr},
    {"every horizontal line drawn", 5, "H*", Expect::kAnyLine, nullptr},
};

// What the move must equal when it is the safe-line loop, with or without a coin before it.
std::string SafeLoopAlone(std::uint8_t orientation, bool coin) {
  if (coin) {
    Randomize();
    orientation = Random(2) == 1 ? kHorizontal : kVertical;
  }
  for (;;) {
    PickRandomLine(orientation);
    if (IsSafe(State(), {State().FirstSpot, State().SecondSpot})) return PlayedInOrder();
  }
}

// What the last resort must equal: the coin names the orientation, unless its lines are all drawn.
std::string AnyLineAlone(int& coin) {
  Randomize();
  coin = Random(2);
  std::uint8_t orientation = coin == 1 ? kHorizontal : kVertical;
  auto vertical = [](const Line& l) { return l.first.Letter == l.second.Letter; };
  if (UndrawnLines(State(), [&](const Line& l) { return vertical(l) == (orientation == kVertical); }).empty())
    orientation = orientation == kVertical ? kHorizontal : kVertical;
  PickRandomLine(orientation);
  return PlayedInOrder();
}

bool HandsOverABox(const GameState& s, const std::string& name) {
  const auto counts = OtherSidesOfBoxesBeside(s, ParseLine(name));
  for (int c : counts)
    if (c + 1 == 3) return true;
  return false;
}

TEST(ComputerMove, TakesClosingLinesThenSafeLinesThenAnyLine) {
  constexpr int kStarts = 40;
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.what);
    SetPosition(c.size, c.drawn);
    const GameState start = State();
    const std::set<std::string> allowed =
        c.lines ? Names(c.lines) : UndrawnLines(start, [](const Line&) { return true; });
    // The position is what its row says it is.
    const auto safe = UndrawnLines(start, [&](const Line& l) { return IsSafe(start, l); });
    ASSERT_EQ(UndrawnLines(start, [&](const Line& l) { return Closes(start, l); }).empty(),
              c.expect != Expect::kClosing);
    if (c.expect == Expect::kSafeNoCoin) {
      ASSERT_EQ(safe, allowed);
    }
    if (c.expect == Expect::kAnyLine) {
      ASSERT_TRUE(safe.empty());
    }
    std::set<std::string> seen;
    std::set<int> coins;
    for (int k = 0; k < kStarts; ++k) {
      const long t = 4'000'000 + 137L * k;
      State() = start;
      const std::uint64_t readings = ReadingsOf(t, [] { ComputerMove(); });
      const std::string move = PlayedInOrder();
      const std::string line = Played();
      EXPECT_TRUE(allowed.count(line)) << move;
      EXPECT_EQ(State().VerticalLines, start.VerticalLines);
      EXPECT_EQ(State().HorizontalLines, start.HorizontalLines);
      seen.insert(line);

      switch (c.expect) {
        case Expect::kClosing:
          EXPECT_EQ(move, c.lines);
          EXPECT_EQ(readings, 0u) << "a closing line needs no random number";
          break;
        case Expect::kSafeNoCoin:
        case Expect::kSafeCoin: {
          const bool coin = c.expect == Expect::kSafeCoin;
          const std::uint8_t orientation = IsVertical(*allowed.begin()) ? kVertical : kHorizontal;
          std::string reference;
          State() = start;
          const std::uint64_t referenceReadings =
              ReadingsOf(t, [&] { reference = SafeLoopAlone(orientation, coin); });
          EXPECT_EQ(move, reference);
          EXPECT_EQ(readings, referenceReadings) << "reseeds beyond the safe-line loop's";
          break;
        }
        case Expect::kAnyLine: {
          EXPECT_TRUE(HandsOverABox(start, line)) << move;
          EXPECT_EQ(readings, 2u) << "one coin, one PickRandomLine";
          std::string reference;
          int coin = -1;
          State() = start;
          ReadingsOf(t, [&] { reference = AnyLineAlone(coin); });
          EXPECT_EQ(move, reference);
          coins.insert(coin);
          break;
        }
      }
    }
    if (c.expect == Expect::kSafeCoin) {
      bool vertical = false;
      bool horizontal = false;
      for (const std::string& l : seen) (IsVertical(l) ? vertical : horizontal) = true;
      EXPECT_TRUE(vertical && horizontal) << "the coin never turned";
    }
    if (c.expect == Expect::kAnyLine) {
      EXPECT_EQ(coins.size(), 2u) << "the row never tried both coins";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// PickRandomLine: the draws a, b, d in this order, and the line each triple forms on 5 x 5.

struct Draw {
  int a, b, d;
};

Draw NextDraw(int size) {
  const int a = Random(size);
  const int b = Random(size) + 1;
  const int d = Random(2);
  return {a, b, d};
}

bool operator==(const Draw& x, const Draw& y) { return x.a == y.a && x.b == y.b && x.d == y.d; }

// A time of day whose seed starts with these draws (and then `then`, when given).
long FindStart(const Draw& first, const Draw* then) {
  long found = -1;
  ReadingsOf(0, [&] {
    for (long t = 0; t < 200'000 && found < 0; ++t) {
      Delay(10);  // the next hundredth, the next seed
      const long at = static_cast<long>(platform::CurrentBackend().NowMicros() / 10'000);
      Randomize();
      if (!(NextDraw(5) == first)) continue;
      if (then && !(NextDraw(5) == *then)) continue;
      found = at;
    }
  });
  return found;
}

struct PickCase {
  const char* what;
  std::uint8_t orientation;
  Draw draw;
  const char* drawn;
  bool redraw;  // the first draw's line is drawn: the second draw is taken, with no reseed
  Draw then;
  const char* expected;  // FirstSpot-SecondSpot
};

const PickCase kPickCases[] = {
    {"vertical, towards the smaller number", kVertical, {2, 3, 0}, "", false, {}, "C2-C3"},
    {"vertical, turned down at row 1", kVertical, {0, 1, 0}, "", false, {}, "A2-A1"},
    {"vertical, towards the larger number", kVertical, {4, 2, 1}, "", false, {}, "E3-E2"},
    {"vertical, turned up at the last row", kVertical, {1, 5, 1}, "", false, {}, "B4-B5"},
    {"horizontal, towards the smaller letter", kHorizontal, {2, 3, 0}, "", false, {}, "C3-B3"},
    {"horizontal, turned right at column A", kHorizontal, {0, 1, 0}, "", false, {}, "A1-B1"},
    {"horizontal, towards the larger letter", kHorizontal, {3, 5, 1}, "", false, {}, "D5-E5"},
    {"horizontal, turned left at the last column", kHorizontal, {4, 2, 1}, "", false, {}, "E2-D2"},
    {"a drawn line draws again from the same seed", kVertical, {2, 3, 0}, "C2-C3", true, {1, 5, 1}, "B4-B5"},
};

TEST(PickRandomLine, DrawsFormTheirLines) {
  for (const PickCase& c : kPickCases) {
    SCOPED_TRACE(c.what);
    const long start = FindStart(c.draw, c.redraw ? &c.then : nullptr);
    ASSERT_GE(start, 0) << "no seed gives these draws";
    SetPosition(5, c.drawn);
    const std::uint64_t readings = ReadingsOf(start, [&] { PickRandomLine(c.orientation); });
    EXPECT_EQ(PlayedInOrder(), c.expected);
    EXPECT_EQ(readings, 1u) << "one Randomize per call";
  }
}

// ---------------------------------------------------------------------------------------------
// Over many seeds every allowed line comes out, and nothing else.

const char kMixedPosition[] = "A1-A2 C3-C4 E4-E5 A1-B1 D5-E5 B3-C3 B2-B3 C2-D2";

std::set<std::string> Outcomes(const std::function<void()>& move) {
  std::set<std::string> seen;
  const GameState start = State();
  ReadingsOf(0, [&] {
    for (int i = 0; i < 3000; ++i) {
      State() = start;
      move();
      seen.insert(Played());
      Delay(10);
    }
  });
  return seen;
}

TEST(PickRandomLine, EveryAllowedLineComesOut) {
  SetPosition(5, kMixedPosition);
  const GameState s = State();
  auto vertical = [](const Line& l) { return l.first.Letter == l.second.Letter; };
  EXPECT_EQ(Outcomes([] { PickRandomLine(kVertical); }), UndrawnLines(s, vertical));
  EXPECT_EQ(Outcomes([] { PickRandomLine(kHorizontal); }),
            UndrawnLines(s, [&](const Line& l) { return !vertical(l); }));
  EXPECT_EQ(Outcomes([] { ComputerMove(); }), UndrawnLines(s, [&](const Line& l) { return IsSafe(s, l); }));
}

}  // namespace
