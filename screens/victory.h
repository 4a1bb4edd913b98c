// The victory animation after a human-by-human game with a winner.
#pragma once

void PlayVictoryAnimation();
