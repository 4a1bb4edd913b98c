// The runner's options, the script read from a file or standard input, and the outputs: each
// shot written as it is taken, the final frame and the tone log once the run has ended.
#include "platform/headless/runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "platform/headless/headless.h"
#include "platform/headless/output_file.h"
#include "platform/quote.h"

namespace platform::headless {

namespace {

// Runs one program under a key script and turns the outcome into files, messages and an exit code.
// RunnerMain wraps Main, which parses the arguments, reads and parses the script, checks that the
// outputs do not clash, and only then starts the run. Shots reach Outputs through a callback while
// the program runs; the final frame and the tones are taken from the result afterwards. A write
// that fails is reported and remembered, and the run goes on.
constexpr const char* kUsage =
    "usage: korvanel-headless SCRIPT [--start HH:MM:SS.CC] [--shots DIR] [--final FILE.png]\n"
    "                         [--tones FILE] [--time-limit MS]\n"
    "SCRIPT - reads the script from standard input. The virtual clock stops at --time-limit,\n"
    "3600000 ms (one hour) unless given.\n";

// A message quotes at most this much of a path, and of a whole message.
constexpr std::size_t kPathBytes = 80;
constexpr std::size_t kMessageBytes = 300;

// Main's Outputs object keeps a reference to the outputs member, so the Arguments must outlive it.
struct Arguments {
  std::string script;
  Options options;
  OutputNames outputs;
};

// Thrown for faults that Main answers with the usage text. A script that does not parse throws
// std::invalid_argument instead and gets its message without that text.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The length and digit checks come before std::stoi, so it can neither throw nor overflow. With
// bounds 0 and 59, "07" gives 7 and "60" gives nothing.
std::optional<int> Number(const std::string& text, int lowest, int highest) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int value = std::stoi(text);
  if (value < lowest || value > highest) return {};
  return value;
}

// HH:MM:SS.CC, the hundredths optional.
TimeOfDay ParseStart(const std::string& text) {
  const auto bad = [&] { return UsageError("--start wants HH:MM:SS.CC, not " + Excerpt(text)); };
  // Only 8 (HH:MM:SS) or 11 (with .CC) characters pass, which makes the fixed indexes and substr
  // calls below valid.
  if (text.size() != 8 && text.size() != 11) throw bad();
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) throw bad();
  const auto h = Number(text.substr(0, 2), 0, 23);
  const auto m = Number(text.substr(3, 2), 0, 59);
  const auto s = Number(text.substr(6, 2), 0, 59);
  // Without hundredths the value is 0, so "09:05:07" becomes {9, 5, 7, 0}.
  const auto c = text.size() == 11 ? Number(text.substr(9, 2), 0, 99) : std::optional<int>(0);
  if (!h || !m || !s || !c) throw bad();
  return TimeOfDay{*h, *m, *s, *c};
}

// Options and the script name may come in any order, and an option given twice keeps its last
// value.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  parsed.options.timeLimitMs = kDefaultTimeLimitMs;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not read it again as an argument. The value is
    // taken as it is, even when it begins with '-'.
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(Excerpt(arg) + " wants a value");
      return args[++i];
    };
    if (arg == "--start") {
      parsed.options.startTime = ParseStart(value());
    } else if (arg == "--shots") {
      parsed.outputs.shotsDir = value();
    } else if (arg == "--final") {
      parsed.outputs.finalPng = value();
    } else if (arg == "--tones") {
      parsed.outputs.tonesFile = value();
    } else if (arg == "--time-limit") {
      if (const std::string why = ParseTimeLimit(value(), parsed.options.timeLimitMs); !why.empty()) throw UsageError(why);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + Excerpt(arg));
    } else if (haveScript) {
      throw UsageError("one script only");
    } else {
      // A lone "-" also arrives here, because the option test above wants more than one character;
      // ReadScript takes it as standard input.
      parsed.script = arg;
      haveScript = true;
    }
  }
  if (!haveScript) throw UsageError("no script given");
  return parsed;
}

// All of the stream. A stream that fails (a folder, a closed standard input) is an error, not an
// empty script.
std::string ReadAll(std::istream& in, const std::string& what) {
  std::string text;
  // The last block is usually short: read then fails with gcount above zero, and its bytes are
  // still appended. 70000 bytes arrive as 65536 and then 4464.
  char buffer[1 << 16];
  errno = 0;
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
  // The test is bad(), not fail(), because reaching the end of the input sets the fail bit too.
  if (in.bad()) throw UsageError("cannot read the script from " + what + ": " + std::strerror(errno));
  return text;
}

std::string ReadScript(const std::string& name, std::istream& in) {
  if (name == "-") return ReadAll(in, "standard input");
  const std::string quoted = Excerpt(name, kPathBytes);
  std::error_code error;
  // Tested before opening, since on some systems a folder opens and fails only when read. The
  // error argument keeps is_directory from throwing; a missing file gives false and is reported by
  // the open below.
  if (std::filesystem::is_directory(name, error)) throw UsageError("cannot read the script " + quoted + ": a folder");
  std::ifstream file(name, std::ios::binary);
  if (!file) throw UsageError("cannot read the script " + quoted + ": " + std::strerror(errno));
  return ReadAll(file, quoted);
}

// Refuses outputs that would overwrite one another, or that name a folder.
void CheckOutputs(const Arguments& args, const std::vector<ScriptCommand>& script) {
  std::unordered_set<std::string> names;
  for (const ScriptCommand& command : script) {
    if (command.kind == ScriptCommand::Kind::Shot) names.insert(command.shotName);
  }
  const std::string conflict =
      OutputConflict(args.outputs, [&names](const std::string& stem) { return names.count(stem) != 0; });
  if (!conflict.empty()) throw UsageError(conflict);
}

// The first command that the time limit keeps from ever happening, if any.
void WarnBeyondTimeLimit(const std::vector<ScriptCommand>& script, std::uint64_t limitMs, std::ostream& err) {
  // ParseScript gives commands earliest times that never decrease, so once one is past the limit
  // the rest are too, and one warning is enough. A command due exactly at the limit is not warned
  // about.
  for (const ScriptCommand& command : script) {
    if (command.earliestMs > limitMs) {
      err << "korvanel-headless: line " << command.line << " is due at " << command.earliestMs
          << " ms at the earliest, past the time limit of " << limitMs
          << " ms: the run ends there (--time-limit raises it)\n";
      return;
    }
  }
}

// Call Prepare before the run, Shot during it and Finish after it. A failure in any of them clears
// ok_, which is not set again.
class Outputs {
 public:
  Outputs(const OutputNames& names, std::ostream& err) : names_(names), err_(err) {}

  // Makes the shots' folder; false when it cannot be made.
  bool Prepare() {
    if (!names_.shotsDir) return true;
    const std::string why = PrepareShotsDir(*names_.shotsDir);
    if (!why.empty()) Failed(*names_.shotsDir, why);
    return why.empty();
  }

  void Shot(const Screenshot& shot) {
    if (!names_.shotsDir) return;
    // The extension is appended, not replaced, so a shot named "v1.2" becomes "v1.2.png" and keeps
    // its ".2".
    const std::string path = (std::filesystem::path(*names_.shotsDir) / (shot.name + ".png")).string();
    std::string why;
    if (!WritePng(shot.frame, path, &why, OutputPlace::kInShots)) Failed(path, why);
  }

  // The final frame and the tone log; true when every output was written.
  bool Finish(const RunResult& result) {
    // The tone log is still attempted when the final frame fails, and the result also counts shots
    // that failed earlier.
    std::string why;
    if (names_.finalPng && !WritePng(result.finalFrame, *names_.finalPng, &why)) Failed(*names_.finalPng, why);
    if (names_.tonesFile) {
      why = WriteWholeFile(*names_.tonesFile, ToneLogText(result.tones));
      if (!why.empty()) Failed(*names_.tonesFile, why);
    }
    return ok_;
  }

 private:
  void Failed(const std::string& path, const std::string& why) {
    err_ << "korvanel-headless: " << CannotWrite(path, why) << '\n';
    ok_ = false;
  }

  const OutputNames& names_;
  std::ostream& err_;
  bool ok_ = true;
};

int Main(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
         std::ostream& err) {
  Arguments parsed;
  std::vector<ScriptCommand> script;
  try {
    parsed = Parse(args);
    const std::string text = ReadScript(parsed.script, in);
    try {
      // A try of its own, so that a parse error is reported under the script's name.
      script = ParseScript(text);
    } catch (const std::invalid_argument& e) {
      err << "korvanel-headless: " << Excerpt(parsed.script, kPathBytes) << ": " << Excerpt(e.what(), kMessageBytes)
          << '\n';
      return kUsageError;
    }
    CheckOutputs(parsed, script);
  } catch (const UsageError& e) {
    err << "korvanel-headless: " << Excerpt(e.what(), kMessageBytes) << '\n' << kUsage;
    return kUsageError;
  }
  WarnBeyondTimeLimit(script, parsed.options.timeLimitMs, err);

  Outputs outputs(parsed.outputs, err);
  // A folder that cannot be made ends things here, before the program has run at all.
  if (!outputs.Prepare()) return kOutputError;
  // Captures outputs by reference, which holds because outputs lives until Main returns, after Run
  // is done.
  parsed.options.onShot = [&outputs](const Screenshot& shot) { outputs.Shot(shot); };
  // The script is moved away here; whatever needs its commands must come earlier, as the warning
  // does.
  const RunResult result = Run(std::move(script), program, parsed.options);
  const std::uint64_t endMs = result.endMicros / 1000;
  if (result.exitCode == kScriptRanOut) err << "korvanel-headless: the script ran out at " << endMs << " ms\n";
  if (result.exitCode == kTimeLimit) err << "korvanel-headless: time limit reached at " << endMs << " ms\n";
  if (result.commandsLeft != 0) {
    err << "korvanel-headless: the run ended with " << result.commandsLeft << " script command(s) unused\n";
  }
  // A failed output outranks the run's own exit code.
  return outputs.Finish(result) ? result.exitCode : kOutputError;
}

}  // namespace

// Leaves ms untouched when it refuses the text. The largest limit, 10^12, has 13 digits, so the
// length check admits it and still keeps std::stoull within 64 bits.
std::string ParseTimeLimit(const std::string& text, std::uint64_t& ms) {
  const std::string bad = "--time-limit wants 1 to 10^12 milliseconds, not " + Excerpt(text);
  if (text.empty() || text.size() > 13 || text.find_first_not_of("0123456789") != std::string::npos) return bad;
  const std::uint64_t value = std::stoull(text);
  if (value == 0 || value > kMaxTimeLimitMs) return bad;
  ms = value;
  return "";
}

int RunnerMain(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
               std::ostream& err) {
  // Whatever fails inside the run (memory, a fault of ours) ends it with a message, never with an
  // exception that aborts the process and leaves nothing written.
  try {
    // Among the handlers below, bad_alloc must stay ahead of std::exception, its base class, or
    // its own message would not be reached.
    return Main(args, program, in, err);
  } catch (const std::bad_alloc&) {
    err << "korvanel-headless: out of memory\n";
  } catch (const std::exception& e) {
    err << "korvanel-headless: " << Excerpt(e.what(), kMessageBytes) << '\n';
  }
  return kInternalError;
}

}  // namespace platform::headless
