// The game-over screen: the final table of names and scores.
#pragma once

void ShowGameOver();
