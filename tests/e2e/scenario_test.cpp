// Reading a scenario: the real-window steps sit between the headless commands in the order of
// their lines, a step with wrong arguments is refused with its line, and every key of a script
// becomes the X key a keyboard types it with.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/e2e/key_names.h"
#include "tests/judge/scenario.h"

namespace e2e {
using namespace judge;
namespace {

// The steps as one line: "keys(2) shot:a action:close".
std::string Outline(const std::vector<Step>& steps) {
  std::string outline;
  for (const Step& step : steps) {
    // The blank goes between steps only, never at the end, because the result is compared as a
    // whole string.
    if (!outline.empty()) outline += ' ';
    switch (step.kind) {
      case Step::Kind::Keys: outline += "keys(" + std::to_string(step.keys.size()) + ")"; break;
      case Step::Kind::Shot: outline += "shot:" + step.name; break;
      case Step::Kind::Action:
        outline += "action:" + step.name;
        for (const std::string& arg : step.args) outline += "," + arg;
        break;
    }
    // The wait is a suffix of its own step: after "wait 500", a stars action and a shot give
    // "action:stars shot:w@500", so a wait attached to the wrong step changes the string.
    if (step.timing.timed) outline += "@" + std::to_string(step.timing.afterMs);
  }
  return outline;
}

// A row with an outline never has its error read, so nullptr is fine there. A refused row needs a
// real string, since it is passed to std::string::find; the default "" matches any message.
struct Case {
  const char* name;
  const char* script;
  const char* outline;  // nullptr: refused
  const char* error = "";
};

const Case kCases[] = {
    {"StepsInLineOrder", "#@ check a b\nkey 12\nshot x\n  #@ resize 1000 700\n#@ close\n",
     "action:check,a,b keys(2) shot:x action:resize,1000,700 action:close", nullptr},
    {"AWaitStaysWithItsCommand", "wait 500\n#@ stars\nshot w\n", "action:stars shot:w@500", nullptr},
    {"AnOrdinaryCommentIsNoStep", "# just words\nkey x # and more\n", "keys(1)", nullptr},
    {"UnknownStep", "#@ explode\n", nullptr, "line 1: unknown step"},
    {"MissingArgument", "key 1\n#@ resize 1000\n", nullptr, "line 2: wrong number"},
    {"NotANumber", "#@ exit zero\n", nullptr, "whole numbers"},
    {"BrokenHeadlessCommand", "key <Nope>\n", nullptr, "line 1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScenarioParse : public ::testing::TestWithParam<Case> {};

TEST_P(ScenarioParse, StepsOrTheLineThatIsWrong) {
  const Case& c = GetParam();
  if (c.outline == nullptr) {
    try {
      ParseScenario(c.script);
      // FAIL returns from the test body; an exception of another type passes the catch below and
      // fails the test too.
      FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
    return;
  }
  EXPECT_EQ(Outline(ParseScenario(c.script)), c.outline);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioParse, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* token;
  const char* name;  // nullptr: no keyboard types it
};

// A number in a token is a character code: 62 is '>', which X calls "greater". Shift is kept for
// F1 and Tab but dropped for Up.
const KeyCase kKeys[] = {
    {"a", "a"},           {"Q", "Q"},
    {"7", "7"},           {"<Space>", "space"},
    {"<#62>", "greater"}, {"<Enter>", "Return"},
    {"<Esc>", "Escape"},  {"<Backspace>", "BackSpace"},
    {"<Tab>", "Tab"},     {"<Ctrl+S>", "ctrl+s"},
    {"<F7>", "F7"},       {"<F12>", "F12"},
    {"<Up>", "Up"},       {"<PgDn>", "Next"},
    {"<Del>", "Delete"},  {"<Break>", "ctrl+Pause"},
    {"<#130>", nullptr},  {"<Shift+F1>", "shift+F1"},
    {"<Ctrl+Left>", "ctrl+Left"}, {"<Alt+F10>", "alt+F10"},
    {"<Shift+Tab>", "shift+Tab"}, {"<Ctrl+Enter>", "ctrl+Return"},
    {"<Ctrl+Backspace>", "ctrl+BackSpace"}, {"<Alt+X>", "alt+x"},
    {"<Alt+7>", "alt+7"}, {"<Shift+Up>", "Up"},
};

TEST(KeyNames, EachKeyAsAKeyboardTypesIt) {
  for (const KeyCase& k : kKeys) {
    const auto steps = ParseScenario(std::string("key ") + k.token + "\n");
    // These stop the whole loop, not just this token, as indexing an empty vector would be
    // undefined.
    ASSERT_EQ(steps.size(), 1u) << k.token;
    ASSERT_EQ(steps[0].keys.size(), 1u) << k.token;
    const auto name = XKeyName(steps[0].keys[0]);
    if (k.name == nullptr) {
      EXPECT_FALSE(name.has_value()) << k.token << " gave " << name.value_or("");
    } else {
      // The placeholder turns a missing name into a readable mismatch.
      EXPECT_EQ(name.value_or("(none)"), k.name) << k.token;
    }
  }
}

}  // namespace
}  // namespace e2e
