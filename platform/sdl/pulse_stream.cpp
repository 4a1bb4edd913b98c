// The PulseAudio stream: libpulse's threaded main loop, one context and one playback stream.
//
// The buffer is sized as SDL's driver sizes its own (the target length one device buffer, the rest
// the server's defaults), so the speaker's timing holds as it does on SDL's drivers. Pausing is a
// cork: the server stops asking for the stream, and once no stream of a sink plays, the sink idles.
// A stream that merely runs dry instead keeps the sink running: 0.7 to 2.3 % of a core in the server.
#include "platform/sdl/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace platform::sdl {

namespace {

class PulseConnection final : public PulseStream {
 public:
  PulseConnection(FillFunction fill, void* context) : fill_(fill), fillContext_(context) {}
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;
  ~PulseConnection() override;

  bool Connect(int sampleRate, int bufferFrames);
  void SetPaused(bool paused) override;

 private:
  // Wakes whatever waits with the loop's lock (a state change, a pause the server has).
  static void Signal(void* self) { pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop_, 0); }
  static void Write(pa_stream* stream, std::size_t bytes, void* self);
  // With the loop's lock held: waits until `ready` or `failed` says the wait is over.
  template <typename Ready, typename Failed>
  bool WaitUntil(Ready ready, Failed failed);
  static void Done(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
  }

  FillFunction fill_;
  void* fillContext_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_ != nullptr) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

template <typename Ready, typename Failed>
bool PulseConnection::WaitUntil(Ready ready, Failed failed) {
  for (;;) {
    if (ready()) return true;
    if (failed()) return false;
    pa_threaded_mainloop_wait(loop_);
  }
}

bool PulseConnection::Connect(int sampleRate, int bufferFrames) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return false;
  pa_threaded_mainloop_set_name(loop_, "korvanel-sound");
  pa_threaded_mainloop_lock(loop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "KORVANEL");
  bool ok = context_ != nullptr;
  if (ok) {
    pa_context_set_state_callback(context_, [](pa_context*, void* self) { Signal(self); }, this);
    // No server of our starting: without one the game plays through SDL's other drivers, or silent.
    ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
         pa_threaded_mainloop_start(loop_) >= 0 &&
         WaitUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                   [this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); });
  }
  if (ok) {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sampleRate), 1};
    stream_ = pa_stream_new(context_, "Speaker", &spec, nullptr);
    ok = stream_ != nullptr;
  }
  if (ok) {
    pa_stream_set_state_callback(stream_, [](pa_stream*, void* self) { Signal(self); }, this);
    pa_stream_set_write_callback(stream_, &PulseConnection::Write, this);
    const std::uint32_t serverChooses = static_cast<std::uint32_t>(-1);
    pa_buffer_attr attributes{};
    attributes.maxlength = serverChooses;
    attributes.tlength = static_cast<std::uint32_t>(bufferFrames) * sizeof(std::int16_t);
    attributes.prebuf = serverChooses;
    attributes.minreq = serverChooses;
    attributes.fragsize = serverChooses;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    ok = pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) >= 0 &&
         WaitUntil([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; },
                   [this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); });
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

void PulseConnection::SetPaused(bool paused) {
  pa_threaded_mainloop_lock(loop_);
  // The silence written before the pause stays buffered and plays first: the samples keep their
  // timeline, so the speaker's clock sees no jump. (Dropped, the stream's positions would move by
  // the buffer's length at once, and the next tone would be stretched while the clock followed.)
  if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
    pa_operation* cork = pa_stream_cork(stream_, paused ? 1 : 0, [](pa_stream*, int, void* self) { Signal(self); }, this);
    // A pause is over once the server has it: every request it sent before has come in by then,
    // and no more follows until the stream is resumed.
    while (paused && cork != nullptr && pa_operation_get_state(cork) == PA_OPERATION_RUNNING) {
      pa_threaded_mainloop_wait(loop_);
    }
    Done(cork);
  }
  pa_threaded_mainloop_unlock(loop_);
}

void PulseConnection::Write(pa_stream* stream, std::size_t bytes, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  while (bytes >= sizeof(std::int16_t)) {
    void* data = nullptr;
    std::size_t size = bytes;
    // The server's own memory where it allows, so the samples are not copied once more.
    if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, bytes);
    size -= size % sizeof(std::int16_t);
    if (size == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    connection->fill_(connection->fillContext_, static_cast<std::int16_t*>(data), size / sizeof(std::int16_t));
    if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
}

}  // namespace

std::unique_ptr<PulseStream> PulseStream::Open(int sampleRate, int bufferFrames, FillFunction fill, void* context) {
  auto connection = std::make_unique<PulseConnection>(fill, context);
  if (!connection->Connect(sampleRate, bufferFrames)) return nullptr;
  return connection;
}

}  // namespace platform::sdl
