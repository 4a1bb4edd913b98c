// A key script as a driver plays it: every command in order with its timing, the keys named as the
// driver's keyboard types them, and the "#@" steps, one JSON object a line. The web lanes read
// this instead of parsing the script again in JavaScript.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/pc_keys.h"
#include "tests/judge/scenario.h"

namespace judge {

// How a driver's keyboard names keys: the PC's named keys, and the prefixes of its modifiers.
struct KeyNaming {
  const char* (*named)(platform::PcKey);
  const char* shift;
  const char* ctrl;
  const char* alt;
};

// The driver's name for the key bytes that a named key gives (with the fewest modifiers, by the
// PC's key table) or an Alt chord of a letter or digit; none for other bytes.
std::optional<std::string> NamedOrAltChord(platform::Key bytes, const KeyNaming& naming);

// Playwright's name for the key ("Enter", "Shift+Tab", "Control+F7", "Alt+m", "a"); none for a
// key that a browser's keyboard cannot press (a character beyond ASCII).
std::optional<std::string> WebKeyName(const platform::headless::ScriptKey& key);

// The plan of the steps; throws std::invalid_argument, starting "line N: ", for a key that no
// keyboard types.
std::string WebPlan(const std::vector<Step>& steps);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace judge
