// Counting the drawn sides of the boxes beside one line, the line itself left out: the measure
// behind both the safety tests and the search for a line that closes a box.
#pragma once

#include "game/state.h"

// What a count is for a box that would lie beyond the edge of the board.
constexpr int kNoBox = -1;

// A vertical line (letter, upper)–(letter, upper + 1).
int SidesLeftOfVertical(const GameState& s, int letter, int upper);
int SidesRightOfVertical(const GameState& s, int letter, int upper);
// A horizontal line (left, number)–(left + 1, number).
int SidesAboveHorizontal(const GameState& s, int left, int number);
int SidesBelowHorizontal(const GameState& s, int left, int number);
