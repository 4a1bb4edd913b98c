// The runner's output files, written whole or not at all, and never at the cost of what was there.
#pragma once

#include <string>
#include <string_view>

namespace platform::headless {

// Writes `bytes` as the file `path`; returns "" or why it could not. A regular file (or a path
// where nothing is yet) gets a new file in the same folder, renamed over it once it is complete:
// a write that fails leaves the old file as it was and removes only the new one. Through a
// symbolic link, the file it points to is replaced and the link kept. Anything else that is
// already there (a device, a pipe) is written in place and never removed.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace platform::headless
