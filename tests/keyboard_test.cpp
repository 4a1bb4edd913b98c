// The typeahead buffer and ReadKey's view of it (extended keys, Ctrl+Break), and ReadLn's line
// editing and its echo in 8 × 16 cells at the text cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"

namespace {

namespace headless = platform::headless;
using platform::Key;
using platform::KeyBuffer;

// ---- The buffer ------------------------------------------------------------------------------

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
  KeyBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push(Key{static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(buffer.Push(Key{'z', 0}));
  std::string read;
  while (!buffer.Empty()) read += static_cast<char>(buffer.TakeCharacter());
  EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(KeyBuffer, StaysInOrderAcrossTheRingsEnd) {
  KeyBuffer buffer;
  std::string read;
  for (int round = 0; round < 4; ++round) {
    for (char c : std::string("0123456789")) ASSERT_TRUE(buffer.Push(Key{static_cast<std::uint8_t>(c), 0}));
    for (int i = 0; i < 10; ++i) read += static_cast<char>(buffer.TakeCharacter());
  }
  EXPECT_EQ(read, "0123456789012345678901234567890123456789");
}

TEST(KeyBuffer, AnExtendedKeyTakesOneSlot) {
  KeyBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push(Key{0, 59}));
  EXPECT_FALSE(buffer.Push(Key{0, 60}));
}

TEST(ReadKey, GivesAnExtendedKeyAsZeroThenItsScanCodeWithAKeyPressedBetween) {
  std::vector<int> reads;
  std::vector<bool> pressed;
  const auto run = headless::Run("key <F1>a<Del>\n", [&] {
    for (int i = 0; i < 5; ++i) {
      reads.push_back(ReadKey());
      pressed.push_back(KeyPressed());
    }
  });
  // The fifth KeyPressed finds nothing and the script empty: the run ends there.
  EXPECT_EQ(run.exitCode, platform::headless::kScriptRanOut);
  EXPECT_EQ(reads, (std::vector<int>{0, 59, 'a', 0, 83}));
  EXPECT_EQ(pressed, (std::vector<bool>{true, true, true, true}));
}

TEST(ReadKey, AfterCtrlBreakTheNextReadEndsTheProgramWith255) {
  int readsDone = 0;
  const auto run = headless::Run("key a<Break>b\n", [&] {
    ReadKey();
    ++readsDone;
  });
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(readsDone, 0);  // keys typed before the break are not read first
}

TEST(KeyPressed, IsTrueWhileACtrlBreakIsPendingSoThatAPollingLoopEnds) {
  int polls = 0;
  bool readReturned = false;
  const auto run = headless::Run("wait 30\nkey <Break>\n", [&] {
    while (!KeyPressed()) {
      ++polls;
      Delay(10);
    }
    EXPECT_TRUE(KeyPressed());  // still pending: nothing consumed it
    ReadKey();
    readReturned = true;
  });
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(readReturned);
  EXPECT_EQ(run.endMicros, 30'000u);
}

TEST(ReadKey, CtrlBreakWhileBlockedEndsTheRead) {
  const auto run = headless::Run("key a\nwait 300\nkey <Break>\n", [] {
    ReadKey();
    ReadKey();
  });
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.endMicros, 300'000u);
}

// ---- ReadLn editing --------------------------------------------------------------------------

// One `key` line per ten characters, so that no key is lost to the 15-key buffer.
std::string Typed(const std::string& keys) {
  std::string script;
  for (std::size_t i = 0; i < keys.size(); i += 10) {
    script += "key";
    for (char c : keys.substr(i, 10)) script += " <#" + std::to_string(static_cast<unsigned char>(c)) + ">";
    script += '\n';
  }
  return script;
}

struct EditCase {
  const char* name;
  std::string previousLine;  // typed first, with Enter, when not empty
  std::string script;        // the keys of the line under test, Enter included
  std::size_t maxLength;
  std::string text;  // what ReadLn gives
  std::string line;  // the whole line, which the next Ctrl-D and Ctrl-F retype
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class ReadLnEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(ReadLnEditing, GivesTheEditedLine) {
  const EditCase& c = GetParam();
  std::string script = c.previousLine.empty() ? "" : Typed(c.previousLine + "\r");
  script += c.script;
  std::string text = "unchanged";
  const auto run = headless::Run(script, [&] {
    if (!c.previousLine.empty()) {
      std::string first;
      ReadLn(first, 126);
    }
    ReadLn(text, c.maxLength);
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(platform::LineInput().previousLine, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    ReadLn, ReadLnEditing,
    ::testing::Values(
        EditCase{"PlainLine", "", "key Ann<Enter>", 10, "Ann", "Ann"},
        EditCase{"EmptyLine", "", "key <Enter>", 10, "", ""},
        EditCase{"SpacesAndHighCharacters", "", "key \"a b\"<#130><#255><Enter>", 10, "a b\x82\xFF", "a b\x82\xFF"},
        EditCase{"CutToTen", "", "key abcdefghijkl<Enter>", 10, "abcdefghij", "abcdefghijkl"},
        EditCase{"Backspace", "", "key abc<Backspace><Backspace>x<Enter>", 10, "ax", "ax"},
        EditCase{"CtrlS", "", "key abc<Ctrl+S>d<Enter>", 10, "abd", "abd"},
        EditCase{"BackspaceOnEmptyLine", "", "key <Backspace><Ctrl+S>a<Enter>", 10, "a", "a"},
        EditCase{"Esc", "", "key abc<Esc>de<Enter>", 10, "de", "de"},
        EditCase{"CtrlA", "", "key abc<Ctrl+A>d<Enter>", 10, "d", "d"},
        EditCase{"ExtendedKeysIgnoredWithTheirScanCodes", "", "key <Home>a<Up><Del><F1>b<Enter>", 10, "ab", "ab"},
        EditCase{"OtherControlKeysIgnored", "", "key <Tab><Ctrl+B>a<Ctrl+Z><Ctrl+G>b<Enter>", 10, "ab", "ab"},
        EditCase{"CtrlDRetypesOne", "hello", "key <Ctrl+D><Ctrl+D><Enter>", 10, "he", "he"},
        EditCase{"CtrlDFromTheCurrentPosition", "hello", "key x<Ctrl+D><Enter>", 10, "xe", "xe"},
        EditCase{"CtrlDPastThePreviousLineEnd", "hi", "key <Ctrl+D><Ctrl+D><Ctrl+D>!<Enter>", 10, "hi!", "hi!"},
        EditCase{"CtrlFRetypesTheRest", "hello", "key hi<Ctrl+F><Enter>", 10, "hillo", "hillo"},
        EditCase{"CtrlFRetypesTheWholeUncutLine", "abcdefghijkl", "key <Ctrl+F><Enter>", 126, "abcdefghijkl",
                 "abcdefghijkl"},
        EditCase{"CtrlFWhenLonger", "ab", "key abc<Ctrl+F><Enter>", 10, "abc", "abc"},
        EditCase{"CtrlFAfterEsc", "hello", "key xyz<Esc><Ctrl+F><Enter>", 10, "hello", "hello"},
        EditCase{"At126CharactersFurtherOnesIgnored", "", Typed(std::string(130, 'x') + "y\r"), 126,
                 std::string(126, 'x'), std::string(126, 'x')},
        EditCase{"BackspaceAtTheLimitMakesRoom", "", Typed(std::string(127, 'x') + "\by\r"), 126,
                 std::string(125, 'x') + "y", std::string(125, 'x') + "y"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLn, CtrlBreakWhileTypingEndsTheProgramWith255) {
  const auto run = headless::Run("key ab<Break>\n", [] {
    std::string text;
    ReadLn(text, 10);
  });
  EXPECT_EQ(run.exitCode, 255);
}

// ---- ReadLn's echo ---------------------------------------------------------------------------

// A screen painted in colour 4, so that the echo's colour 0 shows where it paints.
class Echo : public ::testing::Test {
 protected:
  static constexpr int kPaint = 4;

  // Runs ReadLn at (column, row) over the painted screen; keeps the final frame and the cursor.
  void TypeAt(int column, int row, const std::string& script) {
    const auto run = headless::Run(script, [&] {
      platform::Screen().pixels.fill(kPaint);
      GotoXY(column, row);
      std::string text;
      ReadLn(text, 10);
      cursorColumn_ = platform::LineInput().column;
      cursorRow_ = platform::LineInput().row;
    });
    ASSERT_EQ(run.exitCode, 0);
    frame_ = run.finalFrame;
  }

  // True when the cell holds exactly `ch` as the echo paints it: glyph in 7, the rest in 0.
  bool CellShows(int column, int row, unsigned char ch) const {
    platform::Framebuffer expected;
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    platform::fonts::DrawCell8x16(expected, x0, y0, ch, 7, 0);
    for (int y = y0; y < y0 + 16; ++y) {
      for (int x = x0; x < x0 + 8; ++x) {
        if (frame_.At(x, y) != expected.At(x, y)) return false;
      }
    }
    return true;
  }

  bool CellUntouched(int column, int row) const {
    for (int y = 16 * (row - 1); y < 16 * row; ++y) {
      for (int x = 8 * (column - 1); x < 8 * column; ++x) {
        if (frame_.At(x, y) != kPaint) return false;
      }
    }
    return true;
  }

  platform::Framebuffer frame_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
};

TEST_F(Echo, PaintsEachCharacterInSevenOnZeroAtTheCursor) {
  TypeAt(25, 20, "key Ab<Enter>\n");
  EXPECT_TRUE(CellUntouched(24, 20));
  EXPECT_TRUE(CellShows(25, 20, 'A'));
  EXPECT_TRUE(CellShows(26, 20, 'b'));
  EXPECT_TRUE(CellUntouched(27, 20));
  EXPECT_TRUE(CellUntouched(25, 19));
  EXPECT_TRUE(CellUntouched(25, 21));
  // Enter: the start of the next row.
  EXPECT_EQ(cursorColumn_, 1);
  EXPECT_EQ(cursorRow_, 21);
}

TEST_F(Echo, RemovedCharactersLeaveBlankCells) {
  TypeAt(10, 5, "key abc<Backspace>\nkey xy<Esc>q<Enter>\n");
  EXPECT_TRUE(CellShows(10, 5, 'q'));
  EXPECT_TRUE(CellShows(11, 5, ' '));
  EXPECT_TRUE(CellShows(12, 5, ' '));
  EXPECT_TRUE(CellShows(13, 5, ' '));  // c, removed first
  EXPECT_TRUE(CellUntouched(14, 5));
}

TEST_F(Echo, BackspaceOnAnEmptyLineDoesNotMoveTheCursorBack) {
  TypeAt(10, 5, "key <Backspace>a<Enter>\n");
  EXPECT_TRUE(CellUntouched(9, 5));
  EXPECT_TRUE(CellShows(10, 5, 'a'));
}

TEST_F(Echo, WrapsAfterColumn80AndBackspacesAcrossTheWrap) {
  TypeAt(79, 3, "key abc<Enter>\n");
  EXPECT_TRUE(CellShows(79, 3, 'a'));
  EXPECT_TRUE(CellShows(80, 3, 'b'));
  EXPECT_TRUE(CellShows(1, 4, 'c'));
  EXPECT_EQ(cursorRow_, 5);

  TypeAt(80, 3, "key ab<Backspace><Backspace>z<Enter>\n");
  EXPECT_TRUE(CellShows(80, 3, 'z'));
  EXPECT_TRUE(CellShows(1, 4, ' '));

  // On the last row the wrap stays on that row: Backspace blanks the cells the characters were
  // drawn in, not column 80 of the row above.
  TypeAt(79, 25, "key abc<Backspace><Backspace>z<Enter>\n");
  EXPECT_TRUE(CellShows(79, 25, 'a'));
  EXPECT_TRUE(CellShows(80, 25, 'z'));
  EXPECT_TRUE(CellShows(1, 25, ' '));
  EXPECT_TRUE(CellUntouched(80, 24));
  TypeAt(80, 25, "key ab<Backspace><Backspace><Enter>\n");
  EXPECT_TRUE(CellShows(80, 25, ' '));
  EXPECT_TRUE(CellShows(1, 25, ' '));
  EXPECT_TRUE(CellUntouched(80, 24));
}

TEST_F(Echo, IgnoredKeysLeaveNoMark) {
  TypeAt(1, 1, Typed(std::string(126, 'x') + "yz\r"));
  EXPECT_TRUE(CellShows(46, 2, 'x'));  // the 126th character: 80 on row 1, 46 on row 2
  EXPECT_TRUE(CellUntouched(47, 2));
}

TEST(GotoXY, APositionOutsideTheGridIsIgnored) {
  struct Case {
    int column, row;
  };
  for (const Case& c : {Case{0, 5}, Case{81, 5}, Case{5, 0}, Case{5, 26}, Case{-1, -1}}) {
    headless::Run("", [&] {
      GotoXY(30, 12);
      GotoXY(c.column, c.row);
      EXPECT_EQ(platform::LineInput().column, 30) << c.column << ", " << c.row;
      EXPECT_EQ(platform::LineInput().row, 12) << c.column << ", " << c.row;
    });
  }
}

}  // namespace
