// The host on Windows. The program is built for the Windows subsystem (no console window opens on
// a double click), so it starts without standard streams unless they were redirected. Started
// from a console, it writes there; started from Explorer, what it prints (--help, an error) is
// gathered and shown in a message box as it ends. Its arguments are read wide and handed on in
// UTF-8, so that any path Windows accepts reaches the program whole.
#include "platform/sdl/host.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace platform::sdl {

namespace {

// Without a console, msvcrt leaves stdout and stderr on no file at all (descriptor -2): what is
// written to them is lost, and Wine's freopen refuses such a stream. Everything the program says
// goes through std::cout and std::cerr (stdio's own streams carry nothing of ours), so their
// buffers are swapped for ones in memory, shown at the end. They are never freed: the C++
// runtime may flush the streams after every destructor of ours has run.
std::stringbuf* said = nullptr;
std::stringbuf* errors = nullptr;
UINT consoleCodePage = 0;  // the console's own output code page, given back at the end

bool HasStream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::wstring Wide(const std::string& text) {
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

void ShowGathered() {
  if (said == nullptr || errors == nullptr) return;
  const std::string error = errors->str();
  const std::string text = error.empty() ? said->str() : error;
  said->str({});
  errors->str({});
  if (text.empty()) return;
  MessageBoxW(nullptr, Wide(text).c_str(), L"KORVANEL", MB_OK | (error.empty() ? MB_ICONINFORMATION : MB_ICONERROR));
}

void GiveConsoleBack() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage);
  consoleCodePage = 0;
}

}  // namespace

std::vector<std::string> PrepareHost(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
    LocalFree(wide);
  } else {
    args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  }

  if (HasStream(STD_OUTPUT_HANDLE) || HasStream(STD_ERROR_HANDLE)) return args;  // redirected: keep them
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    // What the program writes is UTF-8 (a path, a quoted argument); the console is told so.
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) consoleCodePage = 0;
    std::atexit(GiveConsoleBack);
    return args;
  }
  said = new std::stringbuf;
  errors = new std::stringbuf;
  std::cout.rdbuf(said);
  std::cerr.rdbuf(errors);
  std::atexit(ShowGathered);
  return args;
}

void EndHost() {
  ShowGathered();
  GiveConsoleBack();
}

// Windows ends a windowed program with the window's close or the session's end, both the quit
// event; it has no end signals to tell apart.
void WatchEndSignals() {}

int EndRequestCode() { return 0; }

}  // namespace platform::sdl
