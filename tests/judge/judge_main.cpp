// korvanel-judge: the one judge that every front end's lane hands its captures to.
//   frame    a captured frame (any whole scale) against the headless runner's, a picture if not
//   sound    captured samples against the headless run's tone log
//   exit     the exit code a front end reported against the one wanted
//   plan     a key script as a driver plays it, one JSON object a line
//   move     the line a careful player takes on the board in a captured frame (any whole scale),
//            or "over" on the game-over screen: what a lane that plays against the computer types
// Each verdict is one "ok" or "FAIL" line; the exit code is 0 only if every verdict was ok, 64
// for a command line or a file that cannot be used.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/quote.h"
#include "tests/judge/board.h"
#include "tests/judge/judge.h"
#include "tests/judge/plan.h"
#include "tests/judge/report.h"
#include "tests/judge/scenario.h"
#include "tests/judge/text_file.h"
#include "tests/judge/unscale.h"

namespace {

using Flags = std::map<std::string, std::string>;

void Usage() {
  std::fprintf(stderr,
               "usage: korvanel-judge frame --lane NAME --captured FILE.png --expected FILE.png [--stars yes]\n"
               "                            [--name SHOT] [--pictures DIR]\n"
               "       korvanel-judge sound --lane NAME --samples FILE --tones FILE [--format s16|f32] [--rate HZ]\n"
               "                            [--late-start yes] [--device-clock yes]\n"
               "       korvanel-judge exit --lane NAME --code N --expected N\n"
               "       korvanel-judge plan --script FILE.keys\n"
               "       korvanel-judge move --size 5|7|9 --frame FILE.png\n");
}

// Returns a reference into flags, valid as long as the map is. The exception reaches main, which
// turns it into exit code 64.
const std::string& Need(const Flags& flags, const std::string& name) {
  const auto found = flags.find(name);
  if (found == flags.end()) throw std::invalid_argument("--" + name + " is needed");
  return found->second;
}

// Returns a copy, since fallback is often a temporary made at the call and a reference to it would
// dangle. A flag given with an empty value counts as given.
std::string Or(const Flags& flags, const std::string& name, const std::string& fallback) {
  const auto found = flags.find(name);
  return found == flags.end() ? fallback : found->second;
}

// An empty fallback marks the flag as required, so the message for a missing one comes from Need.
int Number(const Flags& flags, const std::string& name, const std::string& fallback) {
  const std::string text = fallback.empty() ? Need(flags, name) : Or(flags, name, fallback);
  std::size_t used = 0;
  int value = 0;
  try {
    // std::stoi stops at the first character it cannot use and reports how many it took: "4x"
    // gives 4 with used at 1 of 2, which the check below rejects. Text without a number, or with
    // one too large for an int, throws instead.
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The test for 0 is not covered by the other one: for an empty text both used and the size are
  // 0.
  if (used == 0 || used != text.size()) {
    throw std::invalid_argument("--" + name + " takes a whole number, not \"" + platform::Excerpt(text) + "\"");
  }
  return value;
}

judge::Image Png(const std::string& path) {
  auto image = judge::ReadPng(path);
  if (!image) throw std::runtime_error("cannot read the PNG \"" + platform::Excerpt(path, 200) + "\"");
  return std::move(*image);
}

// 1 means that something was judged and failed; 64 is kept for input that could not be judged.
int Result(const judge::Report& report) { return report.Failures() == 0 ? 0 : 1; }

int FrameCommand(const Flags& flags) {
  judge::Report report(Need(flags, "lane"));
  // Without --name the shot is called after the headless frame's file, so "shots/welcome.png"
  // gives "welcome". --expected is looked up even when --name is given, so its absence is reported
  // here.
  const std::string name = Or(flags, "name", std::filesystem::path(Need(flags, "expected")).stem().string());
  const judge::FrameVerdict verdict =
      judge::JudgeFrame(Png(Need(flags, "captured")), Png(Need(flags, "expected")), Or(flags, "stars", "no") == "yes");
  const std::string check = "frame " + platform::Excerpt(name);
  if (verdict.ok) {
    report.Pass(check, "as the headless runner's, " + verdict.detail);
    return 0;
  }
  std::string why = verdict.detail;
  const std::string pictures = Or(flags, "pictures", "");
  // A failed verdict may have no picture, as when the headless frame has the wrong size.
  if (!pictures.empty() && verdict.picture) {
    std::filesystem::create_directories(pictures);
    const std::string path = pictures + "/" + name + "-diff.png";
    // A picture that cannot be written only leaves its path out of the message; the verdict is
    // still reported as a failure.
    if (judge::WritePng(*verdict.picture, path)) why += "; captured | headless | difference in " + path;
  }
  report.Fail(check, why);
  return 1;
}

int SoundCommand(const Flags& flags) {
  judge::Report report(Need(flags, "lane"));
  const std::string format = Or(flags, "format", "s16");
  // Rejected here because the choice below takes everything but "s16" as floats.
  if (format != "s16" && format != "f32") throw std::invalid_argument("--format is s16 or f32");
  const int rate = Number(flags, "rate", "48000");
  if (rate < 8000 || rate > 384000) throw std::invalid_argument("--rate is from 8000 to 384000 Hz");
  const auto samples =
      judge::ReadSampleFile(Need(flags, "samples"), format == "s16" ? judge::SampleFormat::S16 : judge::SampleFormat::F32);
  judge::SoundOptions options;
  // Only the exact word "yes" switches an option on; any other value leaves it off.
  options.lateStart = Or(flags, "late-start", "no") == "yes";
  options.deviceClock = Or(flags, "device-clock", "no") == "yes";
  const std::string tones = judge::ReadTextFile(Need(flags, "tones"));
  for (const judge::Verdict& verdict : judge::JudgeSamples(samples, rate, tones, options)) {
    if (verdict.ok) {
      report.Pass(verdict.check, verdict.detail);
    } else {
      report.Fail(verdict.check, verdict.detail);
    }
  }
  return Result(report);
}

int ExitCommand(const Flags& flags) {
  judge::Report report(Need(flags, "lane"));
  const judge::Verdict verdict = judge::JudgeExit(Number(flags, "code", ""), Number(flags, "expected", ""));
  if (verdict.ok) {
    report.Pass(verdict.check, verdict.detail);
  } else {
    report.Fail(verdict.check, verdict.detail);
  }
  return Result(report);
}

int PlanCommand(const Flags& flags) {
  // The whole plan is built before anything is written, so a script that cannot be played leaves
  // standard output empty rather than holding half a plan.
  const std::string plan = judge::WebPlan(judge::ParseScenario(judge::ReadTextFile(Need(flags, "script"))));
  std::fwrite(plan.data(), 1, plan.size(), stdout);
  return 0;
}

int MoveCommand(const Flags& flags) {
  const int size = Number(flags, "size", "");
  if (size != 5 && size != 7 && size != 9) throw std::invalid_argument("--size is 5, 7 or 9");
  // The board is read from the unscaled frame, so the capture may be at any scale that Unscale can
  // undo. A failure here is an error with exit code 64, not a verdict.
  const judge::Unscaled unscaled = judge::Unscale(Png(Need(flags, "frame")));
  if (!unscaled.ok) throw std::invalid_argument("--frame: the scale cannot be undone: " + unscaled.error);
  const judge::Image& frame = unscaled.frame;
  // Has to be asked before the board is read: on the game-over screen there is no line to choose,
  // and the caller would get the error below instead of "over".
  if (judge::GameOver(frame)) {
    std::puts("over");
    return 0;
  }
  const auto line = judge::Board::Read(frame, size).Choose();
  if (!line) throw std::runtime_error("no line is left on the board, yet it is not the game-over screen");
  std::puts(judge::Keys(*line).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 64;
  }
  const std::string command = argv[1];
  Flags flags;
  // Flags come strictly in pairs of name and value, so the argument after a flag is its value
  // whatever it looks like.
  for (int i = 2; i < argc; i += 2) {
    const std::string flag = argv[i];
    // Refuses a word that does not begin with "--", a flag without a value and a repeated flag.
    // For "frame --lane x --captured", argc is 5 and the last flag is at 4, so i + 1 reaches argc.
    // Names are not checked here; a command sees just the ones it looks up.
    if (flag.rfind("--", 0) != 0 || i + 1 >= argc || flags.count(flag.substr(2)) != 0) {
      Usage();
      return 64;
    }
    flags[flag.substr(2)] = argv[i + 1];
  }
  // A new command needs its entry here and its line in Usage.
  const std::map<std::string, std::function<int(const Flags&)>> commands = {
      {"frame", FrameCommand}, {"sound", SoundCommand}, {"exit", ExitCommand},
      {"plan", PlanCommand},   {"move", MoveCommand},
  };
  const auto found = commands.find(command);
  if (found == commands.end()) {
    Usage();
    return 64;
  }
  // Bad flags, unreadable files and scripts that do not parse all arrive here as exceptions, which
  // keeps 64 apart from the 1 of a failed verdict.
  try {
    return found->second(flags);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvanel-judge %s: %s\n", platform::Excerpt(command).c_str(), error.what());
    return 64;
  }
}
