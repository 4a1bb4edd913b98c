// Parsing the game's options and the texts of --help and --version.
#include "platform/sdl/command_line.h"

#include <ostream>
#include <stdexcept>

#include "platform/quote.h"

namespace platform::sdl {

namespace {

// Every line fits an 80-column console (79 characters: a full line would wrap an empty one there).
constexpr const char* kUsage =
    "usage: korvanel [--fullscreen] [--scale N] [--mute]\n"
    "                [--record FILE | --replay FILE] [--help] [--version]\n";

// Each system's text names what it has: on Windows the zip's README.txt, no headless runner and
// no manual page, and the Windows way to ask for help.
#ifdef _WIN32
#define KORVANEL_HELP_OPTION "  --help, /?    print this help and exit\n"
// Pasted into kHelp straight after "(to", so each system's version must carry that sentence on and
// close the parenthesis.
#define KORVANEL_RECORD_USE "                attach to a report)\n"
#define KORVANEL_SEE_ALSO "README.txt, beside korvanel.exe.\n"
#else
#define KORVANEL_HELP_OPTION "  --help        print this help and exit\n"
#define KORVANEL_RECORD_USE                                                 \
  "                attach to a report: korvanel-headless --replay FILE plays\n" \
  "                it back exactly)\n"
// Finishes the "See" that ends kHelp, so it needs its own full stop and newline.
#define KORVANEL_SEE_ALSO "korvanel(6).\n"
#endif

// Adjacent literals and the macros above join into one string at compile time, so a macro here
// must expand to a string literal alone.
constexpr const char* kHelp =
    "KORVANEL: spots and boxes for one or two players, against each other or the\n"
    "computer.\n"
    "\n"
    "  --fullscreen  start in full screen (Alt+Enter switches between window and\n"
    "                full screen)\n"
    "  --scale N     open the window at N times 640 x 480, N from 1 to 16 (default:\n"
    "                the largest that fits the desktop)\n"
    "  --mute        play without sound: no audio device is opened\n"
    "  --record FILE write a recording of the game to FILE as it is played (to\n"
    KORVANEL_RECORD_USE
    "  --replay FILE play a recording back in the window at its own pace (Esc ends\n"
    "                it)\n"
    KORVANEL_HELP_OPTION
    "  --version     print the version and exit\n"
    "\n"
    "The game is played from the keyboard; Esc at any key prompt ends it. See\n"
    KORVANEL_SEE_ALSO;

#ifdef _WIN32
constexpr bool kSlashQuestion = true;  // Windows' own way to ask a program for help
#else
// Here /? matches no option and, having no leading dash, ends as an unexpected argument.
constexpr bool kSlashQuestion = false;
#endif

// A type of its own, so that the catch below turns only bad arguments into a usage message; other
// exceptions, such as running out of memory, pass through.
struct BadArgument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int ParseScale(const std::string& text) {
  // At most two digits reach std::stoi, so it can neither throw nor overflow; signs, spaces and an
  // empty text fail here.
  const bool digits = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
  // 0 stands for unreadable text and falls to the range check: "08" gives 8, while "17", "0" and
  // "+4" all end in the same error.
  const int value = digits ? std::stoi(text) : 0;
  if (value < 1 || value > kScaleLimit) {
    throw BadArgument("--scale wants a whole number from 1 to " + std::to_string(kScaleLimit) + ", not " + Excerpt(text));
  }
  return value;
}

}  // namespace

// Arguments are read left to right and the first that settles the matter wins: `--help --bogus`
// prints the help and returns 0, `--bogus --help` returns 64.
std::optional<int> HandleCommandLine(const std::vector<std::string>& args, LaunchOptions& options,
                                     std::ostream& out, std::ostream& err) {
  // Filled in place of `options`, which stays untouched unless every argument is good.
  LaunchOptions parsed;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (arg == "--help" || (kSlashQuestion && arg == "/?")) {
        out << kUsage << '\n' << kHelp;
        return 0;
      }
      if (arg == "--version") {
        out << "korvanel " << KORVANEL_VERSION << '\n';
        return 0;
      }
      if (arg == "--fullscreen") {
        parsed.fullScreen = true;
      } else if (arg == "--mute") {
        parsed.mute = true;
      } else if (arg == "--scale") {
        if (i + 1 == args.size()) throw BadArgument("--scale wants a value");
        parsed.scale = ParseScale(args[++i]);
      } else if (arg.starts_with("--scale=")) {
        // 8 is the length of "--scale="; with nothing after it, ParseScale gets an empty text and
        // refuses it.
        parsed.scale = ParseScale(arg.substr(8));
      } else if (arg == "--record" || arg == "--replay") {
        // An empty name is refused because an empty path means "not given" in the checks below.
        if (i + 1 == args.size() || args[i + 1].empty()) throw BadArgument(arg + " wants a file name");
        std::string& path = arg == "--record" ? parsed.recordPath : parsed.replayPath;
        if (!path.empty()) throw BadArgument(arg + " is given twice: one game, one recording");
        path = args[++i];
        // Tested after each file name, so the pair is refused in either order.
        if (!parsed.recordPath.empty() && !parsed.replayPath.empty()) {
          throw BadArgument("--record and --replay do not go together");
        }
      } else if (arg.size() > 1 && arg[0] == '-') {
        // A lone "-" is too short for this branch and is reported as an unexpected argument.
        throw BadArgument("unknown option " + Excerpt(arg));
      } else {
        throw BadArgument("unexpected argument " + Excerpt(arg));
      }
    }
  } catch (const BadArgument& e) {
    err << "korvanel: " << e.what() << '\n' << kUsage;
    return kCommandLineError;
  }
  options = parsed;
  return std::nullopt;
}

}  // namespace platform::sdl
