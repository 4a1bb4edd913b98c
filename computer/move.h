// The computer's choice of line: a closing line, else a random safe line, else any random line.
#pragma once

#include <cstdint>

// Leaves an undrawn line between neighbouring spots in FirstSpot and SecondSpot.
void ComputerMove();
// Orientation 0 vertical, 1 horizontal; at least one line of it must be undrawn.
void PickRandomLine(std::uint8_t Orientation);
