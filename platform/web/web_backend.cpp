// The web backend's clock, waits, sound feed and exit.
//
// Waits: Delay sleeps on one browser timer, set for the whole milliseconds up to its deadline (a
// timer never fires early). It ends a millisecond or so late, which the program's time makes up
// in the next Delay, and the speaker's changes are stamped with the program's time: turning the
// last milliseconds in short yields instead would end it sooner but cost a third of a core on
// the welcome screen's star field. A wait for a key sleeps until the page wakes it with a key.
// A polling loop (KeyPressed, or reading the time of day) yields every few milliseconds, so that
// the tab stays alive while the program runs.
//
// Picture: drawing marks the frame changed; at the next yield the page is told, and it takes the
// frame (converted to RGBA here) at its next display frame, so a frame is painted at most once per
// display frame and only when it changed.
//
// Sound: the page plays a stream of samples rendered here by the speaker model, each chunk with
// its index in the stream, kept a fixed lead ahead of the index the output has reached. The stream
// runs on with the audio clock (silent where it was given nothing), so an index is a moment; the
// speaker model maps each change's time stamp onto that timeline.
//
// Resting: here, not in the page, is decided when the output may rest (the audio context
// suspended, so that a page at a wait for a key costs next to nothing) and when it runs. Engines
// differ in how long a start takes: Chromium and WebKit run again in milliseconds, Firefox took
// about 2 s on a PulseAudio sink, and a running output costs it about 2 % of a core. So the output
// rests after a silence of five times its last start, at least a second (Chromium and WebKit: a
// second; Firefox there: about 10 s); a tone never begins on an output that is not running: the
// program waits for it (at most kHoldMicros, and not at all once a start has hung that long, as
// Firefox's does without a sound server), so that no tone loses its opening; and where starts
// are slow a key starts the output ahead of the sound it may bring. The stream stands still while
// the output rests, and the speaker model takes the gap at the first reading after the start.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/changed_regions.h"
#include "platform/framebuffer.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace platform::web {

namespace {

constexpr int kSampleRate = 48000;
// The stream is kept this far ahead of what the page has played: 40 ms, room for a late timer
// between two feeds on a busy machine.
constexpr int kLeadSamples = 1920;
// Beyond the lead, room for the error of the page's estimate of what it has played: 10 ms.
constexpr int kLatencyRoomSamples = 480;
// How late a Delay may end and still be made up by the next one: the stream is not rendered past
// the sample of a change made at the Delay's deadline (see FeedAudio), and a change is played the
// lead and the room behind the program's clock, so one stamped that far back is still ahead of the
// output by the room.
constexpr std::uint64_t kCarryMicros = static_cast<std::uint64_t>(kLeadSamples) * 1000000 / kSampleRate;
// A loop that polls without waiting gives the browser the thread at least this often.
constexpr std::uint64_t kPollYieldMicros = 8000;
// While the speaker sounds, every wait wakes this often to keep the stream fed. In silence the
// page plays silence of its own.
constexpr double kSoundFeedMs = 10.0;

// The output rests after a silence of this many times its last start, and at least kRestMicros.
constexpr double kRestPerStart = 5.0;
constexpr std::uint64_t kRestMicros = 1000000;
constexpr std::uint64_t kLongestRestMicros = 30000000;
// Starts slower than this are slow: a key starts a resting output ahead of the sound it may bring.
constexpr double kSlowStartMs = 100.0;
// How long a tone waits for the output to run, from the start's beginning, and how often it looks.
constexpr std::uint64_t kHoldMicros = 4000000;
constexpr double kHoldLookMs = 5.0;

// The lead is topped up once this much of it has been played (1 ms), not at every turn of a
// Delay's last milliseconds, which would hand the page a chunk of a few samples every turn.
constexpr int kTopUpSamples = 48;

// Samples on their way to the page.
std::array<float, kLeadSamples> samples{};

SpeakerConfig WebSpeakerConfig() {
  SpeakerConfig config;
  config.sampleRate = kSampleRate;
  config.bufferSamples = kLeadSamples;
  config.latencySamples = kLeadSamples + kLatencyRoomSamples;
  config.followDeviceClock = true;
  return config;
}

}  // namespace

WebBackend& TheWebBackend() {
  static WebBackend backend;
  return backend;
}

bool WebBackend::OpenDisplay() {
  speaker_ = Speaker(WebSpeakerConfig());
  NoteFrame();
  return true;
}

std::uint64_t WebBackend::NowMicros() {
  return static_cast<std::uint64_t>(std::llround(korvanel_js_now() * 1000.0));
}

TimeOfDay WebBackend::ReadTimeOfDay() {
  int t[4] = {0, 0, 0, 0};
  korvanel_js_time_of_day(t);
  const TimeOfDay reading{t[0], t[1], t[2], t[3]};
  const bool same = reading == lastTimeOfDay_;
  lastTimeOfDay_ = reading;
  // A loop that reads the same time again is waiting for the clock: it waits off the thread.
  if (same) {
    Yield(1.0, false);
  } else if (NowMicros() - lastYieldMicros_ >= kPollYieldMicros) {
    Yield(0, false);
  }
  return reading;
}

void WebBackend::Sleep(int ms) {
  // Ends when the program's time has moved on by `ms`: a Delay that ended late (a timer fired late,
  // the browser was busy) is made up by the next one, and the speaker's changes, stamped with the
  // program's time, keep their lengths.
  const std::uint64_t deadline = programTime_.Deadline(NowMicros(), ms);
  delayDeadline_ = deadline;
  for (;;) {
    const std::uint64_t now = NowMicros();
    if (now >= deadline) break;
    double timerMs = std::ceil(static_cast<double>(deadline - now) / 1000.0);
    if (Sounding()) timerMs = std::min(timerMs, kSoundFeedMs);
    if (const double rest = MsUntilRest(); rest >= 0) timerMs = std::min(timerMs, std::max(1.0, rest));
    Yield(timerMs, false);
  }
  delayDeadline_ = 0;
  programTime_.Ended(deadline, NowMicros(), kCarryMicros);
}

void WebBackend::Poll() {
  if (Arrivals().KeysWaiting() == 0) korvanel_js_key_wanted();
  if (NowMicros() - lastYieldMicros_ >= kPollYieldMicros) Yield(0, false);
}

void WebBackend::WaitForKey() {
  programTime_.Forget();
  while (Arrivals().KeysWaiting() == 0 && !Arrivals().BreakPending()) {
    const double rest = MsUntilRest();
    Yield(Sounding() ? kSoundFeedMs : rest >= 0 ? std::max(1.0, rest) : -1.0, true);
  }
}

void WebBackend::SetSpeaker(std::uint32_t divisor) {
  divisor_ = divisor;
  if (!audioStarted_) UpdateSound();
  if (!audioStarted_) return;  // no sound yet (before the first key) or none at all
  if (divisor != 0) HoldForOutput();
  speaker_.Post(programTime_.Now(NowMicros()), divisor);
  FeedAudio();
}

void WebBackend::HoldForOutput() {
  if (UpdateSound() == kAudioRunning) return;
  Run(true);
  for (;;) {
    const int state = UpdateSound();
    // Running; or refused (tried again at the next tone); or a start that hangs: the game goes on.
    if (state != kAudioStarting || NowMicros() - startingSince_ >= kHoldMicros) return;
    Yield(kHoldLookMs, false);
  }
}

void WebBackend::Run(bool run) {
  restAt_ = 0;
  if (run && runTold_ && audioState_ == kAudioRunning) return;
  runTold_ = run;
  korvanel_js_audio_run(run ? 1 : 0);
}

double WebBackend::MsUntilRest() const {
  if (restAt_ == 0 || !runTold_ || audioState_ != kAudioRunning) return -1;
  const std::uint64_t now = ClockMicros();
  return now >= restAt_ ? 0.0 : static_cast<double>(restAt_ - now) / 1000.0;
}

std::uint64_t WebBackend::RestAfterMicros() const {
  const double startMs = korvanel_js_audio_start_ms();
  const double micros = std::max(static_cast<double>(kRestMicros), startMs * 1000.0 * kRestPerStart);
  return static_cast<std::uint64_t>(std::min(micros, static_cast<double>(kLongestRestMicros)));
}

void WebBackend::Exit(int code) {
  std::fflush(nullptr);
  DrainAudio();
  korvanel_js_ended(code);
  emscripten_force_exit(code);
  std::_Exit(code);
}

void WebBackend::ReadingLine(bool reading) { korvanel_js_reading_line(reading ? 1 : 0); }

void WebBackend::TakeKey(const char* code, const char* key, int modifiers) {
  if (HandOver(EncodeWebKey(code, key, modifiers), Arrivals())) korvanel_js_toggle_full_screen();
  // Where starts are slow, the output starts with the key, ahead of a sound the key may bring.
  if (audioStarted_ && korvanel_js_audio_state() == kAudioResting && korvanel_js_audio_start_ms() > kSlowStartMs) {
    Run(true);
    restAt_ = ClockMicros() + RestAfterMicros();
  }
}

std::uint8_t* WebBackend::FrameIfChanged() {
  Framebuffer& screen = Screen();
  if (!screen.dirty && painted_) return nullptr;
  // Only what changed since the canvas last got the frame is converted and put: the star field
  // changes a few tiles a frame, and the whole frame 60 times a second cost the page most of its
  // time on the welcome screen. A new background colour changes every pixel of colour 0.
  std::vector<Region> changed;
  if (!painted_ || screen.backgroundColor != shownBackground_) {
    changed.push_back(Region{0, 0, kScreenWidth, kScreenHeight});
  } else {
    changed = ChangedRegions(screen.pixels, shown_);
  }
  regions_.assign(1, static_cast<std::int32_t>(changed.size()));
  for (const Region& r : changed) {
    regions_.insert(regions_.end(), {r.x, r.y, r.width, r.height});
    for (int y = r.y; y < r.y + r.height; ++y) {
      std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(r.x)) * 4;
      for (int x = r.x; x < r.x + r.width; ++x) {
        const Rgb c = screen.Shown(x, y);
        rgba_[i++] = c.r;
        rgba_[i++] = c.g;
        rgba_[i++] = c.b;
        rgba_[i++] = 255;
      }
    }
  }
  shown_ = screen.pixels;
  shownBackground_ = screen.backgroundColor;
  painted_ = true;
  screen.dirty = false;
  return rgba_.data();
}

void WebBackend::Yield(double ms, bool wakeOnKey) {
  NoteFrame();
  FeedAudio();
  if (MsUntilRest() == 0) Run(false);
  korvanel_js_wait(ms, wakeOnKey ? 1 : 0);
  lastYieldMicros_ = NowMicros();
  FeedAudio();
}

void WebBackend::NoteFrame() {
  if (Screen().dirty) korvanel_js_frame_changed();
}

void WebBackend::DrainAudio() {
  if (!audioStarted_) return;
  // Changes already made are rendered now, as far as the last fade, at most a second of them: the
  // page plays them on after the program has ended, then rests its output.
  const double played = korvanel_js_audio_played();
  for (int i = 0; i < kSampleRate / kLeadSamples && !speaker_.Idle(); ++i) RenderChunk(played, kLeadSamples, true);
}

bool WebBackend::Sounding() const {
  return audioStarted_ && audioState_ == kAudioRunning && (divisor_ != 0 || !speaker_.Idle());
}

int WebBackend::UpdateSound() {
  const int state = korvanel_js_audio_state();
  if (state == kAudioStarting && audioState_ != kAudioStarting) startingSince_ = ClockMicros();
  audioState_ = state;
  if (state != kAudioNone && !audioStarted_) {
    audioStarted_ = true;
    speaker_ = Speaker(WebSpeakerConfig());
    speaker_.Start(NowMicros());
    // The stream starts where the output is, or will start (a game started again from the end
    // page finds it where the last one left it).
    samplesGiven_ = static_cast<std::uint64_t>(korvanel_js_audio_played());
    // A tone under way when sound was allowed sounds from now on.
    if (divisor_ != 0) speaker_.Post(programTime_.Now(NowMicros()), divisor_);
  }
  // Started again after a rest: the stream stood still meanwhile.
  if (state == kAudioRunning) {
    if (const int runs = korvanel_js_audio_runs(); runs != lastRuns_) {
      speaker_.Resumed();
      lastRuns_ = runs;
      if (!Sounding()) restAt_ = ClockMicros() + RestAfterMicros();
    }
  }
  return state;
}

void WebBackend::FeedAudio() {
  const int state = UpdateSound();
  if (!audioStarted_) return;
  if (state == kAudioRunning) {
    const double played = korvanel_js_audio_played();
    // The page played silence where it had no samples (the program was busy): the stream goes on
    // from where the output is, the samples it passed rendered and dropped.
    while (static_cast<double>(samplesGiven_) < played) {
      const double behind = std::ceil(played - static_cast<double>(samplesGiven_));
      RenderChunk(played, static_cast<std::size_t>(std::min<double>(behind, kLeadSamples)), false);
    }
    const double ahead = static_cast<double>(samplesGiven_) - played;
    if (ahead < kLeadSamples - kTopUpSamples) {
      double count = kLeadSamples - std::floor(ahead);
      // A Delay that ends late is woken after its deadline, and the program makes its next change
      // only after this feed: the stream stops where that change, stamped with the deadline, is
      // played, so that the tone before it keeps its length.
      if (delayDeadline_ != 0) count = std::min(count, static_cast<double>(speaker_.SamplesBefore(delayDeadline_)));
      if (count >= 1) RenderChunk(played, static_cast<std::size_t>(count), true);
    }
  }
  // The output may rest once the speaker has been silent for a while, the lead it was given
  // played.
  if (const bool sounding = Sounding(); sounding != soundingSeen_) {
    soundingSeen_ = sounding;
    if (sounding) {
      Run(true);
    } else {
      restAt_ = ClockMicros() + static_cast<std::uint64_t>(kLeadSamples) * 1000000 / kSampleRate + RestAfterMicros();
    }
  }
}

void WebBackend::RenderChunk(double played, std::size_t count, bool push) {
  // The moment the chunk's first sample is played, by the output's index now.
  const double at = static_cast<double>(NowMicros()) + (static_cast<double>(samplesGiven_) - played) * 1e6 / kSampleRate;
  speaker_.Render(static_cast<std::uint64_t>(std::max(at, 0.0)), samples.data(), count);
  if (push) korvanel_js_audio_push(samples.data(), static_cast<int>(count), static_cast<double>(samplesGiven_));
  samplesGiven_ += count;
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* korvanel_web_frame() { return platform::web::TheWebBackend().FrameIfChanged(); }

EMSCRIPTEN_KEEPALIVE const std::int32_t* korvanel_web_frame_regions() {
  return platform::web::TheWebBackend().FrameRegions();
}

EMSCRIPTEN_KEEPALIVE int korvanel_web_keys_waiting() {
  return static_cast<int>(platform::web::TheWebBackend().KeysWaiting());
}

EMSCRIPTEN_KEEPALIVE void korvanel_web_key(const char* code, const char* key, int modifiers) {
  platform::web::TheWebBackend().TakeKey(code, key, modifiers);
}
}
