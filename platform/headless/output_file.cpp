// Output files through a new file beside the name and rename(2), which replaces the name in one
// step; the output names' checks shared by the runner and the replay.
#include "platform/headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/quote.h"

namespace platform::headless {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPathBytes = 160;  // of a path in a message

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

bool IsStream(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// A character device or a FIFO, written where it is. Without blocking at the open, so that a FIFO
// with no reader is an error at once; and only if what was opened is still one of those.
std::string WriteInPlace(const std::string& path, std::string_view bytes, bool throughLink) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | (throughLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno == ENXIO ? "a FIFO that no program reads" : Reason("open");
  struct stat info {};
  if (fstat(fd, &info) != 0 || !IsStream(info.st_mode)) {
    close(fd);
    return "it changed from a device to something else while it was opened";
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const std::string why = Reason("fcntl");
    close(fd);
    return why;
  }
  return WriteAndClose(fd, bytes);
}

std::string WriteBeside(const std::string& target, std::string_view bytes, const struct stat* old) {
  const fs::path path(target);
  const std::string base = (path.parent_path() / ("." + path.filename().string() + ".")).string() +
                           std::to_string(getpid()) + "-";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = base + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
  if (why.empty() && rename(temporary.c_str(), target.c_str()) != 0) why = Reason("rename");
  if (!why.empty()) unlink(temporary.c_str());
  return why;
}

fs::path Canonical(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::absolute(path) : canonical;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return Canonical(a) == Canonical(b) || fs::equivalent(a, b, error);
}

}  // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes, OutputPlace place) {
  if (path.empty()) return "no file named";
  const bool named = place == OutputPlace::kNamed;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Reason("lstat");
    return WriteBeside(path, bytes, nullptr);
  }
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (S_ISREG(info.st_mode)) return WriteBeside(path, bytes, &info);
  if (S_ISLNK(info.st_mode)) {
    // /dev/stdout is a link to the device or pipe that standard output is.
    struct stat target {};
    if (named && stat(path.c_str(), &target) == 0 && IsStream(target.st_mode)) return WriteInPlace(path, bytes, true);
    return WriteBeside(path, bytes, nullptr);  // the link itself is replaced
  }
  if (!IsStream(info.st_mode)) return "not a regular file, nor a device that takes output";
  if (!named) return "not a regular file: nothing in the shots' folder is written in place";
  return WriteInPlace(path, bytes, false);
}

std::string CannotWrite(const std::string& path, const std::string& why) {
  return "cannot write " + Excerpt(path, kPathBytes) + ": " + why;
}

std::string OutputConflict(const OutputNames& names, const std::function<bool(const std::string&)>& isShotName) {
  std::vector<std::pair<std::string, std::string>> files;  // option, path
  if (names.shotsDir && names.shotsDir->empty()) return "--shots wants a name, not an empty one";
  if (names.finalPng) files.emplace_back("--final", *names.finalPng);
  if (names.tonesFile) files.emplace_back("--tones", *names.tonesFile);
  for (const auto& [option, path] : files) {
    if (path.empty()) return option + " wants a name, not an empty one";
    std::error_code error;
    if (fs::is_directory(path, error)) return option + " names a folder: " + Excerpt(path, kPathBytes);
  }
  if (files.size() == 2 && SameFile(files[0].second, files[1].second)) {
    return "--final and --tones name the same file " + Excerpt(files[0].second, kPathBytes);
  }
  if (!names.shotsDir) return "";
  const fs::path shots = Canonical(*names.shotsDir);
  for (const auto& [option, path] : files) {
    const fs::path file = Canonical(path);
    if (file.parent_path() == shots && file.extension() == ".png" && isShotName(file.stem().string())) {
      return option + " names the file of shot " + Excerpt(file.stem().string()) + " in --shots";
    }
  }
  return "";
}

std::string PrepareShotsDir(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (!error && fs::is_directory(dir, error)) return "";
  return error ? error.message() : "not a folder";
}

}  // namespace platform::headless
