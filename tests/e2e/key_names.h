// The keys of a key script as X key names for xdotool: what a person would press on a PC-style
// keyboard to give the game each character or scan code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"

namespace e2e {

// xdotool's name for the key (with its modifiers, as "ctrl+a"); none for a key that no plain
// keyboard types (a code page 437 character above 127).
std::optional<std::string> XKeyName(const platform::headless::ScriptKey& key);

// The names of every key, in order; none if any key cannot be typed.
std::optional<std::vector<std::string>> XKeyNames(const std::vector<platform::headless::ScriptKey>& keys);

}  // namespace e2e
