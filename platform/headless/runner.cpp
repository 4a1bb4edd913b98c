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

constexpr const char* kUsage =
    "usage: korvanel-headless SCRIPT [--start HH:MM:SS.CC] [--shots DIR] [--final FILE.png]\n"
    "                         [--tones FILE] [--time-limit MS]\n"
    "SCRIPT - reads the script from standard input. The virtual clock stops at --time-limit,\n"
    "3600000 ms (one hour) unless given.\n";

// A message quotes at most this much of a path, and of a whole message.
constexpr std::size_t kPathBytes = 80;
constexpr std::size_t kMessageBytes = 300;

struct Arguments {
  std::string script;
  Options options;
  std::optional<std::string> shotsDir;
  std::optional<std::string> finalPng;
  std::optional<std::string> tonesFile;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<int> Number(const std::string& text, int lowest, int highest) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int value = std::stoi(text);
  if (value < lowest || value > highest) return {};
  return value;
}

// HH:MM:SS.CC, the hundredths optional.
TimeOfDay ParseStart(const std::string& text) {
  const auto bad = [&] { return UsageError("--start wants HH:MM:SS.CC, not " + Excerpt(text)); };
  if (text.size() != 8 && text.size() != 11) throw bad();
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) throw bad();
  const auto h = Number(text.substr(0, 2), 0, 23);
  const auto m = Number(text.substr(3, 2), 0, 59);
  const auto s = Number(text.substr(6, 2), 0, 59);
  const auto c = text.size() == 11 ? Number(text.substr(9, 2), 0, 99) : std::optional<int>(0);
  if (!h || !m || !s || !c) throw bad();
  return TimeOfDay{*h, *m, *s, *c};
}

std::uint64_t ParseTimeLimit(const std::string& text) {
  const auto bad = [&] { return UsageError("--time-limit wants 1 to 10^12 milliseconds, not " + Excerpt(text)); };
  if (text.empty() || text.size() > 13 || text.find_first_not_of("0123456789") != std::string::npos) throw bad();
  const std::uint64_t ms = std::stoull(text);
  if (ms == 0 || ms > kMaxTimeLimitMs) throw bad();
  return ms;
}

// An output's name: a path that names nothing would quietly write nothing.
std::string OutputName(const std::string& option, const std::string& value) {
  if (value.empty()) throw UsageError(option + " wants a name, not an empty one");
  return value;
}

Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  parsed.options.timeLimitMs = kDefaultTimeLimitMs;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(Excerpt(arg) + " wants a value");
      return args[++i];
    };
    if (arg == "--start") {
      parsed.options.startTime = ParseStart(value());
    } else if (arg == "--shots") {
      parsed.shotsDir = OutputName(arg, value());
    } else if (arg == "--final") {
      parsed.finalPng = OutputName(arg, value());
    } else if (arg == "--tones") {
      parsed.tonesFile = OutputName(arg, value());
    } else if (arg == "--time-limit") {
      parsed.options.timeLimitMs = ParseTimeLimit(value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + Excerpt(arg));
    } else if (haveScript) {
      throw UsageError("one script only");
    } else {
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
  char buffer[1 << 16];
  errno = 0;
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw UsageError("cannot read the script from " + what + ": " + std::strerror(errno));
  return text;
}

std::string ReadScript(const std::string& name, std::istream& in) {
  if (name == "-") return ReadAll(in, "standard input");
  const std::string quoted = Excerpt(name, kPathBytes);
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) throw UsageError("cannot read the script " + quoted + ": a folder");
  std::ifstream file(name, std::ios::binary);
  if (!file) throw UsageError("cannot read the script " + quoted + ": " + std::strerror(errno));
  return ReadAll(file, quoted);
}

std::filesystem::path Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path) : canonical;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return Canonical(a) == Canonical(b) || std::filesystem::equivalent(a, b, error);
}

// Refuses outputs that would overwrite one another, or that name a folder.
void CheckOutputs(const Arguments& args, const std::vector<ScriptCommand>& script) {
  std::vector<std::pair<std::string, std::string>> files;  // option, path
  if (args.finalPng) files.emplace_back("--final", *args.finalPng);
  if (args.tonesFile) files.emplace_back("--tones", *args.tonesFile);
  for (const auto& [option, path] : files) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      throw UsageError(option + " names a folder: " + Excerpt(path, kPathBytes));
    }
  }
  if (files.size() == 2 && SameFile(files[0].second, files[1].second)) {
    throw UsageError("--final and --tones name the same file " + Excerpt(files[0].second, kPathBytes));
  }
  if (!args.shotsDir) return;
  const std::filesystem::path shots = Canonical(*args.shotsDir);
  std::unordered_set<std::string> names;
  for (const ScriptCommand& command : script) {
    if (command.kind == ScriptCommand::Kind::Shot) names.insert(command.shotName);
  }
  for (const auto& [option, path] : files) {
    const std::filesystem::path file = Canonical(path);
    if (file.parent_path() == shots && file.extension() == ".png" && names.count(file.stem().string()) != 0) {
      throw UsageError(option + " names the file of shot " + Excerpt(file.stem().string()) + " in --shots");
    }
  }
}

// The first command that the time limit keeps from ever happening, if any.
void WarnBeyondTimeLimit(const std::vector<ScriptCommand>& script, std::uint64_t limitMs, std::ostream& err) {
  for (const ScriptCommand& command : script) {
    if (command.earliestMs > limitMs) {
      err << "korvanel-headless: line " << command.line << " is due at " << command.earliestMs
          << " ms at the earliest, past the time limit of " << limitMs
          << " ms: the run ends there (--time-limit raises it)\n";
      return;
    }
  }
}

class Outputs {
 public:
  Outputs(const Arguments& args, std::ostream& err) : args_(args), err_(err) {}

  // Makes the shots' folder; false when it cannot be made.
  bool Prepare() {
    if (!args_.shotsDir) return true;
    std::error_code error;
    std::filesystem::create_directories(*args_.shotsDir, error);
    if (!error && std::filesystem::is_directory(*args_.shotsDir, error)) return true;
    Failed(*args_.shotsDir, error ? error.message() : "not a folder");
    return false;
  }

  void Shot(const Screenshot& shot) {
    if (!args_.shotsDir) return;
    const std::string path = (std::filesystem::path(*args_.shotsDir) / (shot.name + ".png")).string();
    std::string why;
    if (!WritePng(shot.frame, path, &why)) Failed(path, why);
  }

  // The final frame and the tone log; true when every output was written.
  bool Finish(const RunResult& result) {
    std::string why;
    if (args_.finalPng && !WritePng(result.finalFrame, *args_.finalPng, &why)) Failed(*args_.finalPng, why);
    if (args_.tonesFile) {
      why = WriteWholeFile(*args_.tonesFile, ToneLogText(result.tones));
      if (!why.empty()) Failed(*args_.tonesFile, why);
    }
    return ok_;
  }

 private:
  void Failed(const std::string& path, const std::string& why) {
    err_ << "korvanel-headless: cannot write " << Excerpt(path, kPathBytes) << ": " << why << '\n';
    ok_ = false;
  }

  const Arguments& args_;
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

  Outputs outputs(parsed, err);
  if (!outputs.Prepare()) return kOutputError;
  parsed.options.onShot = [&outputs](const Screenshot& shot) { outputs.Shot(shot); };
  const RunResult result = Run(std::move(script), program, parsed.options);
  const std::uint64_t endMs = result.endMicros / 1000;
  if (result.exitCode == kScriptRanOut) err << "korvanel-headless: the script ran out at " << endMs << " ms\n";
  if (result.exitCode == kTimeLimit) err << "korvanel-headless: time limit reached at " << endMs << " ms\n";
  if (result.commandsLeft != 0) {
    err << "korvanel-headless: the run ended with " << result.commandsLeft << " script command(s) unused\n";
  }
  return outputs.Finish(result) ? result.exitCode : kOutputError;
}

}  // namespace

int RunnerMain(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
               std::ostream& err) {
  // Whatever fails inside the run (memory, a fault of ours) ends it with a message, never with an
  // exception that aborts the process and leaves nothing written.
  try {
    return Main(args, program, in, err);
  } catch (const std::bad_alloc&) {
    err << "korvanel-headless: out of memory\n";
  } catch (const std::exception& e) {
    err << "korvanel-headless: " << Excerpt(e.what(), kMessageBytes) << '\n';
  }
  return kInternalError;
}

}  // namespace platform::headless
