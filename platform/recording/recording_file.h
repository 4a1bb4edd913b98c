// The file a recording is written to, opened so that nothing is lost: a file that is there is
// replaced only once a game starts, and only if it is a recording; two games cannot write one
// file; a pipe nobody reads is refused, and one whose reader goes is a write error; a disk that
// fills leaves whole lines.
#pragma once

#include <memory>
#include <string>

namespace platform::recording {

class RecordingFile {
 public:
  // Null, with the reason in `error`, if no recording can be written to `path`.
  static std::unique_ptr<RecordingFile> Open(const std::string& path, std::string& error);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // An earlier recording is there: it is emptied by the first line written.
  bool Replaces() const { return replaces_; }
  // One whole line, or none of it (a write that fails is taken back where the file allows).
  bool Write(const std::string& line);

 private:
  RecordingFile(int fd, bool regular, bool replaces) : fd_(fd), regular_(regular), replaces_(replaces) {}

  int fd_ = -1;
  bool regular_ = false;  // a regular file: a failed write can be cut off again
  bool replaces_ = false;
  long long written_ = 0;  // bytes of whole lines in the file
};

}  // namespace platform::recording
