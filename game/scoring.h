// The boxes that the line just recorded closes: the mover's initials and points.
#pragma once

// True when the line in FirstSpot–SecondSpot closed at least one box.
bool ScoreCompletedBoxes();
