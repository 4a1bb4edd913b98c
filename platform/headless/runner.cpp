// The runner's options, the script read from a file or standard input, and the outputs written
// once the run has ended.
#include "platform/headless/runner.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/headless/headless.h"

namespace platform::headless {

namespace {

constexpr const char* kUsage =
    "usage: korvanel-headless SCRIPT [--start HH:MM:SS.CC] [--shots DIR] [--final FILE.png]\n"
    "                         [--tones FILE] [--time-limit MS]\n"
    "SCRIPT - reads the script from standard input.\n";

struct Arguments {
  std::string script;
  Options options;
  std::string shotsDir;
  std::string finalPng;
  std::string tonesFile;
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
  const auto bad = [&] { return UsageError("--start wants HH:MM:SS.CC, not " + text); };
  if (text.size() != 8 && text.size() != 11) throw bad();
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) throw bad();
  const auto h = Number(text.substr(0, 2), 0, 23);
  const auto m = Number(text.substr(3, 2), 0, 59);
  const auto s = Number(text.substr(6, 2), 0, 59);
  const auto c = text.size() == 11 ? Number(text.substr(9, 2), 0, 99) : std::optional<int>(0);
  if (!h || !m || !s || !c) throw bad();
  return TimeOfDay{*h, *m, *s, *c};
}

std::uint64_t ParseMs(const std::string& text) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("--time-limit wants a number of milliseconds, not " + text);
  }
  return std::stoull(text);
}

Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(arg + " wants a value");
      return args[++i];
    };
    if (arg == "--start") {
      parsed.options.startTime = ParseStart(value());
    } else if (arg == "--shots") {
      parsed.shotsDir = value();
    } else if (arg == "--final") {
      parsed.finalPng = value();
    } else if (arg == "--tones") {
      parsed.tonesFile = value();
    } else if (arg == "--time-limit") {
      parsed.options.timeLimitMs = ParseMs(value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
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

std::string ReadScript(const std::string& name, std::istream& in) {
  std::ostringstream text;
  if (name == "-") {
    text << in.rdbuf();
  } else {
    std::ifstream file(name, std::ios::binary);
    if (!file) throw UsageError("cannot read " + name);
    text << file.rdbuf();
  }
  return text.str();
}

bool WriteOutputs(const Arguments& args, const RunResult& result, std::ostream& err) {
  bool ok = true;
  const auto failed = [&](const std::string& path) {
    err << "korvanel-headless: cannot write " << path << '\n';
    ok = false;
  };
  if (!args.shotsDir.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(args.shotsDir, ignored);
    for (const Screenshot& shot : result.shots) {
      const std::string path = (std::filesystem::path(args.shotsDir) / (shot.name + ".png")).string();
      if (!WritePng(shot.frame, path)) failed(path);
    }
  }
  if (!args.finalPng.empty() && !WritePng(result.finalFrame, args.finalPng)) failed(args.finalPng);
  if (!args.tonesFile.empty()) {
    std::ofstream tones(args.tonesFile, std::ios::binary);
    tones << ToneLogText(result.tones);
    if (!tones.flush()) failed(args.tonesFile);
  }
  return ok;
}

}  // namespace

int RunnerMain(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
               std::ostream& err) {
  Arguments parsed;
  RunResult result;
  try {
    parsed = Parse(args);
    const std::string script = ReadScript(parsed.script, in);
    result = Run(script, program, parsed.options);
  } catch (const UsageError& e) {
    err << "korvanel-headless: " << e.what() << '\n' << kUsage;
    return kUsageError;
  } catch (const std::invalid_argument& e) {  // the script does not parse
    err << "korvanel-headless: " << parsed.script << ": " << e.what() << '\n';
    return kUsageError;
  }
  const std::uint64_t endMs = result.endMicros / 1000;
  if (result.exitCode == kScriptRanOut) err << "korvanel-headless: the script ran out at " << endMs << " ms\n";
  if (result.exitCode == kTimeLimit) err << "korvanel-headless: time limit reached at " << endMs << " ms\n";
  if (result.commandsLeft != 0) {
    err << "korvanel-headless: the run ended with " << result.commandsLeft << " script command(s) unused\n";
  }
  return WriteOutputs(parsed, result, err) ? result.exitCode : kOutputError;
}

}  // namespace platform::headless
