// At run time the program opens no file of its own, reads no environment variable of its own and
// uses no network: a traced headless run, the program's own calls watched from a preloaded library,
// the window game's imports; and the filter that tells valgrind's reports of ours from the
// libraries' own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/reliability/shell.h"

namespace {

using reliability::LinesOf;
using reliability::Output;
using reliability::ReadFile;
using reliability::Shell;

bool Installed(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null").status == 0; }

// Files a program run may touch that are not its own: the dynamic loader's cache and libraries,
// and the kernel's views of the process and the machine.
bool SystemFile(const std::string& path) {
  static const char* const kPrefixes[] = {"/etc/ld.so.", "/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/",
                                          "/proc/", "/sys/", "/dev/null", "/dev/urandom"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return path.starts_with(p); });
}

const std::string kShortGame = KORVANEL_SOURCE_DIR "/tests/fuzz/seeds/tour.keys";

TEST(RunTime, AHeadlessGameOpensOnlySystemFilesAndNoSocket) {
  ASSERT_TRUE(Installed("strace")) << "strace is needed (scripts/setup --test installs it)";
  const std::string log =
      std::filesystem::temp_directory_path() / ("korvanel-strace-" + std::to_string(getpid()) + ".log");
  // (The leak checker of a sanitizer build cannot run under a tracer.)
  const Output run = Shell("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=%file,%network -o " + log +
                           " " KORVANEL_HEADLESS_BIN " - < " + kShortGame);
  ASSERT_EQ(run.ExitCode(), 0) << run.text;
  const std::regex call(R"(^\d+\s+(\w+)\((.*)$)");
  const std::regex quoted("\"([^\"]*)\"");
  int files = 0;
  for (const std::string& line : LinesOf(ReadFile(log))) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    const std::string args = m[2];
    std::smatch path;
    if (name == "execve" || !std::regex_search(args, path, quoted)) {
      // The start of the program itself, or a call without a path: every network call is one.
      EXPECT_TRUE(name == "execve") << "not a file call: " << line;
      continue;
    }
    if (path[1].str().empty() && args.find("AT_EMPTY_PATH") != std::string::npos) continue;  // an open file's status
    ++files;
    EXPECT_TRUE(SystemFile(path[1])) << line;
  }
  EXPECT_GT(files, 0) << "strace saw the loader open the libraries";
  std::filesystem::remove(log);
}

// The watch library itself must tell the program's own calls apart: cat opens its argument itself.
TEST(RunTime, TheGameCallsNoGetenvOpenOrSocketOfItsOwn) {
  if (KORVANEL_SANITIZED) GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
  struct Case {
    const char* label;
    std::string command;
    bool callsOfItsOwn;
  };
  const Case cases[] = {
      {"cat, which opens its file itself", "/bin/cat /dev/null", true},
      {"the headless game", std::string(KORVANEL_HEADLESS_BIN) + " - < " + kShortGame, false},
  };
  for (const Case& c : cases) {
    const Output run = Shell("LD_PRELOAD=" KORVANEL_RUNTIME_WATCH " " + c.command);
    ASSERT_EQ(run.ExitCode(), 0) << run.text;
    std::string own;
    for (const std::string& line : LinesOf(run.text)) {
      if (line.starts_with("runtime-watch ") && line.ends_with(" from main")) own += line + "\n";
    }
    EXPECT_EQ(!own.empty(), c.callsOfItsOwn) << c.label << ":\n" << own;
  }
}

// Nothing in the real-window game even links to a way of reading a variable, a file or a socket:
// SDL and the C and C++ libraries do that, for themselves. The one exception is open(2), for the
// file named after --record or --replay; that the game opens nothing unasked is the traced runs'
// to show (scripts/test-reliability watches the window game, and the test below the recorder).
TEST(RunTime, TheWindowGameImportsNoFileEnvironmentOrNetworkCall) {
  const Output imports = Shell("nm -D --undefined-only --demangle " KORVANEL_GAME_BIN);
  ASSERT_EQ(imports.ExitCode(), 0) << imports.text;
  const std::regex forbidden(
      R"(\b(getenv|secure_getenv|fopen|fopen64|freopen|open64|openat|__open_2|__open64_2|creat|opendir|)"
      R"(socket|connect|bind|getaddrinfo|gethostbyname|dlopen|system|popen)\b|basic_[io]?fstream|basic_filebuf|filesystem)");
  int symbols = 0;
  for (const std::string& line : LinesOf(imports.text)) {
    ++symbols;
    EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
  }
  EXPECT_GT(symbols, 10);
}

// The filter that scripts/test-reliability runs over valgrind's log of a real-window run must fail
// the run on an error or leak of our own and let the libraries' own reports pass.
TEST(ValgrindFilter, TellsOurErrorsAndLeaksFromTheLibrariesOwn) {
  struct Case {
    const char* label;
    const char* log;
    bool ours;
  };
  const Case cases[] = {
      {"a block our code allocated and lost",
       "==7== 40 bytes in 1 blocks are definitely lost in loss record 1 of 1\n"
       "==7==    at 0x484320F: operator new[](unsigned long) (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x109186: Keep() (/src/game/keep.cpp:4)\n"
       "==7==    by 0x109195: main (/src/game/main.cpp:6)\n"
       "==7== \n",
       true},
      {"our code reading past a block",
       "==7== Invalid read of size 1\n"
       "==7==    at 0x1091C2: Peek() (/src/game/peek.cpp:9)\n"
       "==7==  Address 0x4d71cf8 is 0 bytes after a block of size 8 alloc'd\n"
       "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x10919F: Peek() (/src/game/peek.cpp:7)\n"
       "==7== \n",
       true},
      {"a library reading past a block of ours",
       "==7== Invalid read of size 8\n"
       "==7==    at 0x4852A3C: memcpy (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x48D9079: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x48CC7A0: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x48D526C: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x48D526C: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x1103DC: Show() (/src/platform/sdl/window.cpp:124)\n"
       "==7==  Address 0x6243fd9 is 0 bytes after a block of size 1228800 alloc'd\n"
       "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x110100: Upload() (/src/platform/sdl/window.cpp:90)\n"
       "==7== \n",
       true},
      {"bytes we never wrote, found by the kernel's write six frames below our fflush",
       "==7== Syscall param write(buf) points to uninitialised byte(s)\n"
       "==7==    at 0x4957350: write (io/../sysdeps/unix/sysv/linux/write.c:26)\n"
       "==7==    by 0x48DFFC4: _IO_file_write@@GLIBC_2.2.5 (libio/./libio/fileops.c:1180)\n"
       "==7==    by 0x48DF37F: new_do_write (libio/./libio/fileops.c:448)\n"
       "==7==    by 0x48E0FD8: _IO_do_write@@GLIBC_2.2.5 (libio/./libio/fileops.c:425)\n"
       "==7==    by 0x48DF1C7: _IO_file_sync@@GLIBC_2.2.5 (libio/./libio/fileops.c:798)\n"
       "==7==    by 0x48D4E77: fflush (libio/./libio/iofflush.c:40)\n"
       "==7==    by 0x1091CB: SaveRecord (/src/tests/reliability/planted_fault.c:11)\n"
       "==7==  Address 0x4a442e0 is 0 bytes inside a block of size 4,096 alloc'd\n"
       "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x48D48CB: _IO_file_doallocate (libio/./libio/filedoalloc.c:101)\n"
       "==7==  Uninitialised value was created by a heap allocation\n"
       "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x10919E: SaveRecord (/src/tests/reliability/planted_fault.c:9)\n"
       "==7== \n",
       true},
      {"the loader's word-wise compare while SDL loads a driver, a forked child writing between",
       "==7== Invalid read of size 8\n"
       "==8== Warning: invalid file descriptor 19988 in syscall close()\n"
       "==7==    at 0x4023C74: strncmp (string/../sysdeps/x86_64/multiarch/strcmp-sse2.S:162)\n"
       "==7==    by 0x4004BEE: is_dst (elf/./elf/dl-load.c:216)\n"
       "==7==    by 0x4005A5D: _dl_dst_substitute (elf/./elf/dl-load.c:295)\n"
       "==7==    by 0x4005D02: fillin_rpath.isra.0 (elf/./elf/dl-load.c:483)\n"
       "==7==    by 0x11005D: Open() (/src/platform/sdl/window.cpp:56)\n"
       "==7==  Address 0x6243fd9 is 9 bytes inside a block of size 15 alloc'd\n"
       "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x4023A5A: strdup (string/strdup.c:42)\n"
       "==7==    by 0x4005F84: decompose_rpath (elf/./elf/dl-load.c:629)\n"
       "==7== \n",
       false},
      {"D-Bus losing its own buffer, under our first window",
       "==7== 1,032 bytes in 1 blocks are definitely lost in loss record 3,052 of 3,169\n"
       "==7==    at 0x484682F: realloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x54ECB24: ??? (in /usr/lib/x86_64-linux-gnu/libdbus-1.so.3.32.4)\n"
       "==7==    by 0x498B72A: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x10F4C2: OpenDisplay() (/src/platform/sdl/backend.cpp:64)\n"
       "==7== \n",
       false},
      {"a driver unloaded by the end, its blocks lost",
       "==7== 112 (56 direct, 56 indirect) bytes in 1 blocks are definitely lost in loss record 2,976 of 3,169\n"
       "==7==    at 0x48465EF: calloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==7==    by 0x7B90DAF: ???\n"
       "==7==    by 0x76CAE7B: ???\n"
       "==7==    by 0x48D9079: ??? (in /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)\n"
       "==7==    by 0x1103DC: Show() (/src/platform/sdl/window.cpp:124)\n"
       "==7== \n",
       false},
  };
  const std::string log = std::filesystem::temp_directory_path() / ("korvanel-vg-" + std::to_string(getpid()) + ".log");
  for (const Case& c : cases) {
    std::ofstream(log) << c.log;
    const Output run = Shell("perl " KORVANEL_SOURCE_DIR "/tests/reliability/valgrind-filter /src < " + log);
    EXPECT_EQ(run.ExitCode(), c.ours ? 1 : 0) << c.label << "\n" << run.text;
    EXPECT_EQ(run.text.find("OURS:") != std::string::npos, c.ours) << c.label << "\n" << run.text;
  }
  std::filesystem::remove(log);
}

}  // namespace
