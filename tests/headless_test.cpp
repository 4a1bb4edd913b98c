// The headless backend: the key script's parsing, when its keys and shots happen on the virtual
// clock, the tone log, how a run ends, determinism, the PNG files and the runner's command line.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "platform/keyboard.h"
#include "tests/support/support.h"

namespace {

namespace headless = platform::headless;
using platform::Key;
using platform::headless::Options;
using platform::headless::ParseScript;
using platform::headless::RunResult;
using platform::headless::ScriptCommand;
using platform::headless::ScriptKey;
using platform::headless::Timing;

// Drives small test programs through the headless backend and checks what a run leaves behind:
// keys delivered, shots, tones, final frame, exit code and end time. Script text goes through
// ParseScript into timed commands. Run then plays these against a program on a virtual clock that
// moves by Delay, time-of-day readings and jumps to the next timed command, so expected times are
// exact microseconds. Later tests go up a level, to RunnerMain with in-memory streams, then the
// whole game, then the built program as a process. Program lambdas report through captured
// variables, because a run may end in the middle of the lambda.
std::uint64_t Now() { return platform::CurrentBackend().NowMicros(); }

// A plain key carries its code in the first field with the second zero; Scan does the reverse,
// zero first and the code second. The cast to a byte limits both to 0 to 255, enough for code page
// 437 characters such as 0xE3.
ScriptKey Char(int c) { return ScriptKey{Key{static_cast<std::uint8_t>(c), 0}, false}; }
ScriptKey Scan(int code) { return ScriptKey{Key{0, static_cast<std::uint8_t>(code)}, false}; }
// Break has no character or scan code of its own: the key is empty and only the flag tells it from
// a key of two zeros.
const ScriptKey kBreak{Key{}, true};

// ---- Parsing ---------------------------------------------------------------------------------

struct KeyCase {
  const char* line;
  std::vector<ScriptKey> keys;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its case type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.line; }

class KeyTokens : public ::testing::TestWithParam<KeyCase> {};

// However many tokens a line holds, it stays one command, so its keys are typed together. The size
// is asserted first because the two checks after it index element 0.
TEST_P(KeyTokens, BecomeTheseKeys) {
  const auto commands = ParseScript(GetParam().line);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Keys);
  EXPECT_EQ(commands[0].keys, GetParam().keys);
}

// Function keys count up from a base for each modifier: plain F1 is 59, Shift 84, Ctrl 94 and Alt
// 104, so Ctrl+F10 is 94 + 9 = 103 and Alt+F3 is 104 + 2 = 106. F11 and F12 stand outside that
// row. With two modifiers Ctrl wins over Shift (94) and Alt over Ctrl (30, as for Alt+A). Ctrl
// with a letter gives its place in the alphabet, so Ctrl+Z is 26. UTF-8 text is turned into code
// page 437, é into 0x82.
INSTANTIATE_TEST_SUITE_P(
    Script, KeyTokens,
    ::testing::Values(
        KeyCase{"key abc", {Char('a'), Char('b'), Char('c')}},
        KeyCase{"key 1 2", {Char('1'), Char('2')}},  // blanks only separate tokens
        KeyCase{"key \"a b\"", {Char('a'), Char(' '), Char('b')}},
        KeyCase{"key \"#\" <#35>", {Char('#'), Char('#')}},
        KeyCase{"key a # a comment", {Char('a')}},
        KeyCase{"  key\tAb<Enter>\r", {Char('A'), Char('b'), Char(13)}},
        KeyCase{"key <Enter><Esc><Space><Backspace><Tab>", {Char(13), Char(27), Char(32), Char(8), Char(9)}},
        KeyCase{"key <enter><ESC>", {Char(13), Char(27)}},
        KeyCase{"key <Ctrl+A><ctrl+d><Ctrl+Z>", {Char(1), Char(4), Char(26)}},
        KeyCase{"key <F1><F7><F10><F11><F12>", {Scan(59), Scan(65), Scan(68), Scan(133), Scan(134)}},
        KeyCase{"key <Up><Left><Right><Down>", {Scan(72), Scan(75), Scan(77), Scan(80)}},
        KeyCase{"key <Home><End><PgUp><PgDn><Ins><Del>", {Scan(71), Scan(79), Scan(73), Scan(81), Scan(82), Scan(83)}},
        KeyCase{"key <Shift+F1><Ctrl+F10><Alt+F3><alt+f12>", {Scan(84), Scan(103), Scan(106), Scan(140)}},
        KeyCase{"key <Ctrl+Left><Ctrl+Right><Ctrl+Home><Ctrl+PgUp>", {Scan(115), Scan(116), Scan(119), Scan(132)}},
        KeyCase{"key <Shift+Tab><Ctrl+Enter><Ctrl+Backspace><Shift+Up>", {Scan(15), Char(10), Char(127), Scan(72)}},
        KeyCase{"key <Alt+X><alt+q><Alt+1><Ctrl+Shift+F1><Ctrl+Alt+A>",
                {Scan(45), Scan(16), Scan(120), Scan(94), Scan(30)}},
        KeyCase{"key <#1><#65><#255>", {Char(1), Char('A'), Char(255)}},
        KeyCase{"key a<Break>", {Char('a'), kBreak}},
        KeyCase{"key \xC3\xA9\xC3\x87", {Char(0x82), Char(0x80)}},  // é Ç
        KeyCase{"key \"\xE2\x96\x91 \xCF\x80\"", {Char(0xB0), Char(' '), Char(0xE3)}}));  // ░ π

struct TimingCase {
  const char* script;
  std::vector<Timing> timings;  // of the commands, in order
};
void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.script; }

class CommandTiming : public ::testing::TestWithParam<TimingCase> {};

// Only the timings are compared, in script order, so a wait or at line that became a command of
// its own would show up as an extra entry.
TEST_P(CommandTiming, IsAsWritten) {
  const auto commands = ParseScript(GetParam().script);
  std::vector<Timing> timings;
  for (const auto& c : commands) timings.push_back(c.timing);
  EXPECT_EQ(timings, GetParam().timings);
}

// In a Timing the first flag says that the command is timed and the second that it has an absolute
// time, followed by the at and wait milliseconds. Waits in a row add up (100 + 200 = 300), while
// an at drops the wait before it and keeps the one after it (500 and 20). A hex escape takes in
// every hex digit that follows, so the text after the byte order mark must not begin with one; the
// k of key is fine.
INSTANTIATE_TEST_SUITE_P(
    Script, CommandTiming,
    ::testing::Values(
        TimingCase{"key a\nshot s\n", {Timing{}, Timing{}}},
        TimingCase{"wait 300\nkey a\nkey b", {Timing{true, false, 0, 300}, Timing{}}},
        TimingCase{"at 1500\nshot s", {Timing{true, true, 1500, 0}}},
        TimingCase{"wait 100\n# between\n\nwait 200\nkey a", {Timing{true, false, 0, 300}}},
        TimingCase{"wait 100\nat 500\nwait 20\nkey a", {Timing{true, true, 500, 20}}},
        TimingCase{"# only a comment\n", {}}, TimingCase{"\xEF\xBB\xBFkey a\r\nkey b\r\n", {Timing{}, Timing{}}}));

TEST(Script, ShotKeepsItsNameAndLine) {
  const auto commands = ParseScript("\n# pictures\nshot board-5x5_a.1\n");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Shot);
  EXPECT_EQ(commands[0].shotName, "board-5x5_a.1");
  EXPECT_EQ(commands[0].line, 3);
}

struct ErrorCase {
  const char* script;
  int line;
  // Left empty where only the line matters: an empty string is found in any message, so the second
  // check then holds by itself.
  const char* says = "";  // a part of the message
};
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.script; }

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, NameTheirLine) {
  try {
    ParseScript(GetParam().script);
    // Reached only when ParseScript accepts the script. FAIL returns from the test and throws
    // nothing the handler below would catch.
    FAIL() << "parsed";
  } catch (const std::invalid_argument& e) {
    // Searching backwards from position 0 can only match at the very start, so this asks that the
    // message begins with the line prefix, not merely that it holds it somewhere.
    EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptErrors,
    ::testing::Values(
        ErrorCase{"press a", 1}, ErrorCase{"key a\n\nkey", 3}, ErrorCase{"key # nothing", 1},
        ErrorCase{"key <Nope>", 1}, ErrorCase{"key <F13>", 1}, ErrorCase{"key <Ctrl+1>", 1},
        ErrorCase{"key <Shift+A>", 1}, ErrorCase{"key <Meta+F1>", 1}, ErrorCase{"key <Alt+,>", 1},
        ErrorCase{"key <Ctrl+>", 1}, ErrorCase{"key <Alt+Space>", 1},
        ErrorCase{"key <#0>", 1}, ErrorCase{"key <#256>", 1}, ErrorCase{"key <#x>", 1},
        ErrorCase{"key \"abc", 1}, ErrorCase{"key \"\"", 1}, ErrorCase{"key <Enter", 1}, ErrorCase{"key a>", 1},
        ErrorCase{"key \xE2\x98\x85", 1},  // ★ is not in code page 437
        ErrorCase{"key \xFF", 1, "not UTF-8"}, ErrorCase{"key \xC3", 1, "not UTF-8"},
        // "1" in two, three and four bytes; a surrogate; past U+10FFFF
        ErrorCase{"key \xC0\xB1", 1, "not UTF-8"}, ErrorCase{"key \xE0\x80\xB1", 1, "not UTF-8"},
        ErrorCase{"key \xF0\x80\x80\xB1", 1, "not UTF-8"}, ErrorCase{"key \xED\xA0\x80", 1, "not UTF-8"},
        ErrorCase{"key \xF4\x90\x80\x80", 1, "not UTF-8"},
        ErrorCase{"at 500\nkey a\nat 400\nkey b", 3, "before"}, ErrorCase{"wait 600\nkey a\nat 500\nkey b", 3, "before"},
        ErrorCase{"wait", 1}, ErrorCase{"wait -5\nkey a", 1}, ErrorCase{"wait 10 20\nkey a", 1},
        ErrorCase{"at 1.5\nkey a", 1}, ErrorCase{"key a\nwait 5\n# end\n", 2}, ErrorCase{"at 9\n", 1},
        ErrorCase{"shot", 1}, ErrorCase{"shot a/b", 1}, ErrorCase{"shot ../up", 1}, ErrorCase{"shot a b", 1},
        ErrorCase{"shot x\nkey a\nshot x", 3}));

// Only an earlier time is refused. Both at 600 lines equal the time already reached by the wait,
// and the second may repeat the first.
TEST(Script, AnAtAtTheTimeAlreadyReachedIsNoStepBack) {
  EXPECT_EQ(ParseScript("wait 600\nkey a\nat 600\nkey b\nat 600\nshot s").size(), 3u);
}

// The earliest time runs along the script: a relative wait adds to it, an at sets it, and an
// untimed command takes it over unchanged. Here key c gets 1000 + 5 = 1005 and key d 1005 + 10 =
// 1015. A program that is slow to ask for its keys can make the real time later, not earlier.
TEST(Script, EachCommandKnowsTheEarliestTimeItCanHappen) {
  std::vector<std::uint64_t> earliest;
  for (const auto& c : ParseScript("key a\nwait 300\nkey b\nshot s\nat 1000\nwait 5\nkey c\nwait 10\nkey d")) {
    earliest.push_back(c.earliestMs);
  }
  EXPECT_EQ(earliest, (std::vector<std::uint64_t>{0, 300, 300, 1005, 1015}));
}

// Whatever the input, a message quotes a short excerpt of it, every byte that a terminal would
// act on escaped: a bad line of megabytes, escape sequences that would retitle or clear it.
struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  std::string script;  // on standard input
};
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class Messages : public ::testing::TestWithParam<MessageCase> {};

// The whole error text has to be printable ASCII or line ends, but the length limit and the dots
// of a shortened excerpt are asked of the first line alone. The program is empty, because each of
// these inputs must be refused with the usage code.
TEST_P(Messages, QuoteAShortEscapedExcerpt) {
  std::istringstream in(GetParam().script);
  std::ostringstream err;
  const int code = platform::headless::RunnerMain(GetParam().args, [] {}, in, err);
  EXPECT_EQ(code, platform::headless::kUsageError);
  const std::string text = err.str();
  const std::string firstLine = text.substr(0, text.find('\n'));
  // The failure text is itself cut to 400 characters, or a failing case could print the whole
  // megabyte.
  EXPECT_LT(firstLine.size(), 300u) << firstLine.substr(0, 400);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }))
      << firstLine.substr(0, 400);
  EXPECT_NE(firstLine.find("..."), std::string::npos) << firstLine.substr(0, 400);
}

const std::string kHuge(1'000'000, 'x');
// Holds sequences that set a terminal's title, clear it and move the cursor home. The hundred y's
// make it long enough that the excerpt has to be cut, which the test sees by its dots.
const std::string kEscapes = "\x1B]0;owned\x07\x1B[2J\x1B[H" + std::string(100, 'y');

// The text comes in by each way the user can supply it: a command, a key name, a number, an
// option, an option's value and the script's file name. The lambda at the end makes test names
// from the case names, so these must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Runner, Messages,
    ::testing::Values(MessageCase{"HugeCommand", {"-"}, kHuge + "\n"},
                      MessageCase{"EscapesInACommand", {"-"}, kEscapes + "\n"},
                      MessageCase{"HugeKeyName", {"-"}, "key <" + kHuge + ">\n"},
                      MessageCase{"EscapesInAKeyName", {"-"}, "key <" + kEscapes + ">\n"},
                      MessageCase{"HugeNumber", {"-"}, "wait " + kHuge + "\n"},
                      MessageCase{"EscapesInANumber", {"-"}, "at 1" + kEscapes + "\n"},
                      MessageCase{"HugeOption", {"-", "--" + kHuge}, ""},
                      MessageCase{"EscapesInAStartTime", {"-", "--start", kEscapes}, ""},
                      MessageCase{"EscapesInATimeLimit", {"-", "--time-limit", kEscapes}, ""},
                      MessageCase{"EscapesInTheScriptName", {"/no/such/" + kEscapes}, ""},
                      MessageCase{"HighBytesInTheScriptName", {"/no/such/" + std::string(150, '\xFF')}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole script is parsed before the program is called, so a mistake anywhere in it costs no
// half-finished run.
TEST(Script, RunRefusesABadScriptBeforeRunningAnything) {
  bool ran = false;
  EXPECT_THROW(headless::Run("key <Nope>\n", [&] { ran = true; }), std::invalid_argument);
  EXPECT_FALSE(ran);
}

// ---- Keys and shots on the virtual clock -----------------------------------------------------

TEST(Delivery, AnUntimedKeyWaitsForTheProgramsNextWaitForAKey) {
  // 99 is a value the run cannot give, so a lambda that ended before the assignment would fail the
  // check below instead of passing with a lucky zero.
  std::size_t queuedAfterDelay = 99;
  bool pressed = false;
  const auto run = headless::Run("key a\nkey b\n", [&] {
    EXPECT_EQ(ReadKey(), 'a');
    Delay(500);
    // Half a second has passed and b is still not typed: an untimed key is bound to a wait for a
    // key, and Delay is not one.
    queuedAfterDelay = platform::Keyboard().Size();
    pressed = KeyPressed();  // finds the buffer empty: a wait, so b is typed now
    EXPECT_EQ(ReadKey(), 'b');
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(queuedAfterDelay, 0u);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(run.endMicros, 500'000u);
}

// The timed a arrives as the clock reaches 5 ms inside the second Delay. The untimed b would come
// only with a KeyPressed or ReadKey that finds the buffer empty, and the program makes no such
// call after reading a, so b is the one command left.
TEST(Delivery, AZeroDelayOnlyLetsTimePass) {
  std::size_t queuedAtStart = 99, queuedAfterRead = 99;
  const auto run = headless::Run("at 5\nkey a\nkey b\n", [&] {
    Delay(0);
    queuedAtStart = platform::Keyboard().Size();
    Delay(5);
    EXPECT_EQ(ReadKey(), 'a');  // typed at its time, inside the Delay
    Delay(0);
    queuedAfterRead = platform::Keyboard().Size();  // b waits for a KeyPressed or a ReadKey
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(queuedAtStart, 0u);
  EXPECT_EQ(queuedAfterRead, 0u);
  EXPECT_EQ(run.commandsLeft, 1u);
}

// The first call finds the buffer empty and types a. The second finds a there, so it is no wait
// and b stays in the script. The queue therefore holds 1, not 2.
TEST(Delivery, AKeyPressedThatFindsAKeyWaitingTypesNothingMore) {
  std::size_t queued = 0;
  headless::Run("key a\nkey b\n", [&] {
    KeyPressed();
    KeyPressed();
    queued = platform::Keyboard().Size();
  });
  EXPECT_EQ(queued, 1u);
}

TEST(Delivery, AKeyTypedDuringADelayIsQueuedAfterIt) {
  bool before = true, after = false;
  const auto run = headless::Run("wait 300\nkey x\n", [&] {
    before = KeyPressed();
    Delay(1000);
    // The key is typed at 300 ms, but that does not cut the Delay short: the clock still reaches
    // the full second.
    EXPECT_EQ(Now(), 1'000'000u);
    after = KeyPressed();
    EXPECT_EQ(ReadKey(), 'x');
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

// Each turn polls first and then moves the clock 10 ms, so the key due at 300 ms is seen after 30
// steps, at exactly 300,000 µs. The bound of 100 turns ends the loop if the key does not come.
TEST(Delivery, APollingLoopSeesATimedKeyAtItsTime) {
  std::uint64_t seenAt = 0;
  headless::Run("at 300\nkey x\n", [&] {
    for (int i = 0; i < 100 && !KeyPressed(); ++i) Delay(10);
    seenAt = Now();
  });
  EXPECT_EQ(seenAt, 300'000u);
}

TEST(Delivery, ABlockingReadJumpsTheClockToTheNextTimedCommand) {
  std::vector<std::uint64_t> readAt;
  headless::Run("key a\nwait 100\nkey b\nat 2000\nkey c\n", [&] {
    Delay(700);
    for (int i = 0; i < 3; ++i) {
      ReadKey();
      readAt.push_back(Now());
    }
  });
  // a at the first wait (700 ms); b 100 ms after a was typed; c at its absolute time.
  EXPECT_EQ(readAt, (std::vector<std::uint64_t>{700'000, 800'000, 2'000'000}));
}

// The key was due at 200 ms but the program first asks at 900 ms. It gets the key then, with the
// clock left at 900 ms rather than set back to the due time.
TEST(Delivery, ATimedCommandAlreadyDueHappensAtOnceAndTheClockNeverGoesBack) {
  std::uint64_t readAt = 0;
  headless::Run("at 200\nkey a\n", [&] {
    Delay(900);
    ReadKey();
    readAt = Now();
  });
  EXPECT_EQ(readAt, 900'000u);
}

// The pixels mark when each shot was taken. The untimed first comes with the wait in ReadKey,
// after pixel 0 and before pixel 1. The other is due 250 ms after key a, typed at 0, so it falls
// in the second Delay, which runs from 200 to 400 ms: pixel 2 is in it and pixel 3 is not.
TEST(Delivery, ShotsHappenAtTheWaitOrTheTimeTheyAreGiven) {
  const auto run = headless::Run("shot first\nkey a\nwait 250\nshot inside-delay\n", [] {
    platform::Screen().Set(0, 0, 4);
    ReadKey();
    platform::Screen().Set(1, 0, 5);
    Delay(200);
    platform::Screen().Set(2, 0, 6);
    Delay(200);
    platform::Screen().Set(3, 0, 7);
  });
  ASSERT_EQ(run.shots.size(), 2u);
  EXPECT_EQ(run.shots[0].name, "first");
  EXPECT_EQ(run.shots[0].atMicros, 0u);
  EXPECT_EQ(run.shots[0].frame.At(0, 0), 4);
  EXPECT_EQ(run.shots[0].frame.At(1, 0), 0);
  EXPECT_EQ(run.shots[1].atMicros, 250'000u);
  EXPECT_EQ(run.shots[1].frame.At(2, 0), 6);
  EXPECT_EQ(run.shots[1].frame.At(3, 0), 0);
  EXPECT_EQ(run.finalFrame.At(3, 0), 7);
}

// One command types its 17 keys at once, and the buffer takes 15: a to o are read and p and q are
// lost. The endless loop is ended by the run itself, since a ReadKey with an empty buffer and an
// empty script stops it with kScriptRanOut. Longer input has to be split over several key lines.
TEST(Delivery, KeysBeyondTheBufferAreDroppedAndTheRestReadInOrder) {
  std::string read;
  const auto run = headless::Run("key abcdefghijklmnopq\n", [&] {
    for (;;) read += static_cast<char>(ReadKey());
  });
  EXPECT_EQ(read, "abcdefghijklmno");
  EXPECT_EQ(run.exitCode, platform::headless::kScriptRanOut);
}

// The first run is halted with b and c unread and a pixel set, so both the keyboard and the screen
// have something that could leak into the second run. The starting values true and -1 are ones
// that would fail if that second program did not run.
TEST(Delivery, EachRunStartsFromFreshPlatformServices) {
  headless::Run("key abc\n", [] {
    ReadKey();
    platform::Screen().Set(5, 5, 9);
    Halt(0);
  });
  bool leftover = true;
  int pixel = -1;
  headless::Run("", [&] {
    pixel = platform::Screen().At(5, 5);
    leftover = !platform::Keyboard().Empty();
  });
  EXPECT_EQ(pixel, 0);
  EXPECT_FALSE(leftover);
}

// The inner run has its own clock, from 0 to 30 ms, and its time is not added to the outer one:
// the outer clock ends at 100 + 100 = 200 ms. The second Delay has to reach the outer backend
// again for that.
TEST(Delivery, ARunInsideARunGivesTheOuterBackendBack) {
  std::uint64_t innerEnd = 0;
  const auto outer = headless::Run("", [&] {
    Delay(100);
    innerEnd = headless::Run("", [] { Delay(30); }).endMicros;
    Delay(100);
  });
  EXPECT_EQ(innerEnd, 30'000u);
  EXPECT_EQ(outer.endMicros, 200'000u);
}

// ---- Time of day -----------------------------------------------------------------------------

TEST(TimeOfDay, StartsAtTheOptionAndEveryReadingMovesTheClockOneMillisecond) {
  Options options;
  options.startTime = {23, 59, 59, 98};
  std::vector<platform::TimeOfDay> readings;
  std::uint64_t after = 0;
  headless::Run("", [&] {
    auto& backend = platform::CurrentBackend();
    readings.push_back(backend.ReadTimeOfDay());  // at 0 ms
    Delay(14);                                    // 15 ms after it
    readings.push_back(backend.ReadTimeOfDay());
    for (int i = 0; i < 4; ++i) backend.ReadTimeOfDay();  // 16 to 19 ms
    readings.push_back(backend.ReadTimeOfDay());          // 20 ms: past midnight
    after = Now();
  }, options);
  ASSERT_EQ(readings.size(), 3u);
  const auto hms = [](const platform::TimeOfDay& t) {
    return std::vector<int>{t.hours, t.minutes, t.seconds, t.hundredths};
  };
  EXPECT_EQ(hms(readings[0]), (std::vector<int>{23, 59, 59, 98}));
  EXPECT_EQ(hms(readings[1]), (std::vector<int>{23, 59, 59, 99}));
  EXPECT_EQ(hms(readings[2]), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(after, 21'000u);
}

// Randomize takes its seed from the time of day, in hundredths of a second, and each reading moves
// the clock 1 ms. So at most 10 readings go by before the hundredth changes, and with it the first
// number drawn. On a clock that stood still during readings such a loop would go on until the
// bound of 100.
TEST(TimeOfDay, ALoopThatReseedsFromTheClockGetsANewNumberSoon) {
  int tries = 0;
  headless::Run("", [&] {
    Randomize();
    const int first = Random(1'000'000);
    do {
      Randomize();
      ++tries;
    } while (Random(1'000'000) == first && tries < 100);
  });
  EXPECT_LE(tries, 10);  // one hundredth of a second of readings
}

// ---- Tones -----------------------------------------------------------------------------------

struct ToneCase {
  const char* name;
  std::function<void()> program;
  // The last number is the pitch that the divisor gives back, so it can differ from the one passed
  // to Sound: 3000 becomes 3005.
  std::vector<std::vector<std::uint64_t>> tones;  // start µs, end µs, divisor, requested Hz
};
void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }

class ToneLog : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneLog, RecordsEachToneOnTheClock) {
  const auto run = headless::Run("", GetParam().program);
  std::vector<std::vector<std::uint64_t>> tones;
  for (const auto& t : run.tones) {
    tones.push_back({t.startMicros, t.endMicros, t.divisor, static_cast<std::uint64_t>(t.hz)});
  }
  EXPECT_EQ(tones, GetParam().tones);
}

// The divisor is 1,193,182 / Hz rounded down, and the logged pitch is 1,193,182 / divisor rounded
// down: Sound(3000) gives 397 and then 3005, Sound(6000) gives 198 and then 6026. At 18 Hz the
// divisor would be 66,287, too big for 16 bits, so the call is ignored and a tone already sounding
// goes on. At 19 Hz it is 62,799 and fits. Above the timer clock the quotient would be 0, and the
// divisor stays at 1 instead.
INSTANTIATE_TEST_SUITE_P(
    Headless, ToneLog,
    ::testing::Values(
        ToneCase{"BoxTones",
                 [] { Sound(100); Delay(100); Sound(150); Delay(100); NoSound(); },
                 {{0, 100'000, 11931, 100}, {100'000, 200'000, 7954, 150}}},
        ToneCase{"SameToneAgainIsANewTone",
                 [] { Sound(400); Delay(10); Sound(400); Delay(10); NoSound(); },
                 {{0, 10'000, 2982, 400}, {10'000, 20'000, 2982, 400}}},
        ToneCase{"ClickWithNoTimeBetween", [] { Delay(5); Sound(3000); NoSound(); }, {{5000, 5000, 397, 3005}}},
        ToneCase{"EighteenHertzAndLessIgnored",
                 [] { Sound(18); Delay(10); Sound(0); Sound(-5); Delay(10); Sound(19); Delay(10); NoSound(); },
                 {{20'000, 30'000, 62799, 19}}},
        ToneCase{"AboveTheTimerClockTheHighestPitchNotSilence",
                 [] { Sound(220); Delay(10); Sound(1'193'183); Delay(10); Sound(2'000'000'000); Delay(10); NoSound(); },
                 {{0, 10'000, 5423, 220}, {10'000, 20'000, 1, 1'193'182}, {20'000, 30'000, 1, 1'193'182}}},
        ToneCase{"IgnoredSoundLeavesTheToneOn", [] { Sound(220); Delay(50); Sound(10); Delay(50); NoSound(); },
                 {{0, 100'000, 5423, 220}}},
        ToneCase{"NoSoundWhenSilentRecordsNothing", [] { NoSound(); Delay(10); NoSound(); }, {}},
        ToneCase{"ToneStillOnEndsWithTheRun", [] { Delay(1); Sound(6000); Delay(20); Halt(0); },
                 {{1000, 21'000, 198, 6026}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Times are kept in microseconds and printed in milliseconds, so 1,234,567 becomes 1234.567 and
// the last microsecond is not lost.
TEST(ToneLogText, GivesMillisecondsWithThreeDecimalsDivisorAndHertz) {
  const std::vector<platform::headless::Tone> tones{{0, 100'000, 11931, 100}, {1'234'567, 1'234'568, 5, 238636}};
  EXPECT_EQ(platform::headless::ToneLogText(tones), "0.000 100.000 11931 100\n1234.567 1234.568 5 238636\n");
}

// ---- How a run ends --------------------------------------------------------------------------

struct EndCase {
  const char* name;
  const char* script;
  std::function<void()> program;
  // Zero sets no limit for Run, as the cases that pass it run on past 0 ms. The runner's
  // --time-limit option refuses the same value.
  std::uint64_t timeLimitMs;
  int exitCode;
  std::uint64_t endMicros;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RunEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnd, GivesItsExitCodeAndTime) {
  Options options;
  options.timeLimitMs = GetParam().timeLimitMs;
  const auto run = headless::Run(GetParam().script, GetParam().program, options);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_EQ(run.endMicros, GetParam().endMicros);
}

[[noreturn]] void ReadForever() {
  for (;;) ReadKey();
}

// A loop the run must end; one that outlives it ends with a code no case expects.
void Bounded(const std::function<void()>& step) {
  // Even at 1 ms a step, as for Randomize, this is 10 seconds of virtual time, far past the limits
  // of 50 and 100 ms in the cases that use it.
  for (int i = 0; i < 10'000; ++i) step();
  Halt(99);
}

// A run cut off by the limit ends exactly on it, not where the Delay would have ended: fourteen
// steps of 7 ms make 98, the next would make 105, and the run ends at 100. A Delay that ends on
// the limit itself is allowed and the program returns normally. The empty script of
// ZeroDelayIsNoWaitForAKey makes its point: were Delay(0) a wait for a key, the run would end with
// kScriptRanOut instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Headless, RunEnd,
    ::testing::Values(
        EndCase{"ProgramReturns", "", [] { Delay(5); }, 0, 0, 5000},
        EndCase{"HaltZero", "", [] { Delay(5); Halt(0); }, 0, 0, 5000},
        EndCase{"HaltOne", "", [] { Halt(1); }, 0, 1, 0},
        EndCase{"HaltTwoFiftyFive", "key a", [] { ReadKey(); Delay(7); Halt(255); }, 0, 255, 7000},
        EndCase{"ScriptRanOutAtReadKey", "key ab\nwait 40\nkey c", ReadForever, 0,
                platform::headless::kScriptRanOut, 40'000},
        EndCase{"ScriptRanOutAtKeyPressed", "", [] { Bounded([] { Delay(10); KeyPressed(); }); }, 0,
                platform::headless::kScriptRanOut, 10'000},
        EndCase{"TimeLimitInADelayLoop", "", [] { Bounded([] { Delay(7); }); }, 100, platform::headless::kTimeLimit,
                100'000},
        EndCase{"TimeLimitInAClockLoop", "", [] { Bounded(Randomize); }, 50, platform::headless::kTimeLimit,
                50'000},
        EndCase{"TimeLimitInsideALongDelay", "", [] { Delay(150); Halt(7); }, 100, platform::headless::kTimeLimit,
                100'000},
        EndCase{"TimeLimitBeforeTheNextKey", "wait 5000\nkey a", ReadForever, 1000,
                platform::headless::kTimeLimit, 1'000'000},
        EndCase{"ZeroDelayIsNoWaitForAKey", "", [] { Delay(0); Delay(-5); Delay(0); }, 0, 0, 0},
        EndCase{"DelayEndingOnTheLimitIsWithinIt", "", [] { Delay(100); }, 100, 0, 100'000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunEnd, HaltStopsTheProgramThere) {
  bool after = false;
  const auto run = headless::Run("", [&] {
    Halt(0);
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_EQ(run.exitCode, 0);
}

// Running out is not treated as a lost run: what was drawn after the last key is in the final
// frame. The pixel is the far corner of the 640 by 480 screen.
TEST(RunEnd, ScriptRunningOutKeepsTheFinalFrameAndCountsNothingLeft) {
  const auto run = headless::Run("key a\n", [] {
    ReadKey();
    platform::Screen().Set(639, 479, 12);
    ReadKey();
  });
  EXPECT_EQ(run.exitCode, platform::headless::kScriptRanOut);
  EXPECT_EQ(run.finalFrame.At(639, 479), 12);
  EXPECT_EQ(run.commandsLeft, 0u);
}

// A wait line is part of the command after it and is not counted by itself, so four script lines
// with one key read leave 2 commands, not 3.
TEST(RunEnd, CommandsTheRunNeverReachedAreCounted) {
  const auto run = headless::Run("key a\nkey b\nwait 10\nshot s\n", [] { ReadKey(); });
  EXPECT_EQ(run.commandsLeft, 2u);  // key b, and the shot with its wait
}

TEST(RunEnd, NoDisplayEndsTheProgramAtTheFirstDrawingWithCodeOne) {
  Options options;
  options.displayAvailable = false;
  bool drew = false;
  // The error text goes to the process's own stderr, so it is captured around the run.
  // GetCapturedStderr has to follow before any other capture begins, and it also gives stderr back
  // for the messages of failing checks.
  testing::internal::CaptureStderr();
  const auto run = headless::Run("", [&] {
    std::int16_t driver = 0, mode = 0;
    // InitGraph fails quietly without a display and the program goes on. It is the drawing call
    // after it that prints the BGI error and ends the program with code 1, so drew stays false.
    InitGraph(driver, mode, "");
    Bar(0, 0, 10, 10);
    drew = true;
  }, options);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(drew);
  EXPECT_NE(stderrText.find("BGI Error: Graphics not initialized (use InitGraph)"), std::string::npos);
}

// ---- Determinism and PNG ---------------------------------------------------------------------

// Random dots and tones whose placement depends on the clock, the keys and the generator.
void Scribble() {
  Randomize();
  for (int i = 0; i < 2000; ++i) {
    platform::Screen().Set(Random(640), Random(480), Random(16));
    if (Random(50) == 0) {
      Sound(100 + Random(5000));
      Delay(Random(30));
    }
    // KeyPressed is also what makes the script advance, since it types untimed keys when the
    // buffer is empty. Once the script is used up, a call that finds no key ends the run, so the
    // loop may stop before its 2000 turns.
    if (KeyPressed()) {
      // Seeding again here makes the rest of the picture depend on the moment the r is read, so a
      // key delivered at another time would change the pixels.
      if (ReadKey() == 'r') Randomize();
    }
    if (Random(10) == 0) NoSound();
  }
  platform::Screen().backgroundColor = Random(16);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as empty,
// and two such files would compare equal, so the caller first asserts that both were written.
std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Two runs with the same script and start time have to agree in everything a run returns that is
// checked here. The exit codes are compared with each other and not with 0, because Scribble may
// end by the script running out.
TEST(Determinism, TheSameScriptGivesTheSamePixelsTonesAndPngBytes) {
  const char* script = "key r\nwait 130\nkey x<F3>\nat 400\nkey r\nshot mid\n";
  Options options;
  options.startTime = {9, 41, 7, 33};
  const auto a = headless::Run(script, Scribble, options);
  const auto b = headless::Run(script, Scribble, options);
  ASSERT_EQ(a.shots.size(), 1u);
  ASSERT_EQ(b.shots.size(), 1u);
  EXPECT_EQ(a.exitCode, b.exitCode);
  EXPECT_EQ(a.endMicros, b.endMicros);
  EXPECT_TRUE(a.finalFrame.pixels == b.finalFrame.pixels);
  EXPECT_TRUE(a.shots[0].frame.pixels == b.shots[0].frame.pixels);
  // Two empty logs would be equal as well, so the runs must first have made enough tones for the
  // comparison to mean something.
  EXPECT_GT(a.tones.size(), 5u);
  EXPECT_EQ(ToneLogText(a.tones), ToneLogText(b.tones));

  const std::string dir = testing::TempDir();
  ASSERT_TRUE(platform::headless::WritePng(a.finalFrame, dir + "/determinism-a.png"));
  ASSERT_TRUE(platform::headless::WritePng(b.finalFrame, dir + "/determinism-b.png"));
  EXPECT_EQ(FileBytes(dir + "/determinism-a.png"), FileBytes(dir + "/determinism-b.png"));

  // Another start time seeds another picture: the clock does reach the program.
  options.startTime = {9, 41, 7, 34};
  EXPECT_FALSE(headless::Run(script, Scribble, options).finalFrame.pixels == a.finalFrame.pixels);
}

// Index 0 is drawn in the background colour, here 1, which is blue, so untouched pixels come out
// as 0000AA and not black. The two bottom corners differ in colour, so a mirrored or upside-down
// picture would fail, and the pixel beside the yellow one shows that a dot covers one pixel only.
TEST(Png, HoldsTheShownColoursWithIndexZeroAsTheBackground) {
  platform::Framebuffer frame;
  frame.backgroundColor = 1;
  frame.Set(10, 20, 14);
  frame.Set(639, 479, 15);
  frame.Set(0, 479, 8);
  const std::string path = testing::TempDir() + "/shown-colours.png";
  ASSERT_TRUE(platform::headless::WritePng(frame, path));

  const auto png = testsupport::ReadPng(path);
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->width, 640);
  ASSERT_EQ(png->height, 480);
  struct Expected {
    int x, y;
    platform::Rgb rgb;
  };
  for (const Expected& e : {Expected{0, 0, {0x00, 0x00, 0xAA}}, Expected{10, 20, {0xFF, 0xFF, 0x55}},
                            Expected{639, 479, {0xFF, 0xFF, 0xFF}}, Expected{0, 479, {0x55, 0x55, 0x55}},
                            Expected{11, 20, {0x00, 0x00, 0xAA}}}) {
    const platform::Rgb got = png->At(e.x, e.y);
    EXPECT_EQ((std::vector<int>{got.r, got.g, got.b}), (std::vector<int>{e.rgb.r, e.rgb.g, e.rgb.b}))
        << "at " << e.x << ", " << e.y;
  }
}

// WritePng does not create missing folders; it reports the failure through its result.
TEST(Png, WritingWhereNoFileCanBeMadeFails) {
  EXPECT_FALSE(platform::headless::WritePng(platform::Framebuffer{}, testing::TempDir() + "/no/such/dir/x.png"));
}

// ---- The runner's command line ---------------------------------------------------------------

struct Runner {
  int code;
  std::string err;
};

// Calls the runner's main function inside the test process, with string streams for standard input
// and the error output. The program to run is passed in, so a test can see through its captures
// whether and how far it ran.
Runner RunRunner(const std::vector<std::string>& args, const std::function<void()>& program,
                 const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream err;
  const int code = platform::headless::RunnerMain(args, program, in, err);
  return Runner{code, err.str()};
}

class RunnerFiles : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, emptied first, so a file left by an earlier run
  // cannot satisfy an exists check. The name of a parameterized test holds a slash and an index,
  // which makes a nested folder; create_directories makes both levels.
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("runner-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the runner opens the file.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  std::filesystem::path dir_;
};

// The shots folder is not made by the test, so the runner has to create it. Colour 4 is red, seen
// as 0xAA in the red channel: pixel 3,3 is set before the first wait and is in shot one, pixel 4,4
// only before the second wait and so only in shot two. The program's own code 255 comes through
// unchanged.
TEST_F(RunnerFiles, WritesShotsFinalFrameAndToneLogAndPassesTheExitCodeOn) {
  Write("script.txt", "shot one\nkey a\nshot two\nkey b\n");
  const auto program = [] {
    platform::Screen().Set(3, 3, 4);
    ReadKey();
    Sound(100);
    Delay(100);
    NoSound();
    platform::Screen().Set(4, 4, 4);
    ReadKey();
    Halt(255);
  };
  const auto r = RunRunner({Path("script.txt"), "--shots", Path("shots"), "--final", Path("final.png"), "--tones",
                            Path("tones.txt")},
                           program);
  EXPECT_EQ(r.code, 255);
  const auto one = testsupport::ReadPng(Path("shots/one.png"));
  const auto two = testsupport::ReadPng(Path("shots/two.png"));
  const auto last = testsupport::ReadPng(Path("final.png"));
  ASSERT_TRUE(one && two && last);
  EXPECT_EQ(one->At(3, 3).r, 0xAA);
  EXPECT_EQ(one->At(4, 4).r, 0x00);
  EXPECT_EQ(two->At(4, 4).r, 0xAA);
  EXPECT_EQ(FileBytes(Path("tones.txt")), "0.000 100.000 11931 100\n");
}

TEST_F(RunnerFiles, ReadsTheScriptFromStandardInputAndTakesStartAndTimeLimit) {
  // The program tells the start hour through its exit code.
  const auto hour = [] { Halt(platform::CurrentBackend().ReadTimeOfDay().hours); };
  EXPECT_EQ(RunRunner({"-", "--start", "07:30:00.50"}, hour, "key a\n").code, 7);
  EXPECT_EQ(RunRunner({"-", "--start", "21:00:00"}, hour).code, 21);

  // Two Delays reach 200 ms and the third would pass 250, so the endless loop is ended by the
  // limit.
  const auto r = RunRunner({"-", "--time-limit", "250"}, [] { for (;;) Delay(100); });
  EXPECT_EQ(r.code, platform::headless::kTimeLimit);
  EXPECT_NE(r.err.find("time limit"), std::string::npos);

  const auto ranOut = RunRunner({"-"}, [] { ReadKey(); }, "# nothing to type\n");
  EXPECT_EQ(ranOut.code, platform::headless::kScriptRanOut);
  EXPECT_NE(ranOut.err.find("ran out"), std::string::npos);
}

// The folder is looked at from inside the program, between the two waits: first.png has to be
// there already and second.png not yet. Shots saved only at the end of the run would give false
// for both, and a crash later in the run would lose them.
TEST_F(RunnerFiles, EachShotIsWrittenWhenItIsTaken) {
  std::vector<bool> seen;
  const auto r = RunRunner({"-", "--shots", Path("shots")}, [&] {
    ReadKey();
    seen.push_back(std::filesystem::exists(Path("shots/first.png")));
    seen.push_back(std::filesystem::exists(Path("shots/second.png")));
    ReadKey();
  }, "shot first\nkey a\nshot second\nkey b\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(std::filesystem::exists(Path("shots/second.png")));
}

// An exception that leaves the program is caught by the runner and becomes an exit code and a
// message. Running out of memory gets words of its own; other exceptions are reported with their
// what text.
TEST_F(RunnerFiles, AnErrorInsideTheRunIsReportedNotThrown) {
  const auto outOfMemory = RunRunner({"-"}, [] { throw std::bad_alloc(); }, "key a\n");
  EXPECT_EQ(outOfMemory.code, platform::headless::kInternalError);
  EXPECT_NE(outOfMemory.err.find("out of memory"), std::string::npos) << outOfMemory.err;
  const auto other = RunRunner({"-"}, [] { throw std::runtime_error("a fault"); }, "key a\n");
  EXPECT_EQ(other.code, platform::headless::kInternalError);
  EXPECT_NE(other.err.find("a fault"), std::string::npos) << other.err;
}

// The virtual clock stops at an hour by default, so a script cannot keep a core busy for hours;
// --time-limit sets another bound, and a script that asks for more than the bound is told so.
TEST_F(RunnerFiles, VirtualTimeIsBoundedByDefaultAndTheBoundCanBeRaised) {
  const auto forever = [] {
    // A thousand milliseconds a turn reach the default of 3,600,000 ms after 3600 turns, and the
    // next turn passes it. The loop has an end so that the test does not hang if the bound fails.
    for (long i = 0; i < 100'000'000; ++i) Delay(1000);
  };
  const auto bounded = RunRunner({"-"}, forever);
  EXPECT_EQ(bounded.code, platform::headless::kTimeLimit);
  EXPECT_NE(bounded.err.find("time limit reached at 3600000 ms"), std::string::npos) << bounded.err;

  const auto readTwice = [] {
    ReadKey();
    ReadKey();
  };
  const std::string script = "key a\nwait 3000000\nshot s\nat 4000000\nkey b\n";
  const auto late = RunRunner({"-"}, readTwice, script);
  EXPECT_EQ(late.code, platform::headless::kTimeLimit);
  EXPECT_NE(late.err.find("line 5"), std::string::npos) << late.err;
  EXPECT_NE(late.err.find("--time-limit"), std::string::npos) << late.err;

  const auto raised = RunRunner({"-", "--time-limit", "5000000"}, readTwice, script);
  EXPECT_EQ(raised.code, 0) << raised.err;
  EXPECT_EQ(raised.err, "");
}

// Outputs that would write nothing, or one over another, and a time limit of nothing are refused
// before the run.
class RunnerRefusal : public RunnerFiles, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RunnerRefusal, OfAGoodScriptsOptionsComesBeforeTheRun) {
  // The folder has to exist for two of the cases: --final given a folder, and a path that goes
  // through shots/.. to the same file as another option.
  std::filesystem::create_directories(Path("shots"));
  std::vector<std::string> args{"-"};
  // A leading @ stands for the test's own folder, which is not known yet when the parameter list
  // is built.
  for (const std::string& arg : GetParam()) args.push_back(arg.starts_with("@") ? Path(arg.substr(1)) : arg);
  bool ran = false;
  const auto r = RunRunner(args, [&] { ran = true; ReadKey(); }, "shot s\nkey a\n");
  EXPECT_EQ(r.code, platform::headless::kUsageError) << r.err;
  EXPECT_FALSE(ran);
}

// Paths are compared by the file they lead to, not by their spelling: shots/../out is out, and
// ./shots/s.png is the file that the script's shot s would write into the shots folder.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerRefusal,
    ::testing::Values(std::vector<std::string>{"--shots", ""}, std::vector<std::string>{"--final", ""},
                      std::vector<std::string>{"--tones", ""},
                      std::vector<std::string>{"--final", "@out", "--tones", "@out"},
                      std::vector<std::string>{"--final", "@out", "--tones", "@shots/../out"},
                      std::vector<std::string>{"--shots", "@shots", "--final", "@shots/s.png"},
                      std::vector<std::string>{"--shots", "@shots", "--tones", "@./shots/s.png"},
                      std::vector<std::string>{"--final", "@shots"}, std::vector<std::string>{"--time-limit", "0"}));

// A plain file stands where the folder should be, so s.png cannot be made in it. Options that were
// fine to begin with fail only on writing, hence the output code and not the usage code.
TEST_F(RunnerFiles, AShotThatCannotBeWrittenIsAnOutputError) {
  Write("blocker", "a file where the shots folder should be");
  const auto r = RunRunner({"-", "--shots", Path("blocker")}, [] { ReadKey(); }, "shot s\nkey a\n");
  EXPECT_EQ(r.code, platform::headless::kOutputError);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

class RunnerUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

// The script is bad as well, so no case here may reach the program, whichever mistake is found
// first. The message begins with the name of the tool, as command-line programs do.
TEST_P(RunnerUsage, IsRefusedWithAMessageAndCode64) {
  bool ran = false;
  const auto r = RunRunner(GetParam(), [&] { ran = true; }, "key <Nope>\n");
  EXPECT_EQ(r.code, platform::headless::kUsageError);
  EXPECT_FALSE(ran);
  EXPECT_NE(r.err.find("korvanel-headless: "), std::string::npos);
}

// A start time needs two digits for the hour, values inside the day (24 hours and 60 seconds are
// out) and at most two digits of hundredths. A time limit is plain digits, so neither a sign nor
// an exponent will do.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerUsage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-"},  // stdin holds a bad key
                      std::vector<std::string>{"/no/such/script"}, std::vector<std::string>{"a", "b"},
                      std::vector<std::string>{"a", "--frames", "x"}, std::vector<std::string>{"a", "--shots"},
                      std::vector<std::string>{"a", "--start", "7:30:00.00"},
                      std::vector<std::string>{"a", "--start", "24:00:00.00"},
                      std::vector<std::string>{"a", "--start", "12:00:60"},
                      std::vector<std::string>{"a", "--start", "12:00:00.100"},
                      std::vector<std::string>{"a", "--time-limit", "-1"},
                      std::vector<std::string>{"a", "--time-limit", "1e3"},
                      std::vector<std::string>{testing::TempDir()}));  // a folder, not a script

// ---- The whole game ---------------------------------------------------------------------------

// A 5 × 5 game against the computer, which reseeds from the time of day at every pick: its lines
// depend on the clock alone. The human's keys cover every line; those the computer drew first are
// refused, and the keys left after the last box are ignored by the game-over screen until Esc.
std::string LineKeys(char letter1, int number1, char letter2, int number2) {
  return "key " + std::string(1, letter1) + std::to_string(number1) + letter2 + std::to_string(number2) + "\n";
}

// The first loop joins neighbouring letters at the same number, A1 to B1 and so on, and the second
// neighbouring numbers at the same letter: 20 + 20 = 40 lines, all there are on 5 by 5 points.
// Each is a key command of its own with four keys, typed when the buffer is empty, because one
// long command would overflow the 15-key buffer. The shot is untimed too, so it waits until the
// line keys have been read.
std::string ComputerGameScript() {
  std::string script = "key 2\nkey 3\nkey 2\nkey Bob<Enter>\nkey 1\n";
  for (int n = 1; n <= 5; ++n) {
    for (char l = 'A'; l < 'E'; ++l) script += LineKeys(l, n, static_cast<char>(l + 1), n);
  }
  for (char l = 'A'; l <= 'E'; ++l) {
    for (int n = 1; n < 5; ++n) script += LineKeys(l, n, l, n + 1);
  }
  return script + "shot end\nkey <Esc>\n";
}

RunResult PlayComputerGame(const platform::TimeOfDay& start) {
  // Run gives each game fresh platform services but knows nothing of the game's own variables, so
  // these are reset here; otherwise the second game could start from what the first one left.
  ResetGameState();
  Options options;
  options.startTime = start;
  return headless::Run(ComputerGameScript(), RunGame, options);
}

TEST(WholeGame, TheSameStartTimeReplaysTheSameGameAndAnotherOneDoesNot) {
  const auto a = PlayComputerGame({10, 0, 0, 0});
  const auto b = PlayComputerGame({10, 0, 0, 0});
  // A script that ran out or hit a limit could still match its repeat, so the game must first be
  // shown to have ended by itself.
  ASSERT_EQ(a.exitCode, 0);
  ASSERT_EQ(a.shots.size(), 1u);
  ASSERT_EQ(b.shots.size(), 1u);
  EXPECT_TRUE(a.shots[0].frame.pixels == b.shots[0].frame.pixels);
  EXPECT_TRUE(a.finalFrame.pixels == b.finalFrame.pixels);
  EXPECT_EQ(ToneLogText(a.tones), ToneLogText(b.tones));
  EXPECT_EQ(a.endMicros, b.endMicros);

  const auto c = PlayComputerGame({10, 0, 0, 50});
  // The later start is half a second off, which changes the seeds and so the computer's picks.
  // Tones and end time are joined into one text, so a difference in either is enough.
  EXPECT_NE(ToneLogText(a.tones) + std::to_string(a.endMicros), ToneLogText(c.tones) + std::to_string(c.endMicros));
}

// build/korvanel-headless itself, as a process: the game's own exit codes and the runner's.
struct BinaryCase {
  const char* name;
  const char* script;  // fed on standard input
  const char* options;
  int exitCode;
};
void PrintTo(const BinaryCase& c, std::ostream* out) { *out << c.name; }

class RunnerBinary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(RunnerBinary, EndsWithTheCodeOfWhatEndedIt) {
  // Checked first, because a shell that cannot find the program would only give its own exit code,
  // which says nothing about the cause.
  ASSERT_TRUE(std::filesystem::exists(KORVANEL_HEADLESS_BIN)) << "build the korvanel-headless target first";
  const std::string scriptPath = testing::TempDir() + "/binary-" + GetParam().name + ".txt";
  std::ofstream(scriptPath) << GetParam().script;
  // The options are not quoted, so the shell splits "--time-limit 2000" into two arguments. The
  // output is thrown away, as only the exit code is judged here.
  const std::string command = std::string(KORVANEL_HEADLESS_BIN) + " - " + GetParam().options + " < " + scriptPath +
                              " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  // system returns a wait status and not the exit code, and WEXITSTATUS has a meaning only when
  // the shell ended normally.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode);
}

// The codes come from different places: 0 and 255 from the game itself, on Esc and on Break, the
// others from the runner. In StarFieldPastTheLimit the first key is due at 100 seconds and the
// limit is 2, so the setup screen is still waiting when the run is cut off.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerBinary,
    ::testing::Values(BinaryCase{"EscAtSetup", "key <Esc>\n", "", 0},
                      BinaryCase{"BreakThenAKey", "key x<Break>\n", "", 255},
                      BinaryCase{"NothingToType", "", "", platform::headless::kScriptRanOut},
                      BinaryCase{"StarFieldPastTheLimit", "wait 100000\nkey 1\n", "--time-limit 2000",
                                 platform::headless::kTimeLimit},
                      BinaryCase{"BadOption", "", "--colour", platform::headless::kUsageError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
