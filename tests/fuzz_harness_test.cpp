// The fuzzer's harness: its bytes become the key scripts they stand for, the seed corpus's real key
// scripts keep their keys and times as bytes and play to the outcome each promises, and the watch
// of the game's invariants finds every broken one and nothing in a sound game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/framebuffer.h"
#include "platform/headless/script.h"
#include "platform/quote.h"
#include "tests/fuzz/game_watch.h"
#include "tests/fuzz/input_checks.h"
#include "tests/fuzz/key_bytes.h"
#include "tests/fuzz/watched_run.h"
#include "tests/reliability/shell.h"

namespace {

using reliability::GameWatch;
using reliability::ReadFile;
using reliability::RunEnd;
namespace headless = platform::headless;

// ---------------------------------------------------------------------------------------------
// The fuzzer's bytes

TEST(KeyBytes, BecomeThisScript) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* script;
  };
  // A few expectations worked out: 11 3 waits 3 * 3 = 9 ms, and 12 4 means 10 * 4 * 4 = 160 ms. In
  // 11 2 10 11 3 the 10 has no keys to end, so the waits join to 4 + 9 = 13. After 12 10 has
  // reached 1000, 12 2 would ask for 40, which is already past, so it stays at 1000. Special key
  // 26 wraps round to 0, F1 again.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"characters go into one command", {'1', 'a', 'Z'}, "key 1aZ\n"},
      {"10 ends a command", {'A', '1', 10, 'B', '1'}, "key A1\nkey B1\n"},
      {"11 t waits t squared", {'1', 11, 3, '2'}, "key 1\nwait 9\nkey 2\n"},
      {"12 t is at ten times t squared", {12, 4, 'x'}, "at 160\nkey x\n"},
      {"named characters and codes", {13, 27, 8, 9, 32, '#', '<', 200},
       "key <Enter><Esc><Backspace><Tab><Space><#35><#60><#200>\n"},
      {"0 s picks a special key mod 26", {0, 0, 0, 22, 0, 23, 0, 26, 0, 21},
       "key <F1><Break><#10><F1><Del>\n"},
      {"a time before any key waits for one", {11, 2, 10, 11, 3, 'k'}, "wait 13\nkey k\n"},
      {"an at before the time reached is that time", {'a', 12, 10, 'b', 12, 2, 'c'},
       "key a\nat 1000\nkey b\nat 1000\nkey c\n"},
      {"waits after an at add to it", {12, 1, 11, 2, 'k'}, "at 10\nwait 4\nkey k\n"},
      {"a time at the very end is dropped", {'k', 11, 5}, "key k\n"},
      {"an argument cut off at the end is dropped", {'k', 0}, "key k\n"},
  };
  for (const Case& c : cases) {
    // The script is compared as text, so a change in spelling or in where commands are split fails
    // here even if the keys stay the same. For the empty input the size is 0 and data() need not
    // point at anything.
    EXPECT_EQ(reliability::ScriptFromBytes(c.bytes.data(), c.bytes.size()), c.script) << c.label;
  }
}

TEST(KeyBytes, AnyBytesGiveAScriptThatParses) {
  // A fixed seed, and plain remainders instead of a standard distribution, give the same 3000
  // inputs on every platform, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 63, so empty inputs and arguments cut off at the end come up too.
    std::vector<std::uint8_t> bytes(rng() % 64);
    // Mostly the bytes with a meaning of their own, so that every rule meets every other.
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 13 : rng() % 256);
    const std::string script = reliability::ScriptFromBytes(bytes.data(), bytes.size());
    EXPECT_NO_THROW(headless::ParseScript(script)) << script;
  }
}

// ---------------------------------------------------------------------------------------------
// The seed corpus: real key scripts, each with the outcome its header promises

std::vector<std::string> SeedFiles() {
  // gtest calls this while it registers the tests, so a new .keys file in the folder becomes a
  // test of its own without a change here. A missing folder throws before any test has run.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANEL_SOURCE_DIR "/tests/fuzz/seeds")) {
    if (entry.path().extension() == ".keys") files.push_back(entry.path().filename().string());
  }
  // A directory is listed in no defined order; sorting keeps the order of the tests the same from
  // one machine to the next.
  std::sort(files.begin(), files.end());
  return files;
}

// The parameter is a bare file name, as SeedFiles returns it; Text() puts the folder back in
// front.
class Seed : public ::testing::TestWithParam<std::string> {
 protected:
  std::string Text() const { return ReadFile(KORVANEL_SOURCE_DIR "/tests/fuzz/seeds/" + GetParam()); }
};

// The bytes of a seed must stand for the same keys at the same times, or the corpus would start the
// fuzzer somewhere else than the script says.
TEST_P(Seed, BecomesBytesThatGiveTheSameKeysAtTheSameTimes) {
  const std::string text = Text();
  const std::vector<std::uint8_t> bytes = reliability::BytesFromScript(text);
  const std::string back = reliability::ScriptFromBytes(bytes.data(), bytes.size());
  // Commands of other kinds are dropped on both sides, so the two scripts may differ in them. The
  // key commands keep their timing, which the loop below compares.
  const auto keysOf = [](const std::string& script) {
    std::vector<headless::ScriptCommand> commands = headless::ParseScript(script);
    std::erase_if(commands, [](const headless::ScriptCommand& c) { return c.kind != headless::ScriptCommand::Kind::Keys; });
    return commands;
  };
  const auto original = keysOf(text);
  const auto decoded = keysOf(back);
  // An assertion that stops the test, because the loop reads `decoded` at the indexes of
  // `original` and would run past the end of a shorter one.
  ASSERT_EQ(decoded.size(), original.size()) << back;
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(decoded[i].keys, original[i].keys) << "command " << i + 1;
    EXPECT_EQ(decoded[i].timing.timed, original[i].timing.timed) << "command " << i + 1;
    if (!original[i].timing.timed) continue;
    // The two scripts may split one time differently, so the sums are compared: at 1000 plus 4 is
    // due at 1004, the same as at 1004 plus 0. Without an absolute time atMs is left out and the
    // wait alone counts.
    const auto due = [](const headless::Timing& t) { return (t.absolute ? t.atMs : 0) + t.afterMs; };
    // Checked apart from the sum, since 500 ms from the start and 500 ms after the last command
    // add up alike but are different moments.
    EXPECT_EQ(decoded[i].timing.absolute, original[i].timing.absolute) << "command " << i + 1;
    EXPECT_EQ(due(decoded[i].timing), due(original[i].timing)) << "command " << i + 1;
  }
}

TEST_P(Seed, PlaysToItsOutcomeWithoutBreakingAnInvariant) {
  const std::string text = Text();
  // The matches point into `text`, which therefore has to be a named string that outlives them. "#
  // expect exit 0 games 1" gives "0" and "1".
  std::smatch expect;
  // Stops the test when the header is missing: the groups would be empty and std::stoi below would
  // throw.
  ASSERT_TRUE(std::regex_search(text, expect, std::regex("# expect exit (\\d+) games (\\d+)")))
      << "a seed's header says how its run ends";
  const reliability::WatchedRun run = reliability::RunWatched(text, reliability::FuzzOptions());
  // ADD_FAILURE lets the test go on, so the faults are reported together with a wrong exit code or
  // game count.
  for (const std::string& fault : run.watch.Faults()) ADD_FAILURE() << fault;
  EXPECT_EQ(run.result.exitCode, std::stoi(expect[1]));
  EXPECT_EQ(run.watch.GamesCompleted(), std::stoi(expect[2]));
  // A run that ends too early can still match the exit code and the games, but it leaves commands
  // behind.
  EXPECT_EQ(run.result.commandsLeft, 0U) << "every key of the seed is used";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Seed, ::testing::ValuesIn(SeedFiles()), [](const auto& info) {
  // Cuts off ".keys", five characters; SeedFiles lets no shorter name through, so the subtraction
  // cannot wrap.
  std::string name = info.param.substr(0, info.param.size() - 5);
  // gtest takes only letters, digits and underscores in a test name, so welcome-esc becomes
  // welcome_esc. Names must also be unique: seeds a-b.keys and a_b.keys would clash. The cast is
  // needed because isalnum is undefined for a negative char.
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

// ---------------------------------------------------------------------------------------------
// The watch catches every broken invariant (and nothing in a sound game)

// A 5 × 5 game between two people played the way the main loop plays it, line by line, so that a
// case can break one thing at one moment.
class WatchedGame : public ::testing::Test {
 public:
  void SetUp() override { Reset(); }

  // The table tests below run all their cases on one fixture object and call this before each, so
  // whatever a case can change has to be set back here.
  void Reset() {
    watch_ = GameWatch{};
    lines_.clear();
    now_ = 0;
    s_ = GameState{};
    // Five spots a side make 4 * 4 = 16 boxes and 2 * 5 * 4 = 40 lines. Letters run from 0 to 4,
    // numbers from 1 to 5.
    s_.BoardSize = 5;
    s_.BoardOffset = 2;
    s_.ForegroundColor = 5;
    s_.CurrentPlayer = 1;
    s_.GameType = '1';
    // Every line, rows of horizontals first, so that the first boxes close late.
    for (int n = 1; n <= 5; ++n)
      for (int l = 0; l < 4; ++l) lines_.push_back({Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n)},
                                                    Spot{static_cast<std::uint8_t>(l + 1), static_cast<std::uint8_t>(n)}});
    // The first 20 lines close nothing, nor do the four of letter 0 that follow. From lines_[24]
    // on, each line closes exactly one box, so 30 lines played mean 6 boxes closed and all 40 mean
    // 16.
    for (int l = 0; l < 5; ++l)
      for (int n = 1; n < 5; ++n) lines_.push_back({Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n)},
                                                    Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n + 1)}});
  }

  // The main loop's move: the watch sees the line, then it is recorded and scored.
  void Play(const Spot& a, const Spot& b) {
    s_.FirstSpot = a;
    s_.SecondSpot = b;
    // Called before the cells are set, so the watch judges the board as the previous move left it,
    // along with the two new spots.
    watch_.SeeLine(s_, now_);
    now_ += 1'000'000;
    // The spots may come in either order; the smaller coordinate names the cell, so a line played
    // backwards lands on the same one.
    if (a.Letter == b.Letter) s_.VerticalLines[a.Letter][std::min(a.Number, b.Number)] = 1;
    if (a.Number == b.Number) s_.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number] = 1;
    // Recounts the whole board; what exceeds the points already given was closed by this move.
    // With 6 boxes closed and 5 scored, the mover gets 1.
    const int closed = reliability::ClosedBoxes(s_.HorizontalLines, s_.VerticalLines, 5);
    const int scored = s_.PlayerTally[1] + s_.PlayerTally[2];
    s_.PlayerTally[s_.CurrentPlayer] = static_cast<std::uint8_t>(s_.PlayerTally[s_.CurrentPlayer] + closed - scored);
    // 3 - player swaps 1 and 2. The turn passes only if the move closed nothing: both players
    // alternate through the first 24 lines, then player 1, on move again, takes all 16 boxes.
    if (closed == scored) s_.CurrentPlayer = static_cast<std::uint8_t>(3 - s_.CurrentPlayer);
  }
  // Plays the lines from `from` up to but not including `to`, so equal bounds play nothing.
  void PlayLines(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) Play(lines_[i].first, lines_[i].second);
  }
  void End(int exitCode, const platform::Framebuffer* frame) {
    RunEnd end;
    end.exitCode = exitCode;
    end.endMicros = now_;
    // 20 minutes of virtual time. A full game takes 40 seconds at one second a line, so a case has
    // to add time on purpose to go past it.
    end.timeLimitMicros = 20ULL * 60 * 1'000'000;
    end.finalFrame = frame;
    watch_.SeeEnd(s_, end);
  }
  // The final frame with every line of the board drawn, as the board screen shows it at the end.
  platform::Framebuffer FullBoard() const {
    // Filling the whole screen spares this test the board's layout: wherever a line is looked for,
    // its colour is there.
    platform::Framebuffer frame;
    for (int x = 0; x < platform::kScreenWidth; ++x)
      for (int y = 0; y < platform::kScreenHeight; ++y) frame.Set(x, y, s_.ForegroundColor);
    return frame;
  }
  // An empty string means that no fault was found; the table tests search the joined text for the
  // part they expect.
  std::string AllFaults() const {
    std::string all;
    for (const std::string& f : watch_.Faults()) all += f + "\n";
    return all;
  }

  // Public, because the lambdas of the cases reach these through a WatchedGame&, which the test's
  // derived class could not do with protected members.
  GameState s_;
  GameWatch watch_;
  std::vector<std::pair<Spot, Spot>> lines_;
  // Virtual microseconds; Play adds a second after each line.
  std::uint64_t now_ = 0;
  platform::Framebuffer blank_;
};

TEST_F(WatchedGame, ASoundGameIsCompletedWithoutAFault) {
  PlayLines(0, lines_.size());
  // The blank frame stands for a board that has been left, which is sound here since all 40 lines
  // are drawn.
  End(0, &blank_);
  EXPECT_EQ(AllFaults(), "");
  EXPECT_EQ(watch_.GamesCompleted(), 1);
  EXPECT_EQ(watch_.LinesSeen(), 40);
}

TEST_F(WatchedGame, ARunEndingDuringAGameOnItsBoardIsSound) {
  PlayLines(0, 10);
  const platform::Framebuffer full = FullBoard();
  // The frame still shows the board, so the 30 undrawn lines are no fault; with a blank frame they
  // would be.
  End(0, &full);
  EXPECT_EQ(AllFaults(), "");
  EXPECT_EQ(watch_.GamesCompleted(), 0);
}

TEST_F(WatchedGame, AGameEndingInItsBoxTonesAtTheTimeLimitIsSound) {
  PlayLines(0, lines_.size());
  // Play has already added a full second after the last line; taking 850 ms back leaves the 150.
  now_ -= 1'000'000 - 150'000;  // 150 ms after the last line
  const platform::Framebuffer full = FullBoard();
  End(4, &full);
  EXPECT_EQ(AllFaults(), "");
  EXPECT_EQ(watch_.GamesCompleted(), 1);
}

TEST_F(WatchedGame, EachBrokenInvariantIsFound) {
  struct Case {
    const char* label;
    std::size_t breakAfter;  // lines played before the fault
    std::function<void(WatchedGame&)> breakIt;
    const char* fault;  // a part of the fault's text
  };
  // Why the less obvious ones are wrong: a horizontal runs from its letter to the next, so letter
  // 4, the last, has none, and numbers start at 1, so row 0 is empty. VerticalLines[2][2] is a
  // real cell, but the first three lines are horizontals. The repeated line has its spots swapped,
  // so it must be recognised by its cell. At 30 lines the 6 closed boxes do not account for the
  // extra point.
  const Case cases[] = {
      {"a cell outside the board", 3, [](WatchedGame& g) { g.s_.HorizontalLines[4][1] = 1; }, "outside the board"},
      {"a cell of row 0", 3, [](WatchedGame& g) { g.s_.VerticalLines[0][0] = 1; }, "outside the board"},
      {"a line not played", 3, [](WatchedGame& g) { g.s_.VerticalLines[2][2] = 1; }, "differ from the lines played"},
      {"a line played again", 3, [](WatchedGame& g) { g.Play(g.lines_[1].second, g.lines_[1].first); }, "recorded twice"},
      {"a score beyond the boxes", 3, [](WatchedGame& g) { g.s_.PlayerTally[1] = 17; }, "exceed the 16 boxes"},
      {"a score no box gave", 30, [](WatchedGame& g) { ++g.s_.PlayerTally[2]; }, "where the closed boxes give"},
      {"CurrentPlayer out of range", 3, [](WatchedGame& g) { g.s_.CurrentPlayer = 3; }, "CurrentPlayer is 3"},
      {"the turn not passed", 3, [](WatchedGame& g) { g.s_.CurrentPlayer = static_cast<std::uint8_t>(3 - g.s_.CurrentPlayer); },
       "should"},
      {"two spots that are no line", 3,
       [](WatchedGame& g) { g.Play(Spot{0, 1}, Spot{2, 1}); }, "no line of the board"},
      {"a game ended early", 5,
       [](WatchedGame& g) {
         // Makes the state look like a new game after 5 lines, without the other 35 having been
         // drawn.
         ClearLines(g.s_.HorizontalLines, g.s_.VerticalLines);
         g.s_.PlayerTally = {};
         g.s_.CurrentPlayer = 1;
       },
       "ended with 5 of 40 lines drawn"},
      {"a line after every box was taken", 40, [](WatchedGame& g) { g.Play(g.lines_[0].first, g.lines_[0].second); },
       "after every box was taken"},
  };
  for (const Case& c : cases) {
    Reset();
    PlayLines(0, c.breakAfter);
    c.breakIt(*this);
    // One more line after the fault, because the watch looks at the state only when it is shown a
    // line. After 40 lines there is none left; that case plays its extra line itself.
    PlayLines(c.breakAfter, std::min(c.breakAfter + 1, lines_.size()));
    // Other faults may come along with the expected one, since one broken value can upset several
    // checks.
    EXPECT_NE(AllFaults().find(c.fault), std::string::npos) << c.label << "; found:\n" << AllFaults();
  }
}

TEST_F(WatchedGame, TheEndOfARunIsChecked) {
  struct Case {
    const char* label;
    std::size_t played;
    int exitCode;
    std::uint64_t extraMicros;
    bool fullBoardShown;
    const char* fault;
  };
  // The first case stays on the full board 6 seconds after the last line, where the 150 ms of the
  // test above were sound. The second lacks one line and shows no board. The third ends at 30
  // minutes and 10 seconds, past the limit of 20 minutes.
  const Case cases[] = {
      {"the game went on after the last box", 40, 3, 5'000'000, true, "did not end"},
      {"the board left before the last box", 39, 3, 5'000'000, false, "left with lines undrawn"},
      {"the run went past its time limit", 10, 4, 30ULL * 60 * 1'000'000, true, "past its time limit"},
      {"an exit code the game has not", 10, 7, 0, true, "exit code 7"},
  };
  for (const Case& c : cases) {
    Reset();
    PlayLines(0, c.played);
    now_ += c.extraMicros;
    const platform::Framebuffer full = FullBoard();
    End(c.exitCode, c.fullBoardShown ? &full : &blank_);
    EXPECT_NE(AllFaults().find(c.fault), std::string::npos) << c.label << "; found:\n" << AllFaults();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The checks of the fuzz targets that feed the runner raw input

TEST(InputChecks, MessageFaultFindsRawBytesAndCopiedInput) {
  struct Case {
    std::string text;
    bool fault;
  };
  // The first text holds a backslash and letters, not the escape byte itself, so it passes, line
  // breaks included. The others hold raw control bytes, bytes outside ASCII, and 500 characters
  // copied from the input.
  const Case cases[] = {
      {"korvanel-headless: line 3: unknown key <\\x1b[2J>\nusage: ...\n", false},
      {"line 1: unknown command \x1b]0;title\x07", true},
      {"line 1: unknown command \xC3\xA9", true},
      {"line 1: unknown command " + std::string(500, 'x'), true},
  };
  for (const Case& c : cases) EXPECT_EQ(!reliability::MessageFault(c.text).empty(), c.fault) << c.text.substr(0, 60);
}

TEST(InputChecks, ScriptFaultsPassEveryKeyScriptOfTheTestsAndRefusalsThatNameTheirLine) {
  for (const char* folder : {"/tests/fuzz/seeds", "/tests/e2e", "/tests/reliability"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVANEL_SOURCE_DIR) + folder)) {
      if (entry.path().extension() != ".keys") continue;
      EXPECT_EQ(reliability::ScriptFaults(ReadFile(entry.path().string())), "") << entry.path();
    }
  }
  // A script may be refused without that being a fault, as long as the message is in order. The
  // second script puts raw bytes that are not valid UTF-8 where a message might copy them.
  EXPECT_EQ(reliability::ScriptFaults("key a\nkey <Nope>\n"), "");
  EXPECT_EQ(reliability::ScriptFaults("key \xC0\xB1\n"), "");
}

TEST(InputChecks, TheCommandLineKeepsEveryFileItNamesInTheSandbox) {
  const std::filesystem::path sandbox = std::filesystem::path(testing::TempDir()) / "input-checks-sandbox";
  // The length is given because the text contains NULs, at which the string would otherwise end;
  // it must be counted again after any edit. The first byte, 9, is the number of NUL-ended
  // arguments; what follows them is the input.
  const std::string bytes("\x09../../etc/x\0--final\0/etc/passwd\0--tones\0-\0--start\0/x\0--shots\0\0key a\n", 69);
  const reliability::CommandLine line =
      reliability::CommandLineFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sandbox);
  const std::string s = sandbox.string();
  // Names of files lose their leading "/" and ".." and move under the sandbox, even "-" after
  // --tones. The value of --start names no file and stays "/x", and the empty value of --shots
  // stays empty.
  EXPECT_EQ(line.args, (std::vector<std::string>{s + "/etc/x", "--final", s + "/etc/passwd", "--tones", s + "/-",
                                                 "--start", "/x", "--shots", ""}));
  EXPECT_EQ(line.input, "key a\n");
  ASSERT_TRUE(line.finalPng && line.tonesFile);
  EXPECT_EQ(*line.finalPng, s + "/etc/passwd");
}

TEST(InputChecks, AGoodCommandLinePassesItsChecks) {
  const std::filesystem::path sandbox = std::filesystem::path(testing::TempDir()) / "input-checks-run";
  // Cleared first, or a picture left by an earlier run would satisfy the checks for a.png and
  // final.png below.
  std::filesystem::remove_all(sandbox);
  std::filesystem::create_directories(sandbox);
  const std::string bytes("\x07-\0--shots\0out\0--final\0final.png\0--tones\0tones.txt\0shot a\nkey x\nkey y\n", 70);
  const reliability::CommandLine line =
      reliability::CommandLineFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sandbox);
  EXPECT_EQ(reliability::CommandLineFaults(line, sandbox), "");
  EXPECT_TRUE(std::filesystem::exists(sandbox / "out" / "a.png"));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "final.png"));
}

// Only a file the runner made and left counts as its temporary, not a folder or an output that the
// fuzzer named after the pattern (it learns the PID from the check's own comparison).
TEST(InputChecks, ATemporaryFileLeftIsTheRunnersOwnFileOnly) {
  const std::filesystem::path sandbox = std::filesystem::path(testing::TempDir()) / "input-checks-temporary";
  const std::string pid = std::to_string(getpid());
  struct Case {
    std::string planted;  // under the sandbox before the run
    bool folder;
    bool asFinal;  // named by --final instead of planted
    bool fault;
  };
  // The first two are folders and the third is the output that --final asks for, so none counts as
  // left behind. The last two are plain files of the same pattern, one of them in a subfolder, and
  // must be reported.
  const Case cases[] = {
      {"." + pid + "-ait 10out2f\nkey x", true, false, false},
      {".a.png." + pid + "-0", true, false, false},
      {".f.png." + pid + "-3", false, true, false},
      {".a.png." + pid + "-0", false, false, true},
      {"out/.b.png." + pid + "-12", false, false, true},
  };
  for (const Case& c : cases) {
    // Emptied for every case, so that a file planted for one is not found in the next.
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(sandbox / "out");
    reliability::CommandLine line;
    line.args = {"-"};
    line.input = "key x\n";
    if (c.asFinal) {
      line.args = {"--final", (sandbox / c.planted).string(), "-"};
      // Set along with the argument, because the line is built by hand here and the check has to
      // know the file as an output.
      line.finalPng = sandbox / c.planted;
    } else if (c.folder) {
      std::filesystem::create_directories(sandbox / c.planted);
    } else {
      // The stream is a temporary, closed at the end of this statement, so the file is complete
      // before the check looks.
      std::ofstream(sandbox / c.planted) << "left";
    }
    // Compares the start of the message, so a different fault does not pass for a temporary file;
    // no fault at all gives an empty string and counts as false.
    EXPECT_EQ(reliability::CommandLineFaults(line, sandbox).starts_with("a temporary file left"), c.fault) << c.planted;
  }
  std::filesystem::remove_all(sandbox);
}

// The recording fuzzer's check passes the game's own recordings (its seeds) and inputs that are
// refused or stopped as they should be, each within the fuzzer's bounds.
TEST(InputChecks, RecordingFaultsPassTheGamesRecordingsAndHostileOnes) {
  const std::filesystem::path sandbox = std::filesystem::path(testing::TempDir()) / "input-checks-recording";
  std::filesystem::remove_all(sandbox);
  std::filesystem::create_directories(sandbox);
  std::vector<std::string> inputs;
  for (const char* seed : {"/tests/fuzz/seeds/welcome-esc.keys", "/tests/fuzz/seeds/computer-5x5.keys",
                           "/tests/e2e/computer_7x7.keys"}) {
    inputs.push_back(reliability::RecordGame(ReadFile(std::string(KORVANEL_SOURCE_DIR) + seed)));
    // Makes sure that the recording has its end entry, so the check below gets a whole game and
    // not one cut short.
    ASSERT_NE(inputs.back().find("\nend "), std::string::npos) << seed;
  }
  // A sound beginning, so that each input built on it goes wrong in what is added. It has no line
  // break at its end, which lets a case append a repeat count to the `time` entry itself.
  const std::string head = "korvanel-recording 1\nstart now\ndisplay 1 1\ntime 2 12:00:00.00";
  inputs.insert(inputs.end(), {
      head + "\nkey 999999999999 1.000 27 0\n",       // the time limit
      head + " 1000000\ntime 1000002 12:00:00.00 1000000\n",  // repeats no call takes
      head + "\nend 300 42\n",                        // an end no outside end gives
      head + "\nend 300 143\n",
      head + "\nkey 601 3001.000 27 0\nend 65",       // cut off
      "korvanel-recording 1\r\nstart\r\n",
      std::string("korvanel-recording 1\nstart x\nkey \x1b[2J\n"),
  });
  for (const std::string& input : inputs) {
    // An empty result covers both an input replayed soundly and one refused as it should be. The
    // excerpt keeps a whole recording out of the failure message.
    EXPECT_EQ(reliability::RecordingFaults(input, sandbox), "") << platform::Excerpt(input, 200);
  }
  std::filesystem::remove_all(sandbox);
}
