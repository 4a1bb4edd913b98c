// Writing the soak's runs. Every key is chosen knowing the prompt that will read it, so the stream
// stays in step with the game whatever it holds:
// - a garbage key is one that the prompt reading it ignores or refuses (every character ReadKey
//   gives for it, an extended key giving two), so it changes nothing but the screen and the time;
// - in human-by-human play every line is played in the order of one shuffled list of all lines,
//   so the lines of the game are known in advance; a refused attempt (two spots that are no line,
//   or a line drawn already) is asked for again and changes nothing;
// - against the computer the human's list holds every line and each of his moves is the next
//   undrawn one; the game may end before his list does, and what is left of it then reaches the
//   game-over screen, so his garbage never holds Enter (which would deal a new game there);
// - keys go in commands of one to seven, a timed one (typed during a delay, a flash, the computer's
//   move or the tones) never right after another, so the typeahead buffer never holds more than 14
//   and drops nothing; only the deliberate bursts at the game-over screen, where every key but
//   Enter and Esc is ignored, overflow it.
#include "tests/soak/game_script.h"

#include <algorithm>
#include <array>
#include <functional>

namespace soak {

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;

// One key as the script writes it and as ReadKey gives it.
struct Key {
  std::string token;
  std::vector<std::uint8_t> codes;
};

Key Character(std::uint8_t code) {
  const bool plain = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
  return {plain ? std::string(1, static_cast<char>(code)) : "<#" + std::to_string(code) + ">", {code}};
}

Key Extended(const char* name, std::uint8_t scanCode) { return {std::string("<") + name + ">", {0, scanCode}}; }

const std::vector<Key>& ExtendedKeys() {
  static const std::vector<Key> keys = {
      Extended("F1", 59),   Extended("F2", 60),   Extended("F3", 61),    Extended("F4", 62),
      Extended("F5", 63),   Extended("F6", 64),   Extended("F7", 65),    Extended("F8", 66),
      Extended("F9", 67),   Extended("F10", 68),  Extended("F11", 133),  Extended("F12", 134),
      Extended("Up", 72),   Extended("Left", 75), Extended("Right", 77), Extended("Down", 80),
      Extended("Home", 71), Extended("End", 79),  Extended("PgUp", 73),  Extended("PgDn", 81),
      Extended("Ins", 82),  Extended("Del", 83),
  };
  return keys;
}

using Accepts = std::function<bool(std::uint8_t)>;

class Writer {
 public:
  Writer(std::mt19937_64& rng, RunPlan& plan) : rng_(rng), plan_(plan) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  // Any key but Esc and Ctrl+Break: characters 1–255, named or by code, and the extended keys.
  Key AnyKey() {
    switch (Below(6)) {
      case 0: return ExtendedKeys()[static_cast<std::size_t>(Below(static_cast<int>(ExtendedKeys().size())))];
      case 1: return Character(static_cast<std::uint8_t>(1 + Below(255)));
      case 2: return Character(static_cast<std::uint8_t>('0' + Below(10)));
      case 3: return Character(static_cast<std::uint8_t>('A' + Below(26)));
      case 4: return Character(static_cast<std::uint8_t>('a' + Below(26)));
      default: {
        static const std::array<std::uint8_t, 5> named = {kEnter, 32, 8, 9, 127};
        return Character(named[static_cast<std::size_t>(Below(static_cast<int>(named.size())))]);
      }
    }
  }

  // A key that a prompt accepting `accepts` ignores or refuses, every character of it.
  Key Garbage(const Accepts& accepts, bool enterAllowed) {
    for (;;) {
      Key key = AnyKey();
      const bool harmless = std::none_of(key.codes.begin(), key.codes.end(), [&](std::uint8_t c) {
        return accepts(c) || c == kEsc || (!enterAllowed && c == kEnter);
      });
      if (harmless) return key;
    }
  }

  // Up to two garbage keys now and then, then `key`.
  void Type(const Key& key, const Accepts& accepts, bool enterAllowed, int garbagePercent = 8) {
    for (int n = 0; n < 2 && Chance(garbagePercent); ++n) {
      Add(Garbage(accepts, enterAllowed));
      ++plan_.garbageKeys;
    }
    Add(key);
  }

  void Add(const Key& key) { keys_.push_back(key.token); }

  // Ends the keys typed so far as commands of one to seven keys; the first after `firstWaitMs` if
  // that is not -1.
  void Flush(int firstWaitMs = -1) {
    std::size_t i = 0;
    while (i < keys_.size()) {
      const std::size_t n = std::min<std::size_t>(keys_.size() - i, static_cast<std::size_t>(1 + Below(7)));
      std::string line = "key";
      for (std::size_t k = 0; k < n; ++k) line += " " + keys_[i + k];
      int wait = !lastTimed_ && Chance(10) ? Below(1500) : -1;
      if (i == 0 && firstWaitMs >= 0) wait = firstWaitMs;
      Command(line, wait);
      i += n;
    }
    keys_.clear();
  }

  // One command, after `waitMs` or (for -1) at the program's next wait for a key.
  void Command(const std::string& line, int waitMs) {
    if (waitMs >= 0) plan_.script += "wait " + std::to_string(waitMs) + "\n";
    plan_.script += line + "\n";
    lastTimed_ = waitMs >= 0;
  }

  // A command of its own that may come at a time.
  void TimedCommand(const std::string& line, int waitMs) {
    Flush();
    Command(line, lastTimed_ ? -1 : waitMs);
  }

 private:
  std::mt19937_64& rng_;
  RunPlan& plan_;
  std::vector<std::string> keys_;
  bool lastTimed_ = false;
};

struct Spot {
  int letter;  // 0-based
  int number;  // 1-based
};
struct Line {
  Spot a, b;
};

std::string SpotName(const Spot& s) { return std::string(1, static_cast<char>('A' + s.letter)) + std::to_string(s.number); }

std::string LineName(const Line& l) {
  const bool aFirst = l.a.letter < l.b.letter || l.a.number < l.b.number;
  return aFirst ? SpotName(l.a) + "-" + SpotName(l.b) : SpotName(l.b) + "-" + SpotName(l.a);
}

std::vector<Line> AllLines(int size) {
  std::vector<Line> lines;
  for (int l = 0; l < size; ++l) {
    for (int n = 1; n <= size; ++n) {
      if (n < size) lines.push_back({{l, n}, {l, n + 1}});
      if (l + 1 < size) lines.push_back({{l, n}, {l + 1, n}});
    }
  }
  return lines;
}

bool Digit(std::uint8_t c, char first, char last) { return c >= first && c <= last; }

void TypeSetupKey(Writer& w, char key, char last) {
  w.Type(Character(static_cast<std::uint8_t>(key)), [last](std::uint8_t c) { return Digit(c, '1', last); }, true, 25);
}

// A name typed with the line input's editing keys, then Enter. What it becomes does not matter
// here; the line input's own tests check that.
void TypeName(Writer& w) {
  const int keys = w.Below(16);
  for (int i = 0; i < keys; ++i) {
    switch (w.Below(12)) {
      case 0: w.Add(Character(8)); break;      // Backspace
      case 1: w.Add(Character(19)); break;     // Ctrl+S
      case 2: w.Add(Character(kEsc)); break;   // the whole line goes
      case 3: w.Add(Character(1)); break;      // Ctrl+A, the same
      case 4: w.Add(Character(4)); break;      // Ctrl+D: one character of the previous line
      case 5: w.Add(Character(6)); break;      // Ctrl+F: the rest of it
      case 6: w.Add(ExtendedKeys()[static_cast<std::size_t>(w.Below(22))]); break;
      case 7: w.Add(Character(static_cast<std::uint8_t>(128 + w.Below(128)))); break;
      default: w.Add(Character(static_cast<std::uint8_t>('a' + w.Below(26)))); break;
    }
  }
  w.Add(Character(kEnter));
}

void TypeSetup(Writer& w, const GamePlan& game) {
  TypeSetupKey(w, static_cast<char>('1' + w.Below(4)), '4');  // background
  TypeSetupKey(w, static_cast<char>('1' + w.Below(4)), '4');  // foreground
  TypeSetupKey(w, game.type, '2');
  if (game.type == '1') TypeName(w);
  TypeName(w);
  TypeSetupKey(w, game.size == 5 ? '1' : game.size == 7 ? '2' : '3', '3');
}

void TypeSpot(Writer& w, const Spot& s, int size, bool enterAllowed) {
  Key letter = Character(static_cast<std::uint8_t>((w.Chance(30) ? 'a' : 'A') + s.letter));
  if (s.letter < 4 && w.Chance(10)) letter = ExtendedKeys()[static_cast<std::size_t>(6 + s.letter)];  // F7–F10
  const auto letterAccepted = [size](std::uint8_t c) {
    const std::uint8_t up = c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
    return up >= 'A' && up < 'A' + size;
  };
  w.Type(letter, letterAccepted, enterAllowed);
  const auto numberAccepted = [size](std::uint8_t c) { return c >= '1' && c < '1' + size; };
  w.Type(Character(static_cast<std::uint8_t>('0' + s.number)), numberAccepted, enterAllowed);
}

void TypeAttempt(Writer& w, const Line& line, int size, bool enterAllowed) {
  const bool swap = w.Chance(50);
  TypeSpot(w, swap ? line.b : line.a, size, enterAllowed);
  TypeSpot(w, swap ? line.a : line.b, size, enterAllowed);
}

// Two spots of the board that are no line: the same spot twice, or any two that are not neighbours.
Line NoLine(Writer& w, int size) {
  for (;;) {
    const Spot a{w.Below(size), 1 + w.Below(size)};
    const Spot b = w.Chance(20) ? a : Spot{w.Below(size), 1 + w.Below(size)};
    if (std::abs(a.letter - b.letter) + std::abs(a.number - b.number) != 1) return {a, b};
  }
}

// The lines of one game. Every line of `order` before the one typed is drawn by then.
void TypeGame(Writer& w, RunPlan& plan, GamePlan& game, std::mt19937_64& rng) {
  std::vector<Line> order = AllLines(game.size);
  std::shuffle(order.begin(), order.end(), rng);
  const bool enterAllowed = game.type == '1';
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (w.Chance(4)) {
      TypeAttempt(w, NoLine(w, game.size), game.size, enterAllowed);
      ++plan.refusedLines;
    }
    if (i > 0 && w.Chance(4)) {
      TypeAttempt(w, order[static_cast<std::size_t>(w.Below(static_cast<int>(i)))], game.size, enterAllowed);
      ++plan.refusedLines;
    }
    TypeAttempt(w, order[i], game.size, enterAllowed);
    if (game.type == '1') game.lines.push_back(LineName(order[i]));
  }
  w.Flush();
}

const Accepts kGameOverAccepts = [](std::uint8_t c) { return c == kEnter; };

// The game-over screen (and the victory animation over it): ignored keys, now and then a burst
// that overflows the buffer, then Enter for the next game or the run's last key.
void TypeGameOver(Writer& w, RunPlan& plan, bool last) {
  if (w.Chance(50)) {
    std::string keys = "key";
    for (int i = w.Below(4); i >= 0; --i) keys += " " + w.Garbage(kGameOverAccepts, false).token;
    plan.garbageKeys += std::count(keys.begin(), keys.end(), ' ');
    w.TimedCommand(keys, w.Below(3000));
  }
  const bool burst = w.Chance(20);
  if (burst) {
    std::string keys = "key";
    const int n = 16 + w.Below(30);
    for (int i = 0; i < n; ++i) keys += " " + w.Garbage(kGameOverAccepts, false).token;
    plan.garbageKeys += n;
    ++plan.droppedBursts;
    w.TimedCommand(keys, -1);
  }
  std::string end = "<Enter>";
  if (last) {
    // Ctrl+Break is seen at the next key read, and the victory animation reads none: a key ends it.
    end = w.Chance(10) ? "<Break> <Space>" : "<Esc>";
    plan.exitCode = end == "<Esc>" ? 0 : 255;
  }
  // After a burst the buffer is full until the program has read it: a key typed at a time then
  // would be dropped. Ctrl+Break is no key in the buffer but a flag that the next read sees,
  // wherever the program is: it must wait until the program waits with nothing left to read.
  const bool timed = !burst && plan.exitCode != 255 && w.Chance(30);
  w.TimedCommand("key " + end, timed ? w.Below(2000) : -1);
}

}  // namespace

RunPlan MakeRun(std::mt19937_64& rng, const std::vector<GamePlan>& games) {
  RunPlan plan;
  plan.games = games;
  Writer w(rng, plan);
  for (std::size_t g = 0; g < plan.games.size(); ++g) {
    TypeSetup(w, plan.games[g]);
    // The first key of all ends the star field at a time, as a player's key does; the rest of the
    // first setup comes at the program's waits, some of it typed during the welcome animation.
    w.Flush(g == 0 ? w.Below(4000) : -1);
    TypeGame(w, plan, plan.games[g], rng);
    TypeGameOver(w, plan, g + 1 == plan.games.size());
  }
  return plan;
}

}  // namespace soak
