// The hardening of the normal build, as Debian's packages have it: position-independent programs
// with a read-only relocation table bound at start, the stack protector, checked libc calls.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/reliability/shell.h"

namespace {

using reliability::LinesOf;
using reliability::Shell;

TEST(Hardening, TheProgramsArePieWithFullRelroAndTheStackProtector) {
  if (!KORVANEL_HARDENED) GTEST_SKIP() << "the sanitizer, fuzz and Debug builds are not hardened";
  for (const char* binary : {KORVANEL_GAME_BIN, KORVANEL_HEADLESS_BIN}) {
    SCOPED_TRACE(binary);
    const std::string header = Shell(std::string("readelf -h ") + binary).text;
    const std::string dynamic = Shell(std::string("readelf -d ") + binary).text;
    const std::string segments = Shell(std::string("readelf -lW ") + binary).text;
    const std::string imports = Shell(std::string("nm -D --undefined-only ") + binary).text;
    EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos) << header;
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\).*\bPIE\b)"))) << "FLAGS_1 PIE";
    EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << "RELRO";
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b)"))) << "BIND_NOW";
    EXPECT_NE(imports.find("__stack_chk_fail"), std::string::npos) << "stack protector";
    // Every compilation unit says how it was compiled (the build has debug information).
    int units = 0;
    for (const std::string& line : LinesOf(Shell(std::string("readelf --debug-dump=info ") + binary +
                                                 " | grep DW_AT_producer").text)) {
      if (line.find("GNU C") == std::string::npos) continue;
      ++units;
      for (const char* flag : {"-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection", "-fPI"}) {
        EXPECT_NE(line.find(flag), std::string::npos) << flag << " missing in " << line;
      }
    }
    EXPECT_GT(units, 10) << "compilation units with their flags";
  }
  // The tone log is written with snprintf: with _FORTIFY_SOURCE, the checked one. (The game itself
  // makes no libc call whose bounds the compiler cannot prove, so it has no checked calls.)
  EXPECT_NE(Shell("nm -D --undefined-only " KORVANEL_HEADLESS_BIN).text.find("__snprintf_chk"), std::string::npos);
}

// This file gets the same options as every other target of the build.
TEST(Hardening, EveryTargetIsCompiledWithTheHardeningDefines) {
  if (!KORVANEL_HARDENED) GTEST_SKIP() << "the sanitizer, fuzz and Debug builds are not hardened";
#if defined(_FORTIFY_SOURCE)
  EXPECT_EQ(_FORTIFY_SOURCE, 2);
#else
  ADD_FAILURE() << "_FORTIFY_SOURCE is not defined";
#endif
#if !defined(__SSP_STRONG__)
  ADD_FAILURE() << "not compiled with -fstack-protector-strong";
#endif
#if !defined(__PIE__)
  ADD_FAILURE() << "not compiled as position-independent code for an executable";
#endif
}

}  // namespace
