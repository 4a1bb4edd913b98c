// Whether two spots a human entered may be joined, with the refusal shown when they may not.
#pragma once

#include "game/state.h"

// True when the spots are neighbours and their line is not drawn yet. Otherwise shows why until a
// key waits (leaving it unread), erases the message and returns false.
bool ValidateLine(const Spot& first, const Spot& second);
