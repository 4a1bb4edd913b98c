// A real-window scenario: a key script of the headless runner whose comments starting "#@" are
// steps that only the real window has (closing it, resizing it, waiting for the victory
// animation to show). The headless runner reads the same file and skips them as comments, so
// the two runs see the same keys.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/script.h"

namespace judge {

struct Step {
  enum class Kind { Keys, Shot, Action };
  Kind kind = Kind::Keys;
  platform::headless::Timing timing;                // Keys and Shot
  std::vector<platform::headless::ScriptKey> keys;  // Keys
  std::string name;                                 // Shot: its name; Action: which
  std::vector<std::string> args;                    // Action
  int line = 0;
};

// Real-window steps:
//   #@ check NAME…      the shots and steps that follow make up the check NAME
//   #@ stars            the next shot may differ where either frame shows a star (light grey)
//   #@ victory          waits until the victory animation's figures show
//   #@ exit CODE        the game must end by itself with CODE
//   #@ close            closes the window; the game must end at once with code 0
//   #@ lose-display     the server drops the game's connection; the game must end within 1 s,
//                       exit code 1, with one line on standard error
//   #@ resize W H       resizes the window to W × H
//   #@ fullscreen       Alt+Enter; the window must fill the screen
//   #@ windowed         Alt+Enter again; the window must come back to its size before
//   #@ minimise         the window must be iconified
//   #@ restore          activates the window again
//   #@ pause MS         waits MS milliseconds in the real window alone
//   #@ play             from here the driver plays by reading the window (korvanel-e2e computer);
//                       what follows is for the headless run alone
// Steps of the browser's lanes:
//   #@ hide, #@ show    another tab in front of the game's, and back
//   #@ no-codes         from here on the page's keys come without codes, as WebKit under Wayland sends them
//   #@ quiet            the audio output must stop at the next wait for a key
// Throws std::invalid_argument, the message starting "line N: ", for a script that does not parse.
std::vector<Step> ParseScenario(const std::string& text);

}  // namespace judge
