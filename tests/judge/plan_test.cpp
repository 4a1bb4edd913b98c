// The plan a browser's lane plays: every key of a script as the key Playwright presses for it,
// and the commands in their order with their timing and the "#@" steps, one JSON object a line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/judge/plan.h"
#include "tests/judge/scenario.h"

namespace judge {
namespace {

// Checks the translation of key scripts into what Playwright plays, first key by key and then as a
// whole plan. Both routes begin with ParseScenario: each token of the table is wrapped in a
// one-command script whose key goes to WebKeyName, while the plan tests pass the parsed steps to
// WebPlan and look at its text or its exception. The text is compared character for character, so
// field order and escaping count too.
struct KeyCase {
  const char* token;  // as a script writes it
  const char* name;   // Playwright's, or nullptr for none
};

const KeyCase kKeys[] = {
    {"a", "a"},                   {"\" \"", " "},          {"<#62>", ">"},          {"<#34>", "\""},
    {"<Enter>", "Enter"},         {"<Esc>", "Escape"},     {"<Backspace>", "Backspace"}, {"<Tab>", "Tab"},
    {"<Ctrl+S>", "Control+s"},    {"<F7>", "F7"},          {"<F12>", "F12"},        {"<Up>", "ArrowUp"},
    {"<PgDn>", "PageDown"},       {"<Del>", "Delete"},     {"<Break>", "Control+Pause"},
    {"<#130>", nullptr},          {"<Shift+F1>", "Shift+F1"}, {"<Ctrl+Left>", "Control+ArrowLeft"},
    {"<Alt+F10>", "Alt+F10"},     {"<Shift+Tab>", "Shift+Tab"}, {"<Ctrl+Enter>", "Control+Enter"},
    {"<Alt+X>", "Alt+x"},         {"<Alt+7>", "Alt+7"},
};

TEST(WebKeyNames, EachKeyAsABrowsersKeyboardPressesIt) {
  for (const KeyCase& k : kKeys) {
    std::vector<Step> steps;
    try {
      steps = ParseScenario(std::string("key ") + k.token + "\n");
    } catch (const std::invalid_argument&) {
      // A token the parser refuses counts as having no name, so this passes only for an entry
      // whose name is nullptr.
      EXPECT_EQ(k.name, nullptr) << k.token << " does not parse";
      continue;
    }
    ASSERT_EQ(steps.size(), 1u) << k.token;
    ASSERT_EQ(steps[0].keys.size(), 1u) << k.token;
    const auto name = WebKeyName(steps[0].keys[0]);
    if (k.name == nullptr) {
      EXPECT_FALSE(name.has_value()) << k.token << " gave " << name.value_or("");
    } else {
      // The fallback turns a missing name into an ordinary mismatch, shown as (none).
      EXPECT_EQ(name.value_or("(none)"), k.name) << k.token;
    }
  }
}

TEST(WebPlan, CommandsInOrderWithTheirTimingAndSteps) {
  const std::string script =
      "# a comment\n"
      "key 1<Enter>\n"
      "#@ check the \"quoted\" name\n"
      "wait 250\n"
      "shot first\n"
      "#@ resize 700 500\n"
      "at 4000\n"
      "key <Esc>\n";
  EXPECT_EQ(WebPlan(ParseScenario(script)),
            "{\"kind\":\"key\",\"keys\":[\"1\",\"Enter\"],\"line\":2}\n"
            "{\"kind\":\"step\",\"name\":\"check\",\"args\":[\"the\",\"\\\"quoted\\\"\",\"name\"],\"line\":3}\n"
            "{\"kind\":\"shot\",\"name\":\"first\",\"afterMs\":250,\"line\":5}\n"
            "{\"kind\":\"step\",\"name\":\"resize\",\"args\":[\"700\",\"500\"],\"line\":6}\n"
            "{\"kind\":\"key\",\"keys\":[\"Escape\"],\"atMs\":4000,\"line\":8}\n");
}

TEST(WebPlan, AKeyNoBrowserPressesIsRefusedWithItsLine) {
  try {
    WebPlan(ParseScenario("key a\nkey <#130>\n"));
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "line 2: a key a browser cannot press");
  }
}

}  // namespace
}  // namespace judge
