// The headless programs' output files, written whole or not at all, never at the cost of what was
// there and never through a link out of the folder the user named; and the checks of the output
// names that the runner and the replay share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::headless {

// Where an output's name came from.
enum class OutputPlace {
  kNamed,    // named on the command line itself (--final, --tones)
  kInShots,  // a file the program names inside the --shots folder
};

// Writes `bytes` as the file `path`; returns "" or why it could not. The bytes go into a new file
// beside the name (made with O_EXCL), renamed over the name itself once complete: a regular file
// there keeps its permissions, and a symbolic link is replaced, never followed, so that a link
// planted in a folder cannot lead the write anywhere else. A write that fails leaves whatever was
// there as it was and removes only the new file. A folder is refused. A character device or a
// FIFO that is already there (/dev/null, /dev/stdout and the links to them) is written in place
// when the name was given on the command line, and never waited on when a FIFO has no reader;
// inside --shots nothing is ever written in place.
std::string WriteWholeFile(const std::string& path, std::string_view bytes, OutputPlace place = OutputPlace::kNamed);

// "cannot write PATH: WHY", the path quoted.
std::string CannotWrite(const std::string& path, const std::string& why);

// The outputs a run was asked for.
struct OutputNames {
  std::optional<std::string> shotsDir;
  std::optional<std::string> finalPng;
  std::optional<std::string> tonesFile;
};

// Why the outputs cannot be taken as named, or "": an empty name, a folder named as a file, one
// file named twice, or a file named as one that goes into --shots (`isShotName` tells which stems
// of a .png file there the run writes).
std::string OutputConflict(const OutputNames& names, const std::function<bool(const std::string&)>& isShotName);

// Makes the --shots folder if it is not there; "" or why it cannot be used.
std::string PrepareShotsDir(const std::string& dir);

}  // namespace platform::headless
