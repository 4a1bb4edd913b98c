// Parsing of a scenario: the headless parser for the keys and shots, the "#@" lines beside it.
#include "tests/judge/scenario.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace judge {

namespace {

// Turns a script into one list of steps by reading its text twice. ParseScript supplies the keys
// and shots, then a second pass over the raw lines hands those starting with "#@" to ParseAction,
// which checks them against the table of actions. The two results are joined only by the line
// number that each step carries, on which the list is sorted at the end.
struct ActionForm {
  const char* name;
  int minArgs;
  int maxArgs;
};

constexpr ActionForm kActions[] = {
    {"check", 1, 100},    {"stars", 0, 0},    {"victory", 0, 0},  {"exit", 1, 1},    {"close", 0, 0}, {"resize", 2, 2},
    {"fullscreen", 0, 0}, {"windowed", 0, 0}, {"minimise", 0, 0}, {"restore", 0, 0}, {"play", 0, 0},  {"pause", 1, 1},
    {"lose-display", 0, 0}, {"hide", 0, 0},   {"show", 0, 0},     {"quiet", 0, 0},
    {"no-codes", 0, 0},
};

// Digits only, so an empty word, a sign or a decimal point is refused; the size of the number is
// not limited here.
bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Step ParseAction(int line, const std::string& text) {
  std::istringstream words(text);
  Step step;
  step.kind = Step::Kind::Action;
  step.line = line;
  words >> step.name;
  // Words split at white space and quotes have no meaning: the "quoted" name gives three
  // arguments, the second with its quotes kept.
  for (std::string word; words >> word;) step.args.push_back(word);
  const auto form =
      std::find_if(std::begin(kActions), std::end(kActions), [&](const ActionForm& s) { return step.name == s.name; });
  const std::string where = "line " + std::to_string(line) + ": ";
  if (form == std::end(kActions)) throw std::invalid_argument(where + "unknown step #@ " + step.name);
  const int count = static_cast<int>(step.args.size());
  if (count < form->minArgs || count > form->maxArgs) {
    throw std::invalid_argument(where + "wrong number of arguments for #@ " + step.name);
  }
  if (step.name != "check" && !std::all_of(step.args.begin(), step.args.end(), IsNumber)) {
    throw std::invalid_argument(where + "#@ " + step.name + " takes whole numbers");
  }
  return step;
}

}  // namespace

std::vector<Step> ParseScenario(const std::string& text) {
  std::vector<Step> steps;
  for (const auto& command : platform::headless::ParseScript(text)) {
    Step step;
    step.kind = command.kind == platform::headless::ScriptCommand::Kind::Shot ? Step::Kind::Shot : Step::Kind::Keys;
    step.timing = command.timing;
    step.keys = command.keys;
    step.name = command.shotName;
    step.line = command.line;
    steps.push_back(std::move(step));
  }
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counts blank and skipped lines too, so that the numbers can be compared with command.line.
    ++number;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 2, "#@") != 0) continue;
    steps.push_back(ParseAction(number, line.substr(start + 2)));
  }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.line < b.line; });
  return steps;
}

}  // namespace judge
