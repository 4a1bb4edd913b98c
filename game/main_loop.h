// The program's entry into the game: start-up, the game loop, the turn loop and the game-over keys.
#pragma once

// Never returns: the program ends through Halt.
[[noreturn]] void RunGame();

#include <functional>

// Tests and the fuzzer watch every move: called with the line in FirstSpot–SecondSpot just before
// it is recorded. Empty in the game itself.
void SetMoveObserver(std::function<void()> observer);
