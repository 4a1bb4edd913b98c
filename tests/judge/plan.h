// A key script as a driver plays it: every command in order with its timing, the keys named as the
// driver's keyboard types them, and the "#@" steps, one JSON object a line. The web lanes read
// this instead of parsing the script again in JavaScript.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "tests/judge/scenario.h"

namespace judge {

// Playwright's name for the key ("Enter", "Shift+Tab", "Control+F7", "Alt+m", "a"); none for a
// key that a browser's keyboard cannot press (a character beyond ASCII).
std::optional<std::string> WebKeyName(const platform::headless::ScriptKey& key);

// The plan of the steps; throws std::invalid_argument, starting "line N: ", for a key that no
// keyboard types.
std::string WebPlan(const std::vector<Step>& steps);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace judge
