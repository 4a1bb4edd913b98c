// The recording wrapper and the file it writes to.
#include "platform/recording/recorder.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>

#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/local_time.h"
#include "platform/quote.h"
#include "platform/recording/recording_file.h"

namespace platform::recording {

namespace {

bool SameReading(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

}  // namespace

RecordingBackend::RecordingBackend(Backend& inner, LineSink sink, std::string name, std::ostream& err)
    : inner_(inner), sink_(std::move(sink)), name_(std::move(name)), err_(err) {}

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
        SameReading(event.time, pendingTime_.time)) {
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

void RecordingBackend::BeforeCall() {
  ++step_;
  keysBefore_ = Keyboard().Size();
  breakBefore_ = Keyboard().BreakPending();
  inCall_ = true;
}

void RecordingBackend::WriteArrivals() {
  if (!inCall_) return;
  inCall_ = false;
  const KeyBuffer& keyboard = Keyboard();
  if (keyboard.Size() == keysBefore_ && keyboard.BreakPending() == breakBefore_) return;
  const std::uint64_t now = inner_.NowMicros();
  // The program takes no key while a backend call runs, so the keys that came are the buffer's last.
  for (std::size_t i = keysBefore_; i < keyboard.Size(); ++i) {
    Event key{.kind = Event::Kind::Key, .step = step_, .micros = now};
    key.key = keyboard.At(i);
    Write(key);
  }
  if (keyboard.BreakPending() && !breakBefore_) Write(Event{.kind = Event::Kind::Break, .step = step_, .micros = now});
}

bool RecordingBackend::OpenDisplay() {
  ++step_;
  const bool opened = inner_.OpenDisplay();
  if (opened && !gameStarted_) {
    gameStarted_ = true;
    if (sink_.replaces) err_ << "korvanel: replacing the earlier recording in " << Excerpt(name_, 80) << '\n';
    if (!held_.empty()) Send(std::exchange(held_, {}));
  }
  Write(Event{.kind = Event::Kind::Display, .step = step_, .opened = opened});
  return opened;
}

std::uint64_t RecordingBackend::NowMicros() {
  ++step_;
  const std::uint64_t now = inner_.NowMicros();
  Write(Event{.kind = Event::Kind::Clock, .step = step_, .clock = now});
  return now;
}

TimeOfDay RecordingBackend::ReadTimeOfDay() {
  BeforeCall();  // the SDL backend handles the window's events while the clock is read
  const TimeOfDay reading = inner_.ReadTimeOfDay();
  Write(Event{.kind = Event::Kind::Time, .step = step_, .time = reading});
  WriteArrivals();
  return reading;
}

void RecordingBackend::Sleep(int ms) {
  BeforeCall();
  inner_.Sleep(ms);
  WriteArrivals();
}

void RecordingBackend::Poll() {
  BeforeCall();
  inner_.Poll();
  WriteArrivals();
}

void RecordingBackend::WaitForKey() {
  BeforeCall();
  Write(Event{.kind = Event::Kind::Frame, .step = step_, .micros = inner_.NowMicros(), .hash = FrameHash(Screen())});
  inner_.WaitForKey();
  WriteArrivals();
}

int RecordingBackend::NoteExit(int code) {
  if (ended_) return code;
  ended_ = true;
  // Ended from inside a call (the window closed): the end belongs to that call's step.
  const bool insideCall = inCall_;
  WriteArrivals();
  if (!insideCall) ++step_;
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
  // The inner backend's Exit may call NoteExit again through its own hook: the first call counts.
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
