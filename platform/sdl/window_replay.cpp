// The window's replay: every call goes to the SDL backend as well, so the window shows, sounds
// and handles its events as in a game, but what the program gets back comes from the recording,
// and each recorded key is held back until the moment it was typed.
#include "platform/sdl/window_replay.h"

#include <algorithm>
#include <new>
#include <ostream>
#include <stdexcept>

#include "platform/framebuffer.h"
#include "platform/quote.h"
#include "platform/recording/replay.h"

namespace platform::sdl {

namespace {

using recording::ReplayStop;

constexpr int kEsc = 27;
constexpr int kPaceSliceMs = 20;  // how often a held-back key's wait looks at the window's keys
constexpr std::size_t kPathBytes = 160;  // of the recording's name in a message

class WindowReplay final : public Backend {
 public:
  WindowReplay(SdlBackend& window, recording::Recording recorded)
      : window_(window), cursor_(std::move(recorded), Arrivals()) {
    window_.Attach(person_);
  }
  ~WindowReplay() override { window_.Attach(Arrivals()); }

  bool OpenDisplay() override {
    const bool opened = window_.OpenDisplay();
    StopIfAsked();
    if (!opened) throw ReplayStop{1, "no window can be opened to replay in"};
    return cursor_.Display();
  }
  std::uint64_t NowMicros() override { return cursor_.Clock(); }
  TimeOfDay ReadTimeOfDay() override {
    window_.ReadTimeOfDay();
    StopIfAsked();
    return cursor_.Time();
  }
  void Sleep(int ms) override {
    window_.Sleep(ms);
    StopIfAsked();
    cursor_.Pass();
  }
  void Poll() override {
    window_.Poll();
    StopIfAsked();
    cursor_.Pass();
  }
  void WaitForKey() override {
    const std::uint64_t hash = recording::FrameHash(Screen());
    // Shown, then held until the recorded key's moment: both clocks count from the program's start.
    const std::uint64_t due = cursor_.NextKeyMicros();
    for (std::uint64_t now = window_.NowMicros(); now < due; now = window_.NowMicros()) {
      const int ms = static_cast<int>(std::min<std::uint64_t>((due - now + 999) / 1000, kPaceSliceMs));
      window_.Sleep(ms);
      StopIfAsked();
    }
    cursor_.Wait(hash);
  }
  void SetSpeaker(std::uint32_t divisor) override { window_.SetSpeaker(divisor); }
  [[noreturn]] void Exit(int code) override { cursor_.End(code); }

 private:
  // What the person at the window types is not the recording's: Esc or Ctrl+Break stops the
  // replay, the rest is dropped; closing the window ends it at once.
  class Person final : public Input {
   public:
    bool Key(platform::Key key) override {
      stop_ = stop_ || key.character == kEsc;
      return true;
    }
    void Break() override { stop_ = true; }
    [[noreturn]] void End(int code) override { throw ReplayStop{code, ""}; }
    std::size_t KeysWaiting() const override { return 0; }
    bool BreakPending() const override { return stop_; }
    std::uint64_t KeysTaken() const override { return 0; }
    bool Stop() const { return stop_; }

   private:
    bool stop_ = false;
  };

  void StopIfAsked() const {
    if (person_.Stop()) throw ReplayStop{0, "replay ended by Esc"};
  }

  SdlBackend& window_;
  recording::ReplayCursor cursor_;
  Person person_;
};

}  // namespace

int ReplayInWindow(SdlBackend& window, const std::string& path, const std::function<void()>& program,
                   std::ostream& err) {
  const std::string name = Excerpt(path, kPathBytes);
  recording::Recording recorded;
  try {
    std::string text;
    if (const std::string why = recording::ReadLimited(path, text); !why.empty()) {
      err << "korvanel: cannot read the recording " << name << ": " << why << '\n';
      return recording::kNoRecording;
    }
    recorded = recording::Parse(text);
  } catch (const recording::BadRecording& e) {
    err << "korvanel: " << name << ": " << e.what() << '\n';
    return recording::kBadRecording;
  } catch (const std::bad_alloc&) {
    err << "korvanel: " << name << ": out of memory\n";
    return recording::kReplayFault;
  } catch (const std::exception& e) {
    err << "korvanel: " << name << ": " << Excerpt(e.what(), recording::kMessageBytes) << '\n';
    return recording::kReplayFault;
  }
  WindowReplay replay(window, std::move(recorded));
  InstallBackend(&replay);
  int code = 0;
  try {
    program();
  } catch (const ReplayStop& stop) {
    if (!stop.message.empty()) err << "korvanel: " << name << ": " << stop.message << '\n';
    code = stop.exitCode;
  } catch (const std::bad_alloc&) {
    err << "korvanel: " << name << ": out of memory\n";
    code = recording::kReplayFault;
  } catch (const std::exception& e) {
    err << "korvanel: " << name << ": " << Excerpt(e.what(), recording::kMessageBytes) << '\n';
    code = recording::kReplayFault;
  }
  InstallBackend(&window);
  window.Exit(code);
}

}  // namespace platform::sdl
