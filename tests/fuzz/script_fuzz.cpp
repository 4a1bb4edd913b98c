// The libFuzzer target of the script parser: any bytes as the text of a key script. A script it
// accepts must be well formed, a refusal must name its line in a short, printable message
// (input_checks.h); anything else, or a crash, stops the fuzzer with the input kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = reliability::ScriptFaults(std::string(reinterpret_cast<const char*>(data), size));
  if (fault.empty()) return 0;
  std::fprintf(stderr, "== the script parser: %s\n", fault.c_str());
  std::abort();
}
