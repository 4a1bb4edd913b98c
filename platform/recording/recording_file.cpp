// Opening and writing a recording's file on POSIX systems and on Windows.
#include "platform/recording/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <sys/file.h>
#endif

#include "platform/recording/file_flags.h"
#include "platform/recording/recording.h"

namespace platform::recording {

namespace {

#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

std::string Reason() { return std::strerror(errno); }

// Whether the file's first bytes are a recording's.
bool HoldsARecording(int fd) {
  const std::string_view magic = kMagic;
  char head[32] = {};
  std::size_t got = 0;
  while (got < magic.size()) {
    const auto n = ::read(fd, head + got, static_cast<unsigned>(magic.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string_view(head, got) == magic;
}

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::string& path, std::string& error) {
#ifdef _WIN32
  // Denying others the right to write is Windows' lock: a second game is refused at its open.
  struct _stat64 named {};
  const std::wstring wide = WidePath(path);
  if (wide.empty() || _wstat64(wide.c_str(), &named) != 0) {
    if (!wide.empty() && errno != ENOENT) return error = Reason(), nullptr;
    const int fd = OpenPath(path, O_RDWR | O_CREAT | O_EXCL, true);
    if (fd < 0) return error = Reason(), nullptr;
    return std::unique_ptr<RecordingFile>(new RecordingFile(fd, true, false));
  }
  if (S_ISDIR(named.st_mode)) return error = "it is a folder", nullptr;
  if (!S_ISREG(named.st_mode)) return error = "it is not a file", nullptr;
  const int fd = OpenPath(path, O_RDWR, true);
  if (fd < 0) {
    error = errno == EACCES ? "another program is writing it (another game recording to it?)" : Reason();
    return nullptr;
  }
#else
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) return error = Reason(), nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return error = Reason(), nullptr;
    ::flock(fd, LOCK_EX | LOCK_NB);  // new and ours alone: a second game finds it taken
    return std::unique_ptr<RecordingFile>(new RecordingFile(fd, true, false));
  }
  if (S_ISLNK(named.st_mode)) {
    // A link to a pipe or a device (/dev/stdout) is how such outputs are named; a link to a file
    // could lead anywhere, and the recording would overwrite what it finds there.
    if (::stat(path.c_str(), &named) != 0) return error = Reason(), nullptr;
    if (S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)) {
      return error = "it is a symbolic link (a recording is written only to the file named)", nullptr;
    }
  }
  if (S_ISDIR(named.st_mode)) return error = "it is a folder", nullptr;
  if (S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode)) {
    // Non-blocking, so that a FIFO nobody reads is refused at once instead of stopping the game
    // before it shows anything.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error = errno == ENXIO ? "it is a pipe that nothing reads" : Reason(), nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A reader that goes away is then a write error, like a full disk, not the end of the game.
    std::signal(SIGPIPE, SIG_IGN);
    return std::unique_ptr<RecordingFile>(new RecordingFile(fd, false, false));
  }
  if (!S_ISREG(named.st_mode)) return error = "it is not a file a recording can be written to", nullptr;
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return error = Reason(), nullptr;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    ::close(fd);
    return error = "it changed while it was opened", nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    error = errno == EWOULDBLOCK ? "another game is recording to it" : Reason();
    return nullptr;
  }
#endif
  if (named.st_size == 0) return std::unique_ptr<RecordingFile>(new RecordingFile(fd, true, false));
  if (!HoldsARecording(fd)) {
    ::close(fd);
    return error = "it holds something other than a recording, and is left as it is", nullptr;
  }
  return std::unique_ptr<RecordingFile>(new RecordingFile(fd, true, true));
}

RecordingFile::~RecordingFile() { ::close(fd_); }

bool RecordingFile::Write(const std::string& line) {
  if (replaces_) {
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    replaces_ = false;
  }
  std::size_t done = 0;
  while (done < line.size()) {
    const auto n = ::write(fd_, line.data() + done, static_cast<unsigned>(line.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Half a line would make the whole recording unreadable; the lines before it replay.
      if (regular_ && done != 0 && ::ftruncate(fd_, written_) == 0) ::lseek(fd_, written_, SEEK_SET);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<long long>(line.size());
  return true;
}

}  // namespace platform::recording
