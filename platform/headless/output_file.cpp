// Output files through a temporary file and rename(2), which replaces the target in one step.
#include "platform/headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform::headless {

namespace {

// Reads errno, so it has to be called straight after the call that failed, before a close or
// unlink can overwrite it.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes all of `bytes` to `fd` and closes it; "" or why not.
std::string WriteAndClose(int fd, std::string_view bytes) {
  std::string why;
  while (!bytes.empty() && why.empty()) {
    // write may take fewer bytes than it was given, so the loop drops the part that was taken and
    // offers the rest again.
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, since retrying it could loop forever.
    if (written <= 0) {
      why = Reason("write");
    } else {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  // The descriptor is closed even after a failed write. Some file systems report a write error
  // only here, but an earlier reason is kept.
  if (close(fd) != 0 && why.empty()) why = Reason("close");
  return why;
}

std::string WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Reason("open");
  return WriteAndClose(fd, bytes);
}

std::string WriteBeside(const std::string& target, std::string_view bytes, const struct stat* old) {
  const std::filesystem::path path(target);
  // In the target's own folder, because rename cannot cross file systems. For "out/a.png" and
  // process 42 the first name tried is "out/.a.png.42-0".
  const std::string base = (path.parent_path() / ("." + path.filename().string() + ".")).string() +
                           std::to_string(getpid()) + "-";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = base + std::to_string(attempt);
    // O_EXCL refuses a name that exists instead of opening it, and only that refusal moves on to
    // the next number.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Reason("cannot make a file beside it");
  }
  if (fd < 0) return "cannot make a file beside it: every name is taken";
  // A file that is replaced keeps its permissions.
  if (old != nullptr && fchmod(fd, old->st_mode & 07777) != 0) {
    const std::string why = Reason("chmod");
    close(fd);
    unlink(temporary.c_str());
    return why;
  }
  std::string why = WriteAndClose(fd, bytes);
  // Reached with the data written and the descriptor closed, so the target's name never points to
  // a half-written file.
  if (why.empty() && rename(temporary.c_str(), target.c_str()) != 0) why = Reason("rename");
  if (!why.empty()) unlink(temporary.c_str());
  return why;
}

}  // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return "no file named";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Reason("stat");
    return WriteBeside(path, bytes, nullptr);
  }
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return WriteInPlace(path, bytes);
  char* real = realpath(path.c_str(), nullptr);  // through any symbolic links
  if (real == nullptr) return Reason("realpath");
  const std::string target = real;
  std::free(real);
  return WriteBeside(target, bytes, &info);
}

}  // namespace platform::headless
