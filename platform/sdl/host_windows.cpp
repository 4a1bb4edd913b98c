// The host on Windows. The program is built for the Windows subsystem (no console window opens on
// a double click), so it starts without standard streams unless they were redirected. Started
// from a console, it writes there; started from Explorer, what it prints (--help, the graphics
// error) is gathered in temporary files and shown in a message box as it ends.
#include "platform/sdl/host.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

int gatheredOut = -1;  // descriptors of the temporary files behind stdout and stderr
int gatheredErr = -1;

bool HasStream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A temporary file that Windows deletes once it is closed, dup'ed onto `target` (1 or 2).
int GatherInto(int target) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"kor", 0, path) == 0) return -1;
  const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return -1;
  }
  _dup2(fd, target);
  return fd;
}

std::string ReadBack(int fd) {
  std::string text;
  if (fd < 0 || _lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  for (int got; (got = _read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

void ShowGathered() {
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string errors = ReadBack(gatheredErr);
  const std::string said = ReadBack(gatheredOut);
  const std::string& text = errors.empty() ? said : errors;
  if (text.empty()) return;
  MessageBoxA(nullptr, text.c_str(), "KORVANEL", MB_OK | (errors.empty() ? MB_ICONINFORMATION : MB_ICONERROR));
}

}  // namespace

void PrepareHost() {
  if (HasStream(STD_OUTPUT_HANDLE) || HasStream(STD_ERROR_HANDLE)) return;  // redirected: keep them
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return;
  }
  gatheredOut = GatherInto(1);
  gatheredErr = GatherInto(2);
  if (gatheredOut >= 0 || gatheredErr >= 0) std::atexit(ShowGathered);
}

// Windows ends a windowed program with the window's close or the session's end, both the quit
// event; it has no end signals to tell apart.
void WatchEndSignals() {}

int EndRequestCode() { return 0; }

}  // namespace platform::sdl
