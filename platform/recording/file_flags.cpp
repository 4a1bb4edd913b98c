// The open of a recording's path: POSIX takes its bytes as they are, Windows takes it wide.
#include "platform/recording/file_flags.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

namespace platform::recording {

#ifdef _WIN32
std::wstring WidePath(const std::string& path) {
  const int size = static_cast<int>(path.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), length);
  return wide;
}

int OpenPath(const std::string& path, int flags, bool denyWrite) {
  const std::wstring wide = WidePath(path);
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
    errno = ENOENT;  // not UTF-8, or empty: no file has that name
    return -1;
  }
  int fd = -1;
  const int share = denyWrite ? _SH_DENYWR : _SH_DENYNO;
  if (_wsopen_s(&fd, wide.c_str(), flags | O_BINARY | _O_NOINHERIT, share, _S_IREAD | _S_IWRITE) != 0) return -1;
  return fd;
}
#else
int OpenPath(const std::string& path, int flags, bool) { return ::open(path.c_str(), flags | O_CLOEXEC | O_BINARY, 0644); }
#endif

}  // namespace platform::recording
