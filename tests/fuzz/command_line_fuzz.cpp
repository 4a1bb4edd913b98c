// The libFuzzer target of the runner's whole command line: the bytes are its arguments and its
// standard input (input_checks.h), every file they name moved under a folder of the fuzzer's own.
// The runner must end with one of its exit codes, short printable messages, and whole outputs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/input_checks.h"

namespace {

const std::filesystem::path& Sandbox() {
  static const std::filesystem::path sandbox =
      std::filesystem::temp_directory_path() / ("korvanel-fuzz-command-line-" + std::to_string(getpid()));
  return sandbox;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& sandbox = Sandbox();
  std::filesystem::remove_all(sandbox);
  std::filesystem::create_directories(sandbox);
  const reliability::CommandLine line = reliability::CommandLineFromBytes(data, size, sandbox);
  const std::string fault = reliability::CommandLineFaults(line, sandbox);
  std::filesystem::remove_all(sandbox);
  if (fault.empty()) return 0;
  std::fprintf(stderr, "== the runner's command line:");
  for (const std::string& arg : line.args) std::fprintf(stderr, " [%s]", arg.c_str());
  std::fprintf(stderr, "\n== %s\n", fault.c_str());
  std::abort();
}
