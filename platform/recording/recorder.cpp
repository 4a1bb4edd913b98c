// The recording wrapper and the file it writes to.
#include "platform/recording/recorder.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>

#include "platform/framebuffer.h"
#include "platform/local_time.h"
#include "platform/quote.h"
#include "platform/recording/recording_file.h"

namespace platform::recording {

RecordingBackend::RecordingBackend(Backend& inner, LineSink sink, std::string name, std::ostream& err)
    : inner_(inner), sink_(std::move(sink)), name_(std::move(name)), err_(err) {
  inner_.Attach(tap_);
}

bool RecordingBackend::Tap::Key(platform::Key key) {
  if (!recorder_.Arrivals().Key(key)) return false;  // dropped by a full buffer: the program never sees it
  Event e{.kind = Event::Kind::Key, .step = recorder_.step_, .micros = recorder_.inner_.NowMicros()};
  e.key = key;
  recorder_.arrived_.push_back(e);
  return true;
}

void RecordingBackend::Tap::Break() {
  const bool already = recorder_.Arrivals().BreakPending();
  recorder_.Arrivals().Break();
  if (already) return;
  recorder_.arrived_.push_back(
      Event{.kind = Event::Kind::Break, .step = recorder_.step_, .micros = recorder_.inner_.NowMicros()});
}

// The program ends through the installed backend, which is the recorder: NoteExit writes the end.
void RecordingBackend::Tap::End(int code) {
  recorder_.Arrivals().End(code);
  std::abort();  // the program's input ends it
}

bool RecordingBackend::Begin(const std::string& program, const std::string& start) {
  Send(HeaderText(program, start));
  return !failed_;
}

void RecordingBackend::Send(const std::string& text) {
  // After the first failure nothing more is written: a recording with a gap would replay wrongly
  // without saying so, one cut short says where it stops.
  if (failed_) return;
  if (sink_.replaces && !gameStarted_) {
    held_ += text;
  } else if (!sink_.write(text)) {
    failed_ = true;
  }
}

void RecordingBackend::Write(const Event& event) {
  if (event.kind == Event::Kind::Time) {
    if (timePending_ && event.step == pendingTime_.step + pendingTime_.repeats &&
        event.time == pendingTime_.time) {
      ++pendingTime_.repeats;
      return;
    }
    FlushTimes();
    pendingTime_ = event;
    timePending_ = true;
    return;
  }
  FlushTimes();
  WriteLine(event);
}

void RecordingBackend::FlushTimes() {
  if (!timePending_) return;
  timePending_ = false;
  WriteLine(pendingTime_);
}

void RecordingBackend::WriteLine(const Event& event) { Send(LineText(event)); }

void RecordingBackend::BeginCall() {
  ++step_;
  inCall_ = true;
}

void RecordingBackend::EndCall() {
  inCall_ = false;
  for (const Event& e : arrived_) Write(e);
  arrived_.clear();
}

bool RecordingBackend::OpenDisplay() {
  BeginCall();
  const bool opened = inner_.OpenDisplay();
  if (opened && !gameStarted_) {
    gameStarted_ = true;
    if (sink_.replaces) err_ << "korvanel: replacing the earlier recording in " << Excerpt(name_, 80) << '\n';
    if (!held_.empty()) Send(std::exchange(held_, {}));
  }
  Write(Event{.kind = Event::Kind::Display, .step = step_, .opened = opened});
  EndCall();
  return opened;
}

std::uint64_t RecordingBackend::NowMicros() {
  BeginCall();
  const std::uint64_t now = inner_.NowMicros();
  Write(Event{.kind = Event::Kind::Clock, .step = step_, .clock = now});
  EndCall();
  return now;
}

TimeOfDay RecordingBackend::ReadTimeOfDay() {
  BeginCall();  // the SDL backend handles the window's events while the clock is read
  const TimeOfDay reading = inner_.ReadTimeOfDay();
  Write(Event{.kind = Event::Kind::Time, .step = step_, .time = reading});
  EndCall();
  return reading;
}

void RecordingBackend::Sleep(int ms) {
  BeginCall();
  inner_.Sleep(ms);
  EndCall();
}

void RecordingBackend::Poll() {
  BeginCall();
  inner_.Poll();
  EndCall();
}

void RecordingBackend::WaitForKey() {
  BeginCall();
  Write(Event{.kind = Event::Kind::Frame, .step = step_, .micros = inner_.NowMicros(), .hash = FrameHash(Screen())});
  inner_.WaitForKey();
  EndCall();
}

int RecordingBackend::NoteExit(int code) {
  if (ended_) return code;
  ended_ = true;
  // Ended from inside a call (the window closed, a signal): the end belongs to that call's step,
  // after what the call delivered; the call's own entry, if it had one, was never made.
  if (inCall_) {
    EndCall();
  } else {
    ++step_;
  }
  Write(Event{.kind = Event::Kind::End, .step = step_, .exitCode = code});  // held-back readings first
  if (sink_.replaces && !gameStarted_) {
    err_ << "korvanel: no game was played, so the recording in " << Excerpt(name_, 80) << " is left as it was\n";
    return code;
  }
  if (failed_) {
    err_ << "korvanel: the recording " << Excerpt(name_, 80) << " is incomplete: it could not all be written\n";
    return code == 0 ? kIncompleteRecording : code;
  }
  return code;
}

void RecordingBackend::Exit(int code) {
  inner_.Exit(NoteExit(code));
  std::abort();  // a backend's Exit never comes back
}

LineSink FileSink(const std::string& path, std::string& error) {
  // The file lives as long as the program: the last line is written just before it ends.
  std::shared_ptr<RecordingFile> file = RecordingFile::Open(path, error);
  if (!file) return nullptr;
  const bool replaces = file->Replaces();
  return LineSink([file](const std::string& line) { return file->Write(line); }, replaces);
}

std::string LocalStartText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  LocalTime(now, local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace platform::recording
