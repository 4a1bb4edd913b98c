// Whether one undrawn line would hand a box to the next player, and scans for a line that would not.
#pragma once

#include <cstdint>

// The vertical candidate in FirstSpot–SecondSpot: 1 for each side whose box stays safe.
void TestVerticalSafety(std::uint8_t& LeftSafe, std::uint8_t& RightSafe);
// The horizontal candidate in FirstSpot–SecondSpot.
void TestHorizontalSafety(std::uint8_t& BelowSafe, std::uint8_t& AboveSafe);
// True when some undrawn line of that orientation is safe; the first found is left in the spots.
bool FindSafeVertical();
bool FindSafeHorizontal();
