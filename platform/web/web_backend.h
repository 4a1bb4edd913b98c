// The web backend: the platform services in a browser page. The game's one thread keeps its
// blocking waits; each wait gives the browser the thread through Asyncify, so that the page paints,
// takes keys and plays sound meanwhile.
#pragma once

#include <array>
#include <vector>
#include <cstddef>
#include <cstdint>

#include "platform/backend.h"
#include "platform/program_time.h"
#include "platform/speaker.h"
#include "platform/web/web_host.h"

namespace platform::web {

class WebBackend final : public Backend {
 public:
  bool OpenDisplay() override;
  std::uint64_t NowMicros() override;
  TimeOfDay ReadTimeOfDay() override;
  void Sleep(int ms) override;
  void Poll() override;
  void WaitForKey() override;
  void SetSpeaker(std::uint32_t divisor) override;
  [[noreturn]] void Exit(int code) override;
  void ReadingLine(bool reading) override;

  // A key press from the page, through the key policy to the player's input.
  void TakeKey(const char* code, const char* key, int modifiers);
  // Keys typed and not yet taken by the program: the page sends the next while they are few.
  std::size_t KeysWaiting() const { return Arrivals().KeysWaiting(); }
  // The frame as RGBA, when it changed since the last call; else null. Only the parts that
  // changed are brought up to date, FrameRegions says which.
  std::uint8_t* FrameIfChanged();
  // After FrameIfChanged: the count of rectangles, then each as x, y, width, height.
  const std::int32_t* FrameRegions() const { return regions_.data(); }

 private:
  // Gives the browser the thread, then feeds the sound output.
  void Yield(double ms, bool wakeOnKey);
  void NoteFrame();
  void FeedAudio();
  // Renders `count` samples from the stream index samplesGiven_ on, the output being at `played`;
  // gives them to the page unless `push` is false (the output has passed them).
  void RenderChunk(double played, std::size_t count, bool push);
  // At the end: renders what the speaker has yet to play, so that the last tone is not cut short.
  void DrainAudio();
  // Starts sound at the page's first key (the speaker takes changes from then on) and notes the
  // output's starts; returns the output's state (kAudioNone ... in web_host.h).
  int UpdateSound();
  // The stream needs feeding: the output runs, and a tone sounds or fades, or a change has yet to
  // take effect.
  bool Sounding() const;
  // Before a tone: asks the output to run and waits until it does (bounded).
  void HoldForOutput();
  // Tells the page to run its output, or to rest it once what it was given has played.
  void Run(bool run);
  // Milliseconds until the output may rest (0: now), or -1 where no rest is due.
  double MsUntilRest() const;
  // How long a silence lets the output rest, by how long its last start took.
  std::uint64_t RestAfterMicros() const;
  static std::uint64_t ClockMicros() { return static_cast<std::uint64_t>(korvanel_js_now() * 1000.0); }

  ProgramTime programTime_;
  std::uint64_t lastYieldMicros_ = 0;
  TimeOfDay lastTimeOfDay_{-1, -1, -1, -1};
  bool audioStarted_ = false;
  int audioState_ = 0;       // the output's state when last asked
  int lastRuns_ = 0;         // the page's count of the output's starts, when last seen running
  bool soundingSeen_ = false;
  bool runTold_ = true;      // what the page was last told (it runs its output from the first key)
  std::uint64_t restAt_ = 0;         // when the output may rest (0: not due)
  std::uint64_t startingSince_ = 0;  // when the output was first seen starting
  std::uint32_t divisor_ = 0;  // the speaker's state, kept also while there is no sound output
  Speaker speaker_{};
  std::uint64_t samplesGiven_ = 0;
  // While a Delay runs, its deadline: the stream is not rendered past where a change made at that
  // moment would be played (0: no Delay under way).
  std::uint64_t delayDeadline_ = 0;
  std::array<std::uint8_t, 640 * 480 * 4> rgba_{};
  std::array<std::uint8_t, 640 * 480> shown_{};  // the palette indices the canvas was last given
  int shownBackground_ = 0;
  bool painted_ = false;
  std::vector<std::int32_t> regions_{0};
};

WebBackend& TheWebBackend();

}  // namespace platform::web
