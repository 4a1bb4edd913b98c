// The headless programs' output files: written beside the name and renamed over it, a link there
// replaced and never followed, a device named on the command line written in place, and nothing
// inside the shots' folder written in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/headless/output_file.h"
#include "tests/reliability/shell.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::OutputPlace;
using platform::headless::WriteWholeFile;
using reliability::ReadFile;

// Each test process works in a folder of its own, named by its pid and emptied first in case an
// earlier process with the same pid left one. The helpers are public because the case table's
// lambdas reach them through a plain OutputFile&, which protected access would not allow even
// inside a TEST_F body.
class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("output-file-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

 public:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller goes on to chmod or link it.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name), std::ios::binary) << text; }
  fs::path dir_;
};

// One row of the table: plant sets the scene, WriteWholeFile writes "new" to "out" under place,
// why judges its answer, and after looks at what is left in the folder.
struct Case {
  const char* name;
  std::function<void(OutputFile&)> plant;  // what is at the name "out" before the write
  OutputPlace place;
  const char* why;  // "" when the write is done, else a part of the reason
  std::function<void(OutputFile&)> after;
};

TEST_F(OutputFile, WritesBesideTheNameAndNeverThroughALinkOrInPlaceInTheShotsFolder) {
  const std::string old = "the old file\n";
  const auto newBytesAtOut = [](OutputFile& f) {
    // The link check is needed because ReadFile follows links: bytes written through a link to its
    // target would also read back as "new".
    EXPECT_FALSE(fs::is_symlink(f.Path("out")));
    EXPECT_EQ(ReadFile(f.Path("out")), "new");
  };
  const auto targetKept = [&](OutputFile& f) { EXPECT_EQ(ReadFile(f.Path("target")), old); };
  // Makes a plant step. An empty `to` links "out" to the old file at "target"; otherwise the link
  // goes to the given path. `to` is captured by copy because the parameter is gone once this
  // lambda returns.
  const auto link = [&](const std::string& to) {
    return [&, to](OutputFile& f) {
      f.Write("target", old);
      fs::create_symlink(to.empty() ? f.Path("target") : to, f.Path("out"));
    };
  };
  const Case cases[] = {
      {"nothing there", [](OutputFile&) {}, OutputPlace::kInShots, "", newBytesAtOut},
      {"a regular file keeps its permissions",
       [&](OutputFile& f) {
         f.Write("out", old);
         chmod(f.Path("out").c_str(), 0640);
       },
       OutputPlace::kNamed, "",
       [&](OutputFile& f) {
         newBytesAtOut(f);
         EXPECT_EQ(fs::status(f.Path("out")).permissions(), fs::perms(0640));
       }},
      {"a link in the shots' folder", link(""), OutputPlace::kInShots, "",
       [&](OutputFile& f) {
         newBytesAtOut(f);
         targetKept(f);
       }},
      {"a link named on the command line", link(""), OutputPlace::kNamed, "",
       [&](OutputFile& f) {
         newBytesAtOut(f);
         targetKept(f);
       }},
      {"a dangling link", link("/nonexistent/korvanel-target"), OutputPlace::kInShots, "", newBytesAtOut},
      {"a link to /dev/null named on the command line", link("/dev/null"), OutputPlace::kNamed, "",
       [](OutputFile& f) { EXPECT_TRUE(fs::is_symlink(f.Path("out"))); }},
      {"a link to /dev/null in the shots' folder", link("/dev/null"), OutputPlace::kInShots, "",
       [](OutputFile& f) { EXPECT_TRUE(fs::is_regular_file(f.Path("out"))); }},
      {"a FIFO without a reader named on the command line",
       [](OutputFile& f) { ASSERT_EQ(mkfifo(f.Path("out").c_str(), 0600), 0); }, OutputPlace::kNamed,
       "a FIFO that no program reads", [](OutputFile& f) { EXPECT_TRUE(fs::is_fifo(f.Path("out"))); }},
      {"a FIFO in the shots' folder", [](OutputFile& f) { ASSERT_EQ(mkfifo(f.Path("out").c_str(), 0600), 0); },
       OutputPlace::kInShots, "nothing in the shots' folder is written in place",
       [](OutputFile& f) { EXPECT_TRUE(fs::is_fifo(f.Path("out"))); }},
      {"a folder", [](OutputFile& f) { fs::create_directories(f.Path("out")); }, OutputPlace::kNamed, "a folder",
       [](OutputFile& f) { EXPECT_TRUE(fs::is_directory(f.Path("out"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made afresh for each row, since a leftover "out" would make mkfifo or
    // create_symlink fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.plant(*this);
    const auto start = std::chrono::steady_clock::now();
    const std::string why = WriteWholeFile(Path("out"), "new", c.place);
    // Opening a FIFO for writing normally blocks until a reader comes, so the FIFO rows must be
    // refused without such a wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it waited";
    if (std::string(c.why).empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    c.after(*this);
    // Done or refused, the write may leave no entry whose name starts with ".out." beside the
    // target.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".out.")) << "left " << entry.path();
    }
  }
  // Directly as itself, a device is written in place.
  EXPECT_EQ(WriteWholeFile("/dev/null", "new"), "");
  // Unlike the planted link to /dev/null, which is replaced by a regular file, the device itself
  // is refused here.
  EXPECT_NE(WriteWholeFile("/dev/null", "new", OutputPlace::kInShots), "");
}

}  // namespace
