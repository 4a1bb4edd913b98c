// Reading one spot of the board as a letter key and a digit key.
#pragma once

#include <cstdint>

// Writes both fields once both keys are accepted; ends the program on Esc.
void ReadSpot(std::uint8_t& letter, std::uint8_t& number);
