// What must hold of the game whatever keys arrive: watched at every line, just before the main loop
// records it, and once more when the run has ended. Shared by the fuzzer, the soak and the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/framebuffer.h"

namespace reliability {

// The run as the headless backend reports its end.
struct RunEnd {
  int exitCode = 0;
  std::uint64_t endMicros = 0;
  std::uint64_t timeLimitMicros = 0;  // 0: none
  const platform::Framebuffer* finalFrame = nullptr;
};

class GameWatch {
 public:
  // At every line: the game state before `line` (FirstSpot–SecondSpot) is recorded, and the
  // program's clock.
  void SeeLine(const GameState& s, std::uint64_t nowMicros);
  // Once the run has ended, with the game state it left.
  void SeeEnd(const GameState& s, const RunEnd& end);

  const std::vector<std::string>& Faults() const { return faults_; }
  int GamesStarted() const { return gamesStarted_; }
  int GamesCompleted() const { return gamesCompleted_; }
  long LinesSeen() const { return linesSeen_; }
  // The lines of every game started, each in the order they were played ("B3-C3", smaller spot
  // first).
  const std::vector<std::vector<std::string>>& LinesByGame() const { return lines_; }

 private:
  void Fault(const std::string& what);
  void StartGame(const GameState& s);
  void CheckBoard(const GameState& s, const char* when);
  bool LinesShown(const platform::Framebuffer& frame) const;

  std::vector<std::string> faults_;
  int gamesStarted_ = 0;
  int gamesCompleted_ = 0;
  long linesSeen_ = 0;

  // The game under way, as this watch has seen it.
  int size_ = 0;
  int offset_ = 0;
  int foreground_ = 0;
  LineGrid horizontal_{};  // the lines recorded so far, as they must stand in GameState
  LineGrid vertical_{};
  std::vector<std::vector<std::string>> lines_;
  int expectedMover_ = 1;
  std::array<int, 3> tally_{};  // [1], [2]: the boxes each player closed
  bool pendingLine_ = false;  // a line seen and not yet checked as recorded
  Spot pendingA_{};
  Spot pendingB_{};
  std::uint64_t lastLineMicros_ = 0;
};

// The boxes of a board of `size` spots whose four sides are all drawn.
int ClosedBoxes(const LineGrid& horizontal, const LineGrid& vertical, int size);

}  // namespace reliability
