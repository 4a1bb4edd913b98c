// The setup screen on the headless runner: which keys each step takes, ignores or quits on, the
// fields they set, the initials, the layout and prompt line, and the welcome key taken as its first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screens/setup.h"
#include "screens/welcome.h"
#include "tests/support/text_mask.h"

namespace {

namespace headless = platform::headless;
using platform::headless::RunResult;
using text_mask::Bitmap;
using text_mask::Mismatches;
using text_mask::PlacedText;
using text_mask::Rect;

// The exit code of a setup that returned (Esc ends the program with 0).
constexpr int kReturned = 7;

// Values no step ever writes, so a field a step did not reach is seen untouched.
constexpr int kUntouched = 99;

// Puts the marks into the shared game state before a run. The reset comes first, as it would
// otherwise wipe them. The tests read the same state after the run, so a field still holding its
// mark was not set by a step.
void Prepare() {
  ResetGameState();
  GameState& s = State();
  s.BackgroundColor = kUntouched;
  s.ForegroundColor = kUntouched;
  s.BoardSize = kUntouched;
  s.GameType = '?';
  s.PlayerNames[1] = "old1";
  s.PlayerNames[2] = "old2";
  // Tally entries 3 and 4 are where the setup leaves the two players' initials, as character
  // codes.
  s.PlayerTally[3] = '?';
  s.PlayerTally[4] = '?';
}

// The program body given to the headless runner. Halting with kReturned tells a setup that ran to
// its end from one that Esc ended with 0.
void SetupProgram() {
  GameState& s = State();
  RunSetupScreen(s.PlayerNames[1], s.PlayerNames[2], s.GameType);
  Halt(kReturned);
}

// Marks the state anew for every run, so cases in a loop do not see each other's fields. The run's
// results are in both the returned value and State().
RunResult RunSetup(const std::string& script) {
  Prepare();
  return headless::Run(script, SetupProgram);
}

// One line of the script per step, each typed when that step waits for its key.
std::string NameKeys(const std::string& name) {
  // An empty name is Enter alone. The name goes between the quotes unescaped: Ann gives key "Ann"
  // <Enter>.
  return name.empty() ? "key <Enter>\n" : "key \"" + name + "\" <Enter>\n";
}

// Answers the steps in the order the setup asks them: background 1, foreground 1, the type, the
// names, board size 1. With '2', "" and "carl" the lines are key 1, key 1, key 2, key "carl"
// <Enter>, key 1.
std::string FullScript(char type, const std::string& name1, const std::string& name2) {
  std::string script = "key 1\nkey 1\nkey " + std::string(1, type) + "\n";
  // Against the computer no name 1 is asked for. A line for it would be read as name 2 and put
  // every later line one step off.
  if (type == '1') script += NameKeys(name1);
  return script + NameKeys(name2) + "key 1\n";
}

// A script and the state it must leave. Fields of steps that the script does not complete are
// expected to hold the marks from Prepare.
struct StepCase {
  const char* label;
  const char* script;
  int exitCode;
  int background;
  int foreground;
  char gameType;
  const char* name1;
  const char* name2;
  int boardSize;
};

// In the case of ignored keys each script line ends with the one key its step takes: 2 gives
// Black, 3 gives LightBlue, 1 gives the type. Its last line ends with Esc instead, so the exit
// code is 0 and the board size stays untouched. Esc quits at the number steps, but while a name is
// typed it clears the line: Ann, Esc, Zoe leaves Zoe.
const StepCase kStepCases[] = {
    {"first keys", "key 1\nkey 1\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\nkey 1\n", kReturned, Blue, Magenta,
     '1', "Ann", "Bob", 5},
    {"second keys", "key 2\nkey 2\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\nkey 2\n", kReturned, Black, Cyan, '1',
     "Ann", "Bob", 7},
    {"third keys", "key 3\nkey 3\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\nkey 3\n", kReturned, LightGray,
     LightBlue, '1', "Ann", "Bob", 9},
    {"fourth keys, human by computer", "key 4\nkey 4\nkey 2\nkey Bob <Enter>\nkey 3\n", kReturned, White, Green,
     '2', "computer", "Bob", 9},
    {"other keys ignored at every step",
     "key 0 5 9 a Z <Space> <Enter> <F1> <Up> 2\nkey 0 5 x <Tab> <Backspace> <Del> 3\nkey 0 3 4 9 <Enter> 1\n"
     "key Ann <Enter>\nkey Bob <Enter>\nkey 0 4 5 <Enter> <Esc>\n",
     0, Black, LightBlue, '1', "Ann", "Bob", kUntouched},
    {"ignored keys then the board size", "key 1\nkey 1\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\nkey 4 0 9 2\n",
     kReturned, Blue, Magenta, '1', "Ann", "Bob", 7},
    {"Esc at the background step", "key <Esc>\n", 0, kUntouched, kUntouched, '?', "old1", "old2", kUntouched},
    {"Esc after an ignored key", "key x <Esc> 1\n", 0, kUntouched, kUntouched, '?', "old1", "old2", kUntouched},
    {"Esc at the foreground step", "key 1\nkey <Esc>\n", 0, Blue, kUntouched, '?', "old1", "old2", kUntouched},
    {"Esc at the type step", "key 1\nkey 1\nkey <Esc>\n", 0, Blue, Magenta, '?', "old1", "old2", kUntouched},
    {"Esc at the board-size step", "key 1\nkey 1\nkey 2\nkey Bob <Enter>\nkey <Esc>\n", 0, Blue, Magenta, '2',
     "computer", "Bob", kUntouched},
    {"Esc while typing a name only edits it",
     "key 1\nkey 1\nkey 1\nkey Ann <Esc> Zoe <Enter>\n"
     "key Bob <Enter>\nkey 1\n",
     kReturned, Blue, Magenta, '1', "Zoe", "Bob", 5},
};

TEST(SetupScreen, KeyStepsSetTheirFields) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.label);
    const RunResult r = RunSetup(c.script);
    const GameState& s = State();
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(s.BackgroundColor, c.background);
    EXPECT_EQ(s.ForegroundColor, c.foreground);
    EXPECT_EQ(s.GameType, c.gameType);
    EXPECT_EQ(s.PlayerNames[1], c.name1);
    EXPECT_EQ(s.PlayerNames[2], c.name2);
    // The field holds the size and not the key: keys 1, 2 and 3 give 5, 7 and 9.
    EXPECT_EQ(s.BoardSize, c.boardSize);
  }
}

// The kept names differ from the typed ones where the input is cut to 10 characters, where an
// accented letter becomes a single byte, and where the computer takes the place of name 1.
struct InitialsCase {
  const char* label;
  char gameType;
  const char* typed1;  // not typed in human-by-computer play
  const char* typed2;
  const char* kept1;
  const char* kept2;
  char initial1;
  char initial2;
};

// Initial 1 is name 1's first character, or 1 for an empty name. Name 2 passes over characters
// equal to that one, compared before upper-casing: Ann and Anna give A and N, but ann and Anna
// give A twice. With nothing left, as for bob and bbb, initial 2 is the digit 2, or 1 if player 1
// already plays as 2. Upper-casing touches a to z and leaves accented letters alone.
const InitialsCase kInitialsCases[] = {
    {"different first letters", '1', "Ann", "Bob", "Ann", "Bob", 'A', 'B'},
    {"same first letter", '1', "Ann", "Anna", "Ann", "Anna", 'A', 'N'},
    {"the same name twice", '1', "Otto", "Otto", "Otto", "Otto", 'O', 'T'},
    {"lower case then upper case", '1', "ann", "Anna", "ann", "Anna", 'A', 'A'},
    {"upper case then lower case", '1', "Anna", "anna", "Anna", "anna", 'A', 'A'},
    {"digits and signs pass unchanged", '1', "7up", "-x", "7up", "-x", '7', '-'},
    {"name 2 only of name 1's first character", '1', "bob", "bbb", "bob", "bbb", 'B', '2'},
    {"computer against a lower-case c", '2', "", "carl", "computer", "carl", 'C', 'A'},
    {"computer against an upper-case C", '2', "", "Carl", "computer", "Carl", 'C', 'C'},
    {"computer against only c", '2', "", "cc", "computer", "cc", 'C', '2'},
    {"12 characters are cut to 10", '1', "Maximilianus", "Bartholomews", "Maximilian", "Bartholome", 'M', 'B'},
    {"a difference beyond the 10th character is cut off", '1', "aaaaaaaaaaab", "aaaaaaaaaaaz", "aaaaaaaaaa",
     "aaaaaaaaaa", 'A', '2'},
    {"empty name 1", '1', "", "Bob", "", "Bob", '1', 'B'},
    {"empty name 1 against a name 2 starting with 1", '1', "", "1x", "", "1x", '1', 'X'},
    {"empty name 2", '1', "Ann", "", "Ann", "", 'A', '2'},
    {"both names empty", '1', "", "", "", "", '1', '2'},
    {"empty name 2 against the computer", '2', "", "", "computer", "", 'C', '2'},
    {"empty name 2 after a name 1 playing as 2", '1', "2abc", "", "2abc", "", '2', '1'},
    {"name 2 only of the 2 that name 1 plays as", '1', "2abc", "22", "2abc", "22", '2', '1'},
    {"accented first letters", '1', "\xC3\x96zil", "\xC3\x89mile", "\x99zil", "\x90mile", '\x99', '\x90'},
    {"an accented lower-case letter is not upper-cased", '1', "\xC3\xB6zil", "\xC3\xA9mile", "\x94zil",
     "\x82mile", '\x94', '\x82'},
};

TEST(SetupScreen, InitialsAndWillPlayAsLines) {
  for (const InitialsCase& c : kInitialsCases) {
    SCOPED_TRACE(c.label);
    const RunResult r = RunSetup(FullScript(c.gameType, c.typed1, c.typed2));
    const GameState& s = State();
    // A run that stopped early has no complete names or initials to compare, so the test ends
    // here.
    ASSERT_EQ(r.exitCode, kReturned);
    EXPECT_EQ(s.PlayerNames[1], c.kept1);
    EXPECT_EQ(s.PlayerNames[2], c.kept2);
    // The cast matters for the accented initials: where char is signed, '\x99' is -103, while its
    // character code is 153.
    EXPECT_EQ(s.PlayerTally[3], static_cast<unsigned char>(c.initial1));
    EXPECT_EQ(s.PlayerTally[4], static_cast<unsigned char>(c.initial2));
    // Player 1's line is at y 370 and player 2's at y 390, with the name at x 30 and the initial
    // at x 270. An empty name leaves its place blank.
    const std::vector<PlacedText> lines = {
        {Bitmap(), 30, 370, c.kept1},
        {Bitmap(), 130, 370, "Will Play As"},
        {Bitmap(), 270, 370, std::string(1, c.initial1)},
        {Bitmap(), 30, 390, c.kept2},
        {Bitmap(), 130, 390, "Will Play As"},
        {Bitmap(), 270, 390, std::string(1, c.initial2)},
    };
    // The area spans both lines at full width, so stray white pixels beside the texts count as
    // mismatches too.
    EXPECT_EQ(Mismatches(r.finalFrame, White, lines, {0, 360, 639, 410}), 0);
  }
}

// The screen after a whole setup, region by region: each holds exactly its white texts.
TEST(SetupScreen, LayoutOfTheFinishedScreen) {
  // The answers 4, 1 and 2 for background, foreground and board size differ, so an echo drawn in
  // another step's place is noticed.
  const RunResult r = RunSetup("key 4\nkey 1\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\nkey 2\n");
  ASSERT_EQ(r.exitCode, kReturned);
  const platform::Framebuffer& f = r.finalFrame;

  // An area is given as left, top, right and bottom, edges included: the exit hint ends at y 20
  // and the prompt line starts at y 21.
  struct Region {
    const char* label;
    Rect area;
    std::vector<PlacedText> texts;
  };
  // The areas beside the swatches stop short of x 60 to 120 and 380 to 440, because the white
  // frames there would count as mismatches. The typed names are light grey and so do not disturb
  // the white texts around them. An empty list, as in the last region, demands that no white pixel
  // is there.
  const Region regions[] = {
      {"exit hint", {0, 0, 639, 20}, {{Bitmap(), 25, 10, "Esc=Exit"}}},
      {"prompt line", {0, 21, 639, 52}, {{Bitmap(), 110, 25, "Enter a number 1-3 for number of Spots"}}},
      {"background digits", {0, 60, 58, 180},
       {{Bitmap(), 40, 75, "1"}, {Bitmap(), 40, 105, "2"}, {Bitmap(), 40, 135, "3"}, {Bitmap(), 40, 165, "4"}}},
      {"foreground digits", {330, 60, 378, 180},
       {{Bitmap(), 360, 75, "1"}, {Bitmap(), 360, 105, "2"}, {Bitmap(), 360, 135, "3"}, {Bitmap(), 360, 165, "4"}}},
      {"background label and echo", {125, 60, 350, 180},
       {{Bitmap(), 130, 120, "BackGround:"}, {Bitmap(), 220, 120, "4"}}},
      {"foreground label and echo", {445, 60, 639, 180},
       {{Bitmap(), 450, 120, "ForeGround:"}, {Bitmap(), 540, 120, "1"}}},
      {"type of play", {0, 190, 639, 260},
       {{Bitmap(), 30, 200, "TYPE OF PLAY>"},
        {Bitmap(), 150, 200, "1"},
        {Bitmap(), 110, 220, "1.Human by Human"},
        {Bitmap(), 110, 240, "2.Human by Computer"}}},
      {"names and board-size menu", {0, 280, 639, 355},
       {{Bitmap(), 30, 285, "Enter your FirstNames>"},
        {Bitmap(), 110, 308, "Player<1>:"},
        {Bitmap(), 110, 326, "Player<2>:"},
        {Bitmap(), 380, 285, "Size of \"KORVANEL\" box>"},
        {Bitmap(), 580, 285, "2"},
        {Bitmap(), 420, 305, "1.5x5"},
        {Bitmap(), 420, 325, "2.7x7"},
        {Bitmap(), 420, 345, "3.9x9"}}},
      {"nothing below", {0, 400, 639, 479}, {}},
  };
  for (const Region& region : regions) {
    SCOPED_TRACE(region.label);
    EXPECT_EQ(Mismatches(f, White, region.texts, region.area), 0);
  }

  // The swatches: white frames and dividing lines, each cell in the colour its key selects, the
  // black cell of row 2 left unfilled.
  struct Probe {
    int x, y, color;
  };
  // The frames run from x 60 to 120 and from 380 to 440, with lines every 30 pixels from y 60 to
  // 180. Points such as (118, 88) and (62, 92) lie just inside a cell's corner and show how far
  // the fill reaches; x 59, 121, 379 and 441 lie just outside the frames and must stay black.
  const Probe probes[] = {
      {60, 100, White}, {120, 100, White}, {90, 60, White}, {90, 90, White}, {90, 120, White},
      {90, 150, White}, {90, 180, White}, {410, 90, White}, {440, 170, White}, {90, 75, Blue},
      {118, 88, Blue},  {90, 105, Black}, {62, 92, Black}, {90, 135, LightGray}, {90, 165, White},
      {62, 178, White}, {410, 75, Magenta}, {410, 105, Cyan}, {410, 135, LightBlue}, {438, 178, Green},
      {59, 100, Black}, {121, 100, Black}, {379, 100, Black}, {441, 100, Black},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(f.At(p.x, p.y), p.color) << "at (" << p.x << ", " << p.y << ")";
  }

  // The names are echoed by the line input in light grey at text rows 20 and 21, from column 25.
  EXPECT_GT(testsupport::CountPixels(f, LightGray, {192, 304, 215, 319}), 0);
  // Column 25 of 8-pixel cells starts at x 24 * 8 = 192, and three letters end at 215. Row 21 of
  // 16-pixel cells covers y 20 * 16 = 320 to 335. This shows that something was echoed there, not
  // which letters.
  EXPECT_GT(testsupport::CountPixels(f, LightGray, {192, 320, 215, 335}), 0);
}

// The script holds a single name. If the setup asked for name 1 as well, Zed would go there, the
// final 1 would be typed into name 2, and the script would run out instead of the setup returning.
TEST(SetupScreen, HumanByComputerReadsOnlyName2) {
  const RunResult r = RunSetup("key 1\nkey 1\nkey 2\nkey Zed <Enter>\nkey 1\n");
  ASSERT_EQ(r.exitCode, kReturned);
  // The area ends at x 300 because the board-size menu, from x 420, has white text at the same
  // height.
  EXPECT_EQ(Mismatches(r.finalFrame, White, {{Bitmap(), 110, 308, "Player<1>: Computer"}}, {100, 300, 300, 318}), 0);
  // Text row 20, where name 1 would be echoed, is checked over its full width: no line input ran
  // there.
  EXPECT_EQ(testsupport::CountPixels(r.finalFrame, LightGray, {0, 304, 639, 319}), 0);
  EXPECT_GT(testsupport::CountPixels(r.finalFrame, LightGray, {192, 320, 215, 335}), 0);
}

// Each step's prompt, seen while that step waits (the script runs out there).
TEST(SetupScreen, PromptLineAtEachStep) {
  const char* namePrompt = "After entering your name(1-10 characters),Press <ENTER>";
  struct PromptCase {
    const char* label;
    const char* script;
    int x;
    const char* text;
  };
  // Each script answers the steps before the one tested and then ends, the empty one stopping at
  // the very first step.
  const PromptCase cases[] = {
      {"background", "", 110, "Enter a number 1-4 for background color"},
      {"foreground", "key 1\n", 110, "Enter a number 1-4 for spots and texts"},
      {"type of play", "key 1\nkey 1\n", 110, "Enter a number 1-2 for type of the Game"},
      {"name 1", "key 1\nkey 1\nkey 1\n", 70, namePrompt},
      {"name 2", "key 1\nkey 1\nkey 1\nkey Ann <Enter>\n", 70, namePrompt},
      {"name 2 against the computer", "key 1\nkey 1\nkey 2\n", 70, namePrompt},
      {"board size", "key 1\nkey 1\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\n", 110,
       "Enter a number 1-3 for number of Spots"},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult r = RunSetup(c.script);
    // Running out of script proves that the program was still waiting for a key, having neither
    // returned nor quit.
    ASSERT_EQ(r.exitCode, platform::headless::kScriptRanOut);
    // The area covers the whole prompt line, so the previous prompt must be gone. The name prompt
    // starts at x 70, left of the others at 110, and remains of it would show.
    EXPECT_EQ(Mismatches(r.finalFrame, White, {{Bitmap(), c.x, 25, c.text}}, {0, 21, 639, 52}), 0);
  }
}

// A refused key leaves the screen exactly as it was before it.
TEST(SetupScreen, IgnoredKeysLeaveNoMark) {
  struct MarkCase {
    const char* label;
    const char* before;
    const char* ignored;
  };
  // The name steps have no case here, as the line input there takes characters as text.
  const MarkCase cases[] = {
      {"background", "", "key 0 5 9 a <Space> <Enter> <F1> <Up>\n"},
      {"foreground", "key 2\n", "key 0 5 x <Tab> <Enter> <Home>\n"},
      {"type of play", "key 2\nkey 2\n", "key 0 3 4 q <Enter>\n"},
      {"board size", "key 2\nkey 2\nkey 1\nkey Ann <Enter>\nkey Bob <Enter>\n", "key 0 4 5 <Space> <Enter>\n"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult clean = RunSetup(c.before);
    // The second run repeats the first and adds the refused keys, so any difference between the
    // frames comes from them. A key wrongly accepted would show too, by its echo or the next
    // prompt.
    const RunResult typed = RunSetup(std::string(c.before) + c.ignored);
    ASSERT_EQ(typed.exitCode, platform::headless::kScriptRanOut);
    // Compared inside EXPECT_TRUE so that a failure does not print the pixels of two whole frames.
    EXPECT_TRUE(clean.finalFrame.pixels == typed.finalFrame.pixels);
  }
}

// The key that ends the welcome screen, and keys typed during its animation, are the setup
// screen's first keys.
TEST(SetupScreen, KeysFromTheWelcomeScreenComeFirst) {
  struct WelcomeCase {
    const char* label;
    const char* script;
    int exitCode;
    int background;
    int foreground;
  };
  // In the second case 3 ends the welcome screen's wait and becomes the background, LightGray. The
  // 4 typed 2000 ms later stays in the keyboard buffer through the animation and then selects
  // Green, and the 1 after it answers the type of play.
  const WelcomeCase cases[] = {
      {"the welcome key is the background key", "key 2\nkey 3\nkey 1\nkey A <Enter>\nkey B <Enter>\nkey 1\n",
       kReturned, Black, LightBlue},
      {"keys typed during the animation wait",
       "key 3\nwait 2000\nkey 4\nwait 5000\nkey 1\nkey A <Enter>\nkey B <Enter>\nkey 1\n", kReturned, LightGray,
       Green},
      {"Esc on the welcome screen quits at setup", "key <Esc>\n", 0, kUntouched, kUntouched},
  };
  for (const WelcomeCase& c : cases) {
    SCOPED_TRACE(c.label);
    // RunSetup cannot be used here, since it starts directly at the setup screen, so the state is
    // marked by hand.
    Prepare();
    const RunResult r = headless::Run(c.script, [] {
      GameState& s = State();
      // Graphics mode must be on before the welcome screen draws.
      InitGraph(s.GraphDriver, s.GraphMode, "");
      ShowWelcomeScreen();
      // Ends the run with Halt, so control does not come back to the lambda.
      SetupProgram();
    });
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(State().BackgroundColor, c.background);
    EXPECT_EQ(State().ForegroundColor, c.foreground);
    // The setup screen has been drawn in every case, Esc included.
    EXPECT_EQ(Mismatches(r.finalFrame, White, {{Bitmap(), 25, 10, "Esc=Exit"}}, {0, 0, 639, 20}), 0);
  }
}

}  // namespace
