// The recorder at the seam: a backend hands it each key, Ctrl+Break and the end request as a call,
// from inside its own calls (as SDL's event handling does), and the recording says exactly what the
// program got, at the call that brought it, and replays to the same end.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/replay_runner.h"
#include "platform/recording/recorder.h"
#include "platform/crt.h"
#include "platform/services.h"

namespace {

using platform::Input;

struct Exited {
  int code;
};

// A window of the test's own: at its Nth call (counted from 1) it hands over what the case says,
// from inside the call, and its Exit ends the run.
class FakeWindow final : public platform::Backend {
 public:
  explicit FakeWindow(std::map<int, std::function<void(Input&)>> arrivals) : arrivals_(std::move(arrivals)) {}

  bool OpenDisplay() override { return Call(); }
  std::uint64_t NowMicros() override { return micros_ += 1000; }
  platform::TimeOfDay ReadTimeOfDay() override {
    Call();
    return {12, 0, 0, 0};
  }
  void Sleep(int) override { Call(); }
  void Poll() override { Call(); }
  void WaitForKey() override {
    // A wait for a key that no case fills would never end: the person presses Esc.
    if (!Call() || (Arrivals().KeysWaiting() == 0 && !Arrivals().BreakPending())) Arrivals().Key({27, 1});
  }
  void SetSpeaker(std::uint32_t) override {}
  [[noreturn]] void Exit(int code) override { throw Exited{code}; }

 private:
  bool Call() {
    const auto found = arrivals_.find(++calls_);
    if (found != arrivals_.end()) found->second(Arrivals());
    return true;
  }

  std::map<int, std::function<void(Input&)>> arrivals_;
  int calls_ = 0;
  std::uint64_t micros_ = 0;
};

// A program that makes one call of each kind and then reads keys until Esc (or Ctrl+Break ends it).
void Program() {
  platform::Backend& backend = platform::CurrentBackend();
  backend.OpenDisplay();        // step 1
  backend.ReadTimeOfDay();      // step 2
  backend.Sleep(10);            // step 3
  (void)KeyPressed();           // step 4 (a poll)
  while (ReadKey() != 27) {     // step 5 on: waits for keys
  }
  Halt(0);
}

struct Recorded {
  std::string text;
  int code = -1;
};

Recorded Record(std::map<int, std::function<void(Input&)>> arrivals) {
  platform::ResetServices();
  FakeWindow window(std::move(arrivals));
  Recorded recorded;
  std::ostringstream err;
  platform::recording::RecordingBackend recorder(
      window, [&](const std::string& line) { return recorded.text += line, true; }, "test.rec", err);
  recorder.Begin("test", "2026-12-22 12:00:00");
  platform::InstallBackend(&recorder);
  try {
    Program();
  } catch (const Exited& e) {
    recorded.code = e.code;
  }
  platform::InstallBackend(nullptr);
  return recorded;
}

// The recording after its header.
std::string Body(const std::string& text) {
  const std::size_t start = text.find("\nstart ");
  return text.substr(text.find('\n', start + 1) + 1);
}

int Replay(const std::string& text, std::string& err) {
  const std::string path = testing::TempDir() + "recorder-test.rec";
  {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::ostringstream messages;
  const int code = platform::headless::ReplayMain({"--replay", path}, Program, messages);
  err = messages.str();
  return code;
}

TEST(RecorderAtTheSeam, EachArrivalIsWrittenAtItsCallAndReplays) {
  const auto key = [](std::uint8_t c) { return [c](Input& in) { in.Key({c, 0}); }; };
  struct Case {
    const char* name;
    std::map<int, std::function<void(Input&)>> arrivals;
    int code;
    const char* body;  // the recording after its header (times of keys are the fake clock's)
  };
  const Case cases[] = {
      {"a key that arrives while the time of day is read comes after the reading",
       {{2, key('a')}},
       0,
       "display 1 1\ntime 2 12:00:00.00\nkey 2 1.000 97 0\nframe 5 2.000 ",
      },
      {"keys in the display's opening are the program's too",
       {{1, key('x')}},
       0,
       "display 1 1\nkey 1 1.000 120 0\ntime 2 12:00:00.00\n"},
      {"the window closed inside a wait's event handling: the end is that call's, after its keys",
       {{3, [](Input& in) { in.Key({'q', 16}); in.End(0); }}},
       0,
       "display 1 1\ntime 2 12:00:00.00\nkey 3 1.000 113 16\nend 3 0\n"},
      {"the window closed while the time of day is read: the reading never came, the replay ends there",
       {{2, [](Input& in) { in.Key({'q', 16}); in.End(0); }}},
       0,
       "display 1 1\nkey 2 1.000 113 16\nend 2 0\n"},
      {"Ctrl+Break while the program waits for a key ends it with 255",
       {{5, [](Input& in) { in.Break(); in.Break(); }}},
       255,
       "frame 5 1.000 "},
      {"a key that a full buffer drops is not the program's, nor the recording's",
       {{3, [](Input& in) { for (int i = 0; i < 20; ++i) in.Key({'1', 2}); }}},
       0,
       "key 3 15.000 49 2\nframe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorded recorded = Record(c.arrivals);
    EXPECT_EQ(recorded.code, c.code);
    const std::string body = Body(recorded.text);
    EXPECT_NE(body.find(c.body), std::string::npos) << body;
    std::string err;
    EXPECT_EQ(Replay(recorded.text, err), c.code) << err << body;
  }
}

}  // namespace
