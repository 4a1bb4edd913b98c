// The fuzz targets' checks of the runner's input handling.
#include "tests/fuzz/input_checks.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/headless/headless.h"
#include "platform/headless/replay_runner.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "platform/quote.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replay.h"

namespace reliability {

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

// A message may quote a path and a short excerpt: lines far longer copy their input.
constexpr std::size_t kLongestMessageLine = 400;

// A path given on the fuzzer's command line, moved under the sandbox: its blank, "." and ".."
// components dropped, so that it cannot climb out. A path of none of those names the sandbox. The
// empty name stays, and "-" where it stands for standard input.
std::string Sandboxed(const std::string& path, const fs::path& sandbox, bool dashIsInput) {
  if (path.empty() || (dashIsInput && path == "-")) return path;
  fs::path inside = sandbox;
  // The path is taken apart at each slash and the pieces are put back one at a time. No piece
  // holds a slash, so none can be absolute, and appending it cannot replace the sandbox. ".." is
  // dropped, not resolved: "/a/../b" becomes a/b under the sandbox.
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) {
    if (!part.empty() && part != "." && part != "..") inside /= part;
  }
  return inside.string();
}

// Draws, sounds and waits a little between keys, three times: enough to take shots of changing
// frames and to log tones, and short whatever the script says.
void SmallProgram() {
  for (int i = 0; i < 3; ++i) {
    platform::Screen().Set(10 * i, 10 * i, 4 + i);
    Sound(400 + 100 * i);
    Delay(20);
    NoSound();
    ReadKey();
  }
}

bool IsPng(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[8] = {};
  // A missing file, or one of fewer than eight bytes, fails the read and counts as no PNG.
  return file.read(magic, sizeof magic) && std::string(magic, sizeof magic) == "\x89PNG\r\n\x1a\n";
}

// The runner's temporary files are regular files named ".NAME.PID-N" beside their outputs. A folder
// made for --shots, or an output the command line names, may be called so too: the fuzzer learns
// the PID from this very comparison.
bool IsLeftTemporary(const fs::directory_entry& entry, const CommandLine& line) {
  const std::string name = entry.path().filename().string();
  const std::string marker = "." + std::to_string(getpid()) + "-";
  // The last marker counts, since NAME may hold the same text itself. NAME needs at least one
  // character after the leading dot, so the marker stands at index 2 or later: in ".a.123-0", with
  // PID 123, it stands at 2.
  const std::size_t at = name.rfind(marker);
  if (!name.starts_with(".") || at == std::string::npos || at < 2) return false;
  const std::string number = name.substr(at + marker.size());
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::error_code error;
  // symlink_status looks at the entry itself, so a link to a regular file is not taken for a
  // temporary one.
  if (!fs::is_regular_file(entry.symlink_status(error))) return false;
  for (const auto& output : {line.finalPng, line.tonesFile}) {
    // Compares the files themselves, so another spelling of the same path still matches. An output
    // that does not exist gives an error and false, and so excuses nothing.
    if (output && fs::equivalent(*output, entry.path(), error)) return false;
  }
  return true;
}

}  // namespace

std::string MessageFault(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > kLongestMessageLine) return "a message line of " + std::to_string(line.size()) + " bytes";
    // Where char is signed, bytes from 0x80 up are negative and caught by the first test; where it
    // is unsigned, the second catches them. Tabs count as raw too; the newline does not, as
    // getline has removed it.
    const auto raw = std::find_if(line.begin(), line.end(), [](char c) { return c < 0x20 || c >= 0x7F; });
    if (raw != line.end()) {
      return "a raw byte " + std::to_string(static_cast<unsigned char>(*raw)) + " in the message " +
             platform::Excerpt(line, 120);
    }
  }
  return "";
}

std::string ScriptFaults(const std::string& text) {
  std::vector<headless::ScriptCommand> commands;
  try {
    commands = headless::ParseScript(text);
  } catch (const std::invalid_argument& e) {
    const std::string message = e.what();
    int line = 0;
    std::size_t digits = 0;
    if (message.rfind("line ", 0) == 0) line = std::stoi(message.substr(5), &digits);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (digits == 0 || message.compare(5 + digits, 2, ": ") != 0 || line < 1 || line > lines) {
      return "a refusal that names no line of the script: " + platform::Excerpt(message, 120);
    }
    return MessageFault(message);
  } catch (const std::exception& e) {
    return std::string("ParseScript threw something else than std::invalid_argument: ") + e.what();
  }
  std::unordered_set<std::string> shots;
  int lastLine = 0;
  std::uint64_t lastEarliest = 0;
  for (const headless::ScriptCommand& c : commands) {
    const std::string where = "line " + std::to_string(c.line) + ": ";
    if (c.line <= lastLine) return where + "commands out of the order of their lines";
    // Equal times pass, as an untimed command may be due together with the one above it.
    if (c.earliestMs < lastEarliest) return where + "a command due before the one above it";
    if (c.kind == headless::ScriptCommand::Kind::Keys && c.keys.empty()) return where + "a key command without keys";
    if (c.kind == headless::ScriptCommand::Kind::Shot && (c.shotName.empty() || !shots.insert(c.shotName).second)) {
      return where + "a shot without a name of its own";
    }
    lastLine = c.line;
    lastEarliest = c.earliestMs;
  }
  return "";
}

CommandLine CommandLineFromBytes(const std::uint8_t* bytes, std::size_t size, const fs::path& sandbox) {
  CommandLine line;
  if (size == 0) return line;
  const std::string data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::vector<std::string> raw;
  std::size_t start = 0;
  // A first byte of 12 asks for two arguments. If the NUL bytes run out sooner, start stays where
  // it is and the unfinished argument becomes standard input instead.
  for (int count = bytes[0] % 10; count > 0; --count) {
    const std::size_t end = data.find('\0', start);
    if (end == std::string::npos) break;
    raw.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  line.input = data.substr(start);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string& arg = raw[i];
    const bool takesValue = arg == "--start" || arg == "--time-limit";
    const bool takesPath = arg == "--shots" || arg == "--final" || arg == "--tones";
    line.args.push_back(arg);
    // An option that comes last goes to the runner without its value. Otherwise the next argument
    // is used up as the value even if it looks like an option: "--final" "--tones" writes a file
    // called "--tones" in the sandbox and sets no tone log.
    if ((takesValue || takesPath) && i + 1 < raw.size()) {
      const std::string value = takesPath ? Sandboxed(raw[++i], sandbox, false) : raw[++i];
      line.args.push_back(value);
      if (arg == "--final") line.finalPng = value;
      if (arg == "--tones") line.tonesFile = value;
    } else if (!arg.starts_with("-") || arg == "-") {
      // Replaces the argument just added. Unknown options keep their text, so the runner meets
      // them as given.
      line.args.back() = Sandboxed(arg, sandbox, true);  // the script's name
    }
  }
  return line;
}

std::string CommandLineFaults(const CommandLine& line, const fs::path& sandbox) {
  std::istringstream in(line.input);
  std::ostringstream err;
  const int code = headless::RunnerMain(line.args, SmallProgram, in, err);
  const std::string messages = err.str();
  const auto with = [&](const std::string& fault) { return fault + "; exit code " + std::to_string(code) + "; said:\n" +
                                                           platform::Excerpt(messages, 2000); };
  // A script that runs out and a time limit reached are orderly ends too: the outputs asked for
  // are checked after them as after code 0.
  const bool ranWell = code == 0 || code == headless::kScriptRanOut || code == headless::kTimeLimit;
  if (!ranWell && code != headless::kUsageError && code != headless::kOutputError) return with("an exit code of none of ours");
  if (const std::string fault = MessageFault(messages); !fault.empty()) return with(fault);
  if (ranWell && line.finalPng && !IsPng(*line.finalPng)) return with("no PNG at --final after a run that ended well");
  if (ranWell && line.tonesFile && !fs::is_regular_file(*line.tonesFile)) return with("no tone log after a run that ended well");
  std::error_code error;
  // The error_code forms keep a folder that cannot be read from throwing; the walk just stops
  // there.
  for (auto entry = fs::recursive_directory_iterator(sandbox, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    if (IsLeftTemporary(*entry, line)) return with("a temporary file left: " + entry->path().filename().string());
  }
  return "";
}

std::string RecordGame(const std::string& script) {
  std::string text;
  std::ostringstream err;
  const platform::recording::LineSink sink = [&text](const std::string& line) {
    text += line;
    return true;
  };
  // Kept outside the program because the exit code is noted after the run, and because the
  // installed backend is a bare pointer that does not keep the recorder alive.
  std::unique_ptr<platform::recording::RecordingBackend> recorder;
  const auto program = [&] {
    // Made once the program is running, so that it wraps the backend in place at that moment. This
    // must come before InstallBackend, or the recorder would wrap itself.
    recorder = std::make_unique<platform::recording::RecordingBackend>(platform::CurrentBackend(), sink, "seed.rec", err);
    recorder->Begin("korvanel-fuzz-seeds", "2026-12-22 12:00:00");
    platform::InstallBackend(recorder.get());
    RunGame();
  };
  // The game state outlives a run, so a game played earlier in this process would otherwise leak
  // into the recording.
  ResetGameState();
  const headless::RunResult run = headless::Run(script, program);
  // The recorder exists only once the program has started, so this cannot move above the run.
  recorder->NoteExit(run.exitCode);
  return text;
}

std::string RecordingFaults(const std::string& text, const fs::path& sandbox) {
  namespace recording = platform::recording;
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  try {
    const recording::Recording parsed = recording::Parse(text);
    if (parsed.events.size() > lines) {
      return std::to_string(parsed.events.size()) + " entries from " + std::to_string(lines) + " lines";
    }
  } catch (const recording::BadRecording& e) {
    if (e.line < 1 || e.line > lines) return "a refusal that names no line of the recording: " + platform::Excerpt(e.what(), 120);
    // A proper refusal ends the check here; only a text that parses goes on to be replayed.
    return MessageFault(e.what());
  } catch (const std::exception& e) {
    return std::string("Parse threw something else than BadRecording: ") + platform::Excerpt(e.what(), 120);
  }
  const fs::path file = sandbox / "game.rec";
  {
    // Binary, so that the replay reads the very bytes that were parsed. The inner block closes the
    // file before ReplayMain opens it.
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) return "cannot write " + file.string();
  }
  std::ostringstream err;
  // Each replay must start from the same state, whatever the input before it left behind.
  ResetGameState();
  const int code = headless::ReplayMain({"--replay", file.string(), "--time-limit", kReplayTimeLimitMs}, [] { RunGame(); },
                                        err);
  const std::string messages = err.str();
  const auto with = [&](const std::string& fault) {
    return fault + "; exit code " + std::to_string(code) + "; said:\n" + platform::Excerpt(messages, 2000);
  };
  // The game's own codes (Esc, no display, Ctrl+Break), an end from outside, and the replay's.
  static const std::unordered_set<int> kCodes{0, 1, 255, 129, 130, 143, recording::kRecordingRanOut,
                                              recording::kReplayLimit, recording::kReplayParted,
                                              recording::kBadRecording};
  // The exit code is judged before the messages, so when both are wrong the code is the fault
  // reported.
  if (kCodes.count(code) == 0) return with("an exit code of none of the replay's");
  return MessageFault(messages).empty() ? "" : with(MessageFault(messages));
}

}  // namespace reliability
