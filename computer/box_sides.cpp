// The drawn-side counts of the boxes beside a line. A box exists for top-left spots (L, N) with
// L from 0 to n - 2 and N from 1 to n - 1; no cell of a box beyond the edge is read.
#include "computer/box_sides.h"

int SidesLeftOfVertical(const GameState& s, int letter, int upper) {
  if (letter < 1) return kNoBox;
  const int l = letter - 1;
  return s.VerticalLines[l][upper] + s.HorizontalLines[l][upper] + s.HorizontalLines[l][upper + 1];
}

int SidesRightOfVertical(const GameState& s, int letter, int upper) {
  if (letter > s.BoardSize - 2) return kNoBox;
  return s.VerticalLines[letter + 1][upper] + s.HorizontalLines[letter][upper] +
         s.HorizontalLines[letter][upper + 1];
}

int SidesAboveHorizontal(const GameState& s, int left, int number) {
  if (number < 2) return kNoBox;
  const int n = number - 1;
  return s.HorizontalLines[left][n] + s.VerticalLines[left][n] + s.VerticalLines[left + 1][n];
}

int SidesBelowHorizontal(const GameState& s, int left, int number) {
  if (number > s.BoardSize - 1) return kNoBox;
  return s.HorizontalLines[left][number + 1] + s.VerticalLines[left][number] +
         s.VerticalLines[left + 1][number];
}
