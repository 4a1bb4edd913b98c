// Recording and replay at the backend seam: a game recorded on the headless backend replays to the
// same frames, tones and exit; a changed frame hash is caught at its key; bad recordings are
// refused with the line at fault; a recording that cannot be written leaves the game going.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/headless/replay_runner.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replay.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::recording::RecordingBackend;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The game under `script` on the headless backend with a recorder between them.
struct Recorded {
  platform::headless::RunResult run;
  std::string text;
  int noted = 0;  // the exit code the recorder asked for
  std::string err;
};

Recorded RecordScript(const std::string& script, platform::recording::LineSink sink = nullptr,
                      platform::TimeOfDay start = {12, 0, 0, 0}) {
  Recorded recorded;
  std::ostringstream err;
  if (!sink) {
    sink = [&](const std::string& line) {
      recorded.text += line;
      return true;
    };
  }
  std::unique_ptr<RecordingBackend> recorder;
  const auto program = [&] {
    recorder = std::make_unique<RecordingBackend>(platform::CurrentBackend(), sink, "game.rec", err);
    recorder->Begin("test", "2026-12-22 12:00:00");
    platform::InstallBackend(recorder.get());
    RunGame();
  };
  platform::headless::Options options;
  options.startTime = start;
  recorded.run = platform::headless::Run(script, program, options);
  recorded.noted = recorder->NoteExit(recorded.run.exitCode);
  recorded.err = err.str();
  return recorded;
}

std::string Fixture(const char* name) { return ReadText(fs::path(KORVANEL_SOURCE_DIR) / "tests/e2e" / name); }

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvanel-recording-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int RunReplay(const std::string& text, std::vector<std::string> extra = {}) {
    WriteText(dir_ / "game.rec", text);
    std::vector<std::string> args{"--replay", (dir_ / "game.rec").string(), "--final", (dir_ / "final.png").string(),
                                  "--tones", (dir_ / "tones.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream err;
    const int code = platform::headless::ReplayMain(args, [] { RunGame(); }, err);
    err_ = err.str();
    return code;
  }

  fs::path dir_;
  std::string err_;
};

std::vector<std::uint32_t> Divisors(const std::string& toneLog) {
  std::vector<std::uint32_t> divisors;
  std::istringstream lines(toneLog);
  for (std::string start, end; lines >> start >> end;) {
    std::uint32_t divisor = 0;
    int hz = 0;
    lines >> divisor >> hz;
    divisors.push_back(divisor);
  }
  return divisors;
}

void ExpectSameFrame(const platform::Framebuffer& frame, const fs::path& png) {
  const auto image = testsupport::ReadPng(png.string());
  ASSERT_TRUE(image.has_value()) << png;
  int differing = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const platform::Rgb a = frame.Shown(x, y);
      const platform::Rgb b = image->At(x, y);
      differing += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(Replay, AWholeGamePlaysBackToTheSameFramesTonesAndExit) {
  const Recorded recorded = RecordScript(Fixture("human_5x5.keys"));
  ASSERT_EQ(recorded.run.exitCode, 0);
  EXPECT_EQ(recorded.noted, 0);
  EXPECT_TRUE(recorded.text.starts_with("korvanel-recording 1\n")) << recorded.text.substr(0, 80);
  EXPECT_NE(recorded.text.find("\nend "), std::string::npos);
  EXPECT_EQ(RunReplay(recorded.text, {"--shots", (dir_ / "shots").string()}), 0) << err_;
  EXPECT_EQ(err_, "");
  ExpectSameFrame(recorded.run.finalFrame, dir_ / "final.png");
  EXPECT_EQ(Divisors(ReadText(dir_ / "tones.txt")), Divisors(platform::headless::ToneLogText(recorded.run.tones)));
  // One picture per wait for a key.
  std::size_t waits = 0;
  for (std::size_t at = recorded.text.find("\nframe "); at != std::string::npos; at = recorded.text.find("\nframe ", at + 1)) ++waits;
  EXPECT_GT(waits, 20u);
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "shots"), fs::directory_iterator{})), waits);
}

// The computer's lines come from the time of day it reads: the replay gives it the recorded readings,
// whatever its own clock says.
TEST_F(Replay, TheComputersMovesFollowTheRecordedTimeOfDay) {
  const std::string script = Fixture("computer_7x7.keys");
  const Recorded early = RecordScript(script, nullptr, {9, 15, 0, 0});
  const Recorded late = RecordScript(script, nullptr, {17, 42, 13, 50});
  ASSERT_EQ(RunReplay(early.text), 0) << err_;
  ExpectSameFrame(early.run.finalFrame, dir_ / "final.png");
  ASSERT_EQ(RunReplay(late.text), 0) << err_;
  ExpectSameFrame(late.run.finalFrame, dir_ / "final.png");
  EXPECT_NE(early.run.finalFrame.pixels, late.run.finalFrame.pixels);  // else the test shows nothing
}

// The n-th frame line's hash changed: the replay stops there, names the key before it, and writes
// the frame it showed instead.
TEST_F(Replay, AChangedFrameHashIsCaughtAtItsKey) {
  const Recorded recorded = RecordScript(Fixture("human_5x5.keys"));
  std::string text = recorded.text;
  std::size_t at = 0;
  for (int n = 0; n < 12; ++n) at = text.find("\nframe ", at + 1);
  ASSERT_NE(at, std::string::npos);
  const std::size_t hashAt = text.find('\n', at + 1) - 16;
  text[hashAt] = text[hashAt] == '0' ? '1' : '0';
  // The keys before that wait, as the replay counts them.
  std::size_t keys = 0;
  for (std::size_t k = text.find("\nkey "); k != std::string::npos && k < at; k = text.find("\nkey ", k + 1)) ++keys;
  EXPECT_EQ(RunReplay(text), platform::recording::kReplayParted);
  const std::string line = std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n') + 1);
  EXPECT_NE(err_.find("after key " + std::to_string(keys) + " ("), std::string::npos) << err_;
  EXPECT_NE(err_.find("the frame shown at the wait for a key (line " + line + ") differs"), std::string::npos) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "final.png"));
}

struct BadCase {
  const char* name;
  std::function<std::string(const std::string&)> edit;  // from a good recording
  std::string error;                                    // what standard error says after the file name
};

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(Replay, BadRecordingsAreRefusedNamingTheLineAndWriteNothing) {
  const std::string good = RecordScript(Fixture("human_5x5.keys")).text;
  const std::size_t lines = static_cast<std::size_t>(std::count(good.begin(), good.end(), '\n'));
  const std::vector<BadCase> cases{
      {"empty", [](const std::string&) { return std::string(); }, "line 1: the recording is empty"},
      {"not a recording", [](const std::string&) { return std::string("wait 100\nkey A\n"); },
       "line 1: not a KORVANEL recording"},
      {"a later version", [](const std::string& t) { return ReplaceFirst(t, "korvanel-recording 1", "korvanel-recording 2"); },
       "line 1: version 2 is not one this program reads (it reads 1)"},
      {"keys after the end", [](const std::string& t) { return t + "key 999999 1.000 65 30\n"; },
       "line " + std::to_string(lines + 1) + ": `key` after the end of the game"},
      {"an unknown entry", [](const std::string& t) { return ReplaceFirst(t, "\ntime ", "\ntiem "); },
       "unknown entry `tiem`"},
      {"a character beyond a byte", [](const std::string& t) { return std::regex_replace(t, std::regex("\nkey (\\d+) ([0-9.]+) \\d+ "), "\nkey $1 $2 300 ", std::regex_constants::format_first_only); },
       "the character wants a whole number up to 255, not 300"},
      {"a field missing", [](const std::string& t) { return std::regex_replace(t, std::regex("\nframe (\\d+) [0-9.]+ "), "\nframe $1 ", std::regex_constants::format_first_only); },
       "`frame` wants STEP MS HASH"},
      {"a short hash", [](const std::string& t) { return std::regex_replace(t, std::regex("\nframe (\\d+) ([0-9.]+) [0-9a-f]{4}"), "\nframe $1 $2 ", std::regex_constants::format_first_only); },
       "the frame hash wants 16 hexadecimal digits, not "},
      {"a time of day out of range", [](const std::string& t) { return std::regex_replace(t, std::regex("\ntime (\\d+) \\d\\d:"), "\ntime $1 25:", std::regex_constants::format_first_only); },
       "the time of day wants HH:MM:SS.CC, not 25:"},
      {"steps out of order", [](const std::string& t) { return std::regex_replace(t, std::regex("\nkey \\d+ "), "\nkey 1 ", std::regex_constants::format_first_only); },
       "step 1 comes before step "},
      {"no start", [](const std::string& t) { return std::regex_replace(t, std::regex("\nstart [^\n]*"), ""); },
       "before the `start` line"},
      {"huge", [](const std::string& t) {
         std::string huge = t.substr(0, t.find("\nend ") + 1);
         const std::string filler = "# " + std::string(96, 'x') + "\n";
         while (huge.size() <= platform::recording::kMaxBytes) huge += filler;
         return huge;
       }, "MB, far beyond any game"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "final.png");
    WriteText(dir_ / "tones.txt", "kept");
    EXPECT_EQ(RunReplay(c.edit(good)), platform::recording::kBadRecording);
    const std::string prefix = "korvanel-headless: " + (dir_ / "game.rec").string() + ": line ";
    EXPECT_TRUE(err_.starts_with(prefix)) << err_;
    EXPECT_NE(err_.find(c.error), std::string::npos) << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "final.png"));
    EXPECT_EQ(ReadText(dir_ / "tones.txt"), "kept");
  }
}

// A recording that stops without an end (the program was killed) replays up to where it stops;
// so does one whose last line was cut off in the middle (a full disk, a kill while it was written).
TEST_F(Replay, ARecordingCutAtALineReplaysUpToThereAndSaysSo) {
  const std::string good = RecordScript(Fixture("human_5x5.keys")).text;
  const std::size_t frameAt = good.find("\nframe ", good.size() / 2) + 1;
  const std::string cut = good.substr(0, frameAt);
  const std::string lastWhole = std::to_string(std::count(cut.begin(), cut.end(), '\n'));
  EXPECT_EQ(RunReplay(cut), platform::recording::kRecordingRanOut);
  EXPECT_NE(err_.find("stops after line " + lastWhole + " without an `end`, where the game goes on: replayed up to there"),
            std::string::npos) << err_;
  ASSERT_EQ(RunReplay(cut, {"--shots", (dir_ / "whole").string()}), platform::recording::kRecordingRanOut);
  EXPECT_EQ(RunReplay(cut + "frame 12", {"--shots", (dir_ / "half").string()}), platform::recording::kRecordingRanOut);
  EXPECT_NE(err_.find("the last line (line " + std::to_string(std::stoul(lastWhole) + 1) +
                      ") is cut off, the recording unfinished; the game goes on after line " + lastWhole),
            std::string::npos) << err_;
  // Replayed exactly as far as the whole lines go.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "half"), fs::directory_iterator{}),
            std::distance(fs::directory_iterator(dir_ / "whole"), fs::directory_iterator{}));
}

// Ctrl+Break at a prompt ends the game with 255: recorded as it came, and replayed to the same end.
TEST_F(Replay, CtrlBreakIsRecordedAndEndsTheReplayAsItEndedTheGame) {
  const Recorded recorded = RecordScript("wait 100\nkey 1 1\nkey <Break>\n");
  ASSERT_EQ(recorded.run.exitCode, 255);
  EXPECT_TRUE(std::regex_search(recorded.text, std::regex("\nbreak (\\d+) [0-9.]+\nend \\d+ 255\n$"))) << recorded.text;
  EXPECT_EQ(RunReplay(recorded.text), 255) << err_;
}

// A full disk: every write fails, the game plays on to its end, and the end says so.
TEST(Recording, ADiskThatFillsLeavesTheGameGoingAndEndsWithAnError) {
  std::string error;
  platform::recording::LineSink full = platform::recording::FileSink("/dev/full", error);
  ASSERT_TRUE(full) << error;
  const Recorded recorded = RecordScript(Fixture("human_5x5.keys"), full);
  EXPECT_EQ(recorded.run.commandsLeft, 0u);  // the whole game was played, to its Esc
  EXPECT_EQ(recorded.run.exitCode, platform::recording::kIncompleteRecording);
  EXPECT_EQ(recorded.err, "korvanel: the recording game.rec is incomplete: it could not all be written\n");
}

// Every line written is one of the entries, and every key typed has its line.
TEST(Recording, ALineForEachInputAndEachWait) {
  const Recorded recorded = RecordScript("wait 100\nkey 1 1 2 Zed<Enter> 3\nkey A1B1\nkey <Esc>\n");
  const std::regex line("(#[^\n]*|korvanel-recording 1|start [^\n]+|display \\d+ [01]|time \\d+ \\d\\d:\\d\\d:\\d\\d\\.\\d\\d( \\d+)?|"
                        "key \\d+ \\d+\\.\\d{3} \\d+ \\d+|frame \\d+ \\d+\\.\\d{3} [0-9a-f]{16}|end \\d+ \\d+)");
  std::istringstream lines(recorded.text);
  int keys = 0;
  for (std::string l; std::getline(lines, l);) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    keys += l.starts_with("key ");
  }
  EXPECT_EQ(keys, 1 + 1 + 1 + 4 + 1 + 4 + 1);
  EXPECT_TRUE(recorded.text.ends_with(" 0\n") && recorded.text.find("\nend ") != std::string::npos);
}

}  // namespace

namespace {

// The built game: without a display it ends at once with exit code 1, and its recording says so,
// so the headless replay ends the same way.
TEST_F(Replay, TheGameRecordsARunWithoutADisplayAndItReplays) {
  const fs::path recording = dir_ / "no-display.rec";
  const std::string game = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + KORVANEL_GAME_BIN;
  const int status = std::system((game + " --record " + recording.string() + " 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = ReadText(recording);
  EXPECT_TRUE(text.starts_with("korvanel-recording 1\n# made by korvanel ")) << text;
  EXPECT_NE(text.find("\ndisplay 1 0\n"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nend \\d+ 1\n$"))) << text;
  EXPECT_EQ(RunReplay(text), 1) << err_;
  EXPECT_EQ(err_, "");

  // A recording that cannot be created stops the game before it starts.
  const int refused = std::system((game + " --record " + (dir_ / "no/such/dir.rec").string() + " 2>" +
                                   (dir_ / "err.txt").string()).c_str());
  EXPECT_EQ(WEXITSTATUS(refused), 73);
  EXPECT_TRUE(ReadText(dir_ / "err.txt").starts_with("korvanel: cannot write the recording ")) << ReadText(dir_ / "err.txt");
  // And one that cannot be read is not replayed in the window either.
  WriteText(dir_ / "bad.rec", "korvanel-recording 7\n");
  const int bad = std::system((game + " --replay " + (dir_ / "bad.rec").string() + " 2>" + (dir_ / "err.txt").string()).c_str());
  EXPECT_EQ(WEXITSTATUS(bad), platform::recording::kBadRecording);
  EXPECT_EQ(ReadText(dir_ / "err.txt"), "korvanel: " + (dir_ / "bad.rec").string() +
                                            ": line 1: version 7 is not one this program reads (it reads 1)\n");
}

}  // namespace

namespace {

// A run of equal readings is one entry handed out a step at a time, and the calls a replay allows
// stop it however many readings the file asks for.
TEST(ReplayCursor, HandsOutRepeatsOneStepAtATimeUpToItsCallLimit) {
  const platform::recording::Recording recorded = platform::recording::Parse(
      "korvanel-recording 1\nstart now\ntime 1 23:59:60.00 1000000\ntime 1000001 00:00:00.01 1000000\n");
  ASSERT_EQ(recorded.events.size(), 2u);
  platform::recording::ReplayCursor cursor(recorded, platform::ProgramInput(), 1'000'005);
  for (int i = 0; i < 1'000'000; ++i) ASSERT_EQ(cursor.Time().seconds, 60) << i;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(cursor.Time().hundredths, 1) << i;
  try {
    cursor.Time();
    FAIL() << "past the call limit";
  } catch (const platform::recording::ReplayStop& stop) {
    EXPECT_EQ(stop.exitCode, platform::recording::kReplayLimit);
    EXPECT_NE(stop.message.find("the replay reached the 1000005 calls its time limit allows"), std::string::npos)
        << stop.message;
  }
}

}  // namespace
