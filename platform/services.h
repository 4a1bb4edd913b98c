// Resetting every platform service to its start-of-program state, so that tests and the headless
// runner can run the program many times in one process.
#pragma once

namespace platform {

// Screen and drawing state, typeahead buffer, text cursor and previous line, random seed.
void ResetServices();

}  // namespace platform
