// What comes from the player, as a backend hands it over: the PC's keys (after the key policy),
// Ctrl+Break, and the request to end the game that closing the window or a signal makes. A
// backend calls these from inside its own calls (events are handled in its waits), never the key
// buffer itself; a wrapper backend (the recorder, a replay in the window) hands its inner one an
// Input of its own, and so sees each arrival as a call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/key.h"

namespace platform {

class Input {
 public:
  virtual ~Input() = default;

  // False when the buffer was full and the key is dropped, as the PC's did.
  virtual bool Key(platform::Key key) = 0;
  virtual void Break() = 0;
  // The game is asked to end from outside: 0 for the window closed, 128 + N for signal N. It ends
  // as Halt ends it, through the installed backend (so a recording gets its end line).
  [[noreturn]] virtual void End(int code) = 0;

  // Keys typed and not yet taken (an extended key's waiting scan code counting as one), and whether
  // Ctrl+Break waits: a wait for a key is over when either is there.
  virtual std::size_t KeysWaiting() const = 0;
  virtual bool BreakPending() const = 0;
  // Keys the program has taken so far: a frame that answers one is shown at once.
  virtual std::uint64_t KeysTaken() const = 0;
};

// The program's own: into the typeahead buffer that ReadKey and KeyPressed read.
Input& ProgramInput();

}  // namespace platform
