// The program's entry into the game: start-up, the game loop, the turn loop and the game-over keys.
#pragma once

// Never returns: the program ends through Halt.
[[noreturn]] void RunGame();
