#include "platform/linux/speech/pulse_audio_engine.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zandrel::speech::linux {

namespace {

// Every wait for the server is bounded: a server that stops answering is reported, not waited on.
constexpr int64_t kServerWaitMs = 5000;
constexpr uint32_t kCaptureRate = 16000;

// Holds the main loop's lock for a scope.
class Locked {
public:
  // Not for use in libpulse's callbacks: they already run under this lock, and libpulse forbids
  // taking it on its own thread.
  explicit Locked(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) { pa_threaded_mainloop_lock(mainloop_); }
  ~Locked() { pa_threaded_mainloop_unlock(mainloop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

private:
  pa_threaded_mainloop* mainloop_;
};

void signalMainloop(void* mainloop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0); }

}  // namespace

PulseAudioEngine::PulseAudioEngine() = default;

// The callbacks are detached before the disconnect, so that stateChanged does not run on an engine
// being torn down. The lock must be released before the stop, which joins a thread that needs the
// lock to finish.
PulseAudioEngine::~PulseAudioEngine() {
  if (!mainloop_) return;
  pa_threaded_mainloop_lock(mainloop_);
  closeStream();
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_unlock(mainloop_);
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
}

// A wait that ran out leaves no error in the context, so the flag is looked at first; the next
// waitUntil clears it.
std::string PulseAudioEngine::lastError() {
  if (timedOut_) return pa_strerror(PA_ERR_TIMEOUT);
  return pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL);
}

// Waiting releases the lock, which lets the callbacks run. Any signal on the loop ends the sleep,
// whatever it was for, so done is tested again after each one.
bool PulseAudioEngine::waitUntil(const std::function<bool()>& done, int64_t ms) {
  timedOut_ = false;
  // The timer takes an absolute time in microseconds: 5000 ms becomes now plus 5,000,000.
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + static_cast<pa_usec_t>(ms) * 1000,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* engine = static_cast<PulseAudioEngine*>(self);
        engine->timedOut_ = true;
        pa_threaded_mainloop_signal(engine->mainloop_, 0);
      },
      this);
  while (!done() && !timedOut_) pa_threaded_mainloop_wait(mainloop_);
  // A timer left behind could fire during a later wait and end it early.
  if (timer) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);
  // An answer that came in together with the time-out still counts.
  return !timedOut_ || done();
}

// Both outcomes are kept: after a failure every later call returns the same error without trying
// again.
std::optional<std::string> PulseAudioEngine::connect() {
  if (connected_) return std::nullopt;
  if (connectError_) return connectError_;
  mainloop_ = pa_threaded_mainloop_new();
  if (!mainloop_ || pa_threaded_mainloop_start(mainloop_) < 0) {
    connectError_ = pa_strerror(PA_ERR_INTERNAL);
    return connectError_;
  }
  // The loop's thread is running from here on, so the context is set up under the lock.
  Locked lock(mainloop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Zandrel Desktop Dictation");
  if (!context_) {
    connectError_ = pa_strerror(PA_ERR_INTERNAL);
    return connectError_;
  }
  pa_context_set_state_callback(
      context_, [](pa_context*, void* self) { static_cast<PulseAudioEngine*>(self)->stateChanged(); }, this);
  // Starting a server of our own would record from whatever it finds; only a running one counts.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    connectError_ = lastError();
    return connectError_;
  }
  auto settled = [this] {
    pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  // A failed or terminated context also counts as settled, so readiness is tested separately.
  if (!waitUntil(settled, kServerWaitMs) || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    connectError_ = lastError();
    return connectError_;
  }
  connected_ = true;
  return std::nullopt;
}

std::optional<std::string> PulseAudioEngine::defaultSourceName() {
  struct Answer {
    pa_threaded_mainloop* mainloop;
    bool done = false;
    std::optional<std::string> name;
  } answer{mainloop_, false, {}};
  pa_operation* operation = pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* a = static_cast<Answer*>(data);
        if (info && info->default_source_name && *info->default_source_name) a->name = info->default_source_name;
        a->done = true;
        signalMainloop(a->mainloop);
      },
      &answer);
  if (!operation) return std::nullopt;
  bool answered = waitUntil([&] { return answer.done; }, kServerWaitMs);
  // After a time-out the reply could still arrive and write to answer, which lives on this stack
  // frame. Cancelling rules that out, and does nothing to a finished operation.
  pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return answered ? answer.name : std::nullopt;
}

PulseAudioEngine::Source PulseAudioEngine::sourceInfo(const std::string& name) {
  struct Answer {
    pa_threaded_mainloop* mainloop;
    bool done = false;
    Source source;
  } answer{mainloop_, false, {}};
  pa_operation* operation = pa_context_get_source_info_by_name(
      context_, name.c_str(),
      [](pa_context*, const pa_source_info* info, int last, void* data) {
        auto* a = static_cast<Answer*>(data);
        if (info) {
          a->source.found = true;
          a->source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        }
        // The callback comes once with the source and last at 0, then once more with last above 0
        // for the end of the list; a negative value means an error, such as an unknown name.
        if (last != 0) {
          a->done = true;
          signalMainloop(a->mainloop);
        }
      },
      &answer);
  if (!operation) return {};
  // The result is not needed here, since inputFormat looks at timedOut_ before it trusts the
  // source.
  waitUntil([&] { return answer.done; }, kServerWaitMs);
  pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return answer.source;
}

AudioFormat PulseAudioEngine::inputFormat() {
  AudioFormat asked{kCaptureRate, 1};
  if (connect()) return asked;
  Locked lock(mainloop_);
  std::optional<std::string> name = defaultSourceName();
  // A time-out says nothing about microphones, so only a missing name without one is reported as
  // no input.
  if (!name) return timedOut_ ? asked : AudioFormat{};
  Source source = sourceInfo(*name);
  if (timedOut_) return asked;
  if (!source.found || source.monitor) return AudioFormat{};
  // Reached only for a source that exists and is not a monitor; openStream records from this name.
  sourceName_ = *name;
  return asked;
}

void PulseAudioEngine::installTap(size_t bufferFrames, AudioFormat format, Tap tap) {
  auto install = [&] {
    format_ = format;
    // Counted in samples, not frames: 1024 frames of 2 channels make 2048. Both factors are at
    // least 1, because with a size of 0 handOn would loop without ever taking a sample.
    bufferSamples_ = std::max<size_t>(bufferFrames, 1) * std::max<uint32_t>(format.channelCount, 1);
    pending_.clear();
    tap_ = std::move(tap);
  };
  // Without a main loop there is no second thread, and no lock to take.
  if (!mainloop_) return install();
  Locked lock(mainloop_);
  install();
}

void PulseAudioEngine::removeTap() {
  if (!mainloop_) {
    tap_ = nullptr;
    return;
  }
  Locked lock(mainloop_);
  tap_ = nullptr;
  // The unfinished buffer is dropped here, whereas stop hands it on, so removing the tap before
  // stop loses the last words.
  pending_.clear();
}

std::optional<std::string> PulseAudioEngine::start(Lost lost) {
  if (std::optional<std::string> error = connect()) return error;
  Locked lock(mainloop_);
  // A second start succeeds without effect: the first stream and its lost handler stay.
  if (stream_) return std::nullopt;
  if (std::optional<std::string> error = openStream()) return error;
  // Set only once the stream is ready, so a failure to open is returned and not also reported
  // through the handler.
  lost_ = std::move(lost);
  return std::nullopt;
}

void PulseAudioEngine::stateChanged() {
  pa_threaded_mainloop_signal(mainloop_, 0);
  if (!lost_ || !stream_) return;
  bool ended = !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
               !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
  if (!ended) return;
  // Cleared before the call so that a loss is told once, even though the context and the stream
  // may both change state over it.
  Lost lost = std::move(lost_);
  lost_ = nullptr;
  lost(lastError());
}

std::optional<std::string> PulseAudioEngine::openStream() {
  pa_sample_spec wanted{PA_SAMPLE_S16LE, static_cast<uint32_t>(std::lround(format_.sampleRate)),
                      static_cast<uint8_t>(format_.channelCount)};
  if (!pa_sample_spec_valid(&wanted)) return pa_strerror(PA_ERR_INVALID);
  stream_ = pa_stream_new(context_, "Dictation", &wanted, nullptr);
  if (!stream_) return lastError();
  pa_stream_set_state_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseAudioEngine*>(self)->stateChanged(); }, this);
  pa_stream_set_read_callback(
      stream_, [](pa_stream*, size_t, void* self) { static_cast<PulseAudioEngine*>(self)->readAvailable(); }, this);
  // Fragments of one tap buffer keep the delay between speech and recognition short.
  pa_buffer_attr attr;
  // All bits set is libpulse's mark for a server default, so only the fragment size below is
  // chosen here.
  std::memset(&attr, 0xff, sizeof attr);
  // For example, 1024 mono samples are 2048 bytes, or 64 ms at 16 kHz.
  attr.fragsize = static_cast<uint32_t>(bufferSamples_ * sizeof(int16_t));
  const char* device = sourceName_.empty() ? nullptr : sourceName_.c_str();
  // Left to itself the server moves a recording whose source goes away to another source, often
  // the monitor of the speakers, and dictation would transcribe the computer's own sound. Pinned
  // to its source, the recording ends instead, and stateChanged reports it.
  if (pa_stream_connect_record(stream_, device, &attr,
                               static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0) {
    // Read before closing, since the calls that close the stream may change the context's error.
    std::string error = lastError();
    closeStream();
    return error;
  }
  auto settled = [this] {
    pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  };
  if (!waitUntil(settled, kServerWaitMs) || pa_stream_get_state(stream_) != PA_STREAM_READY) {
    std::string error = lastError();
    closeStream();
    return error;
  }
  return std::nullopt;
}

// Needs the lock held. The callbacks go first, so that our own disconnect is not taken for a lost
// recording.
void PulseAudioEngine::closeStream() {
  if (!stream_) return;
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseAudioEngine::stop() {
  if (!mainloop_) return;
  Locked lock(mainloop_);
  lost_ = nullptr;
  // With the callbacks gone nothing more is added to pending_, and its rest goes to the tap on the
  // caller's thread.
  closeStream();
  // The last, shorter buffer still carries the end of what was said.
  if (tap_ && !pending_.empty()) tap_(AudioBuffer{format_, pending_});
  pending_.clear();
}

void PulseAudioEngine::readAvailable() {
  while (stream_ && pa_stream_readable_size(stream_) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    // Zero bytes means that nothing was peeked, and then there is no fragment to drop.
    if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) return;
    // A hole in the stream has no data; there is nothing to hand on for it.
    if (data) handOn(static_cast<const unsigned char*>(data), bytes / sizeof(int16_t));
    // Holes must be dropped too, or the next peek would return the same one again.
    pa_stream_drop(stream_);
  }
}

void PulseAudioEngine::handOn(const unsigned char* bytes, size_t count) {
  if (!tap_) return;
  while (count > 0) {
    // With a buffer of 1024 samples, 1000 pending and 1500 arriving, the loop takes 24, then 1024,
    // and leaves 452 pending. A full buffer is emptied at once, so there is room for at least one
    // sample here.
    size_t take = std::min(count, bufferSamples_ - pending_.size());
    size_t start = pending_.size();
    pending_.resize(start + take);
    // The server's memory blocks carry no promise of 16-bit alignment, so the samples are copied
    // as bytes.
    std::memcpy(pending_.data() + start, bytes, take * sizeof(int16_t));
    bytes += take * sizeof(int16_t);
    count -= take;
    if (pending_.size() == bufferSamples_) {
      tap_(AudioBuffer{format_, pending_});
      pending_.clear();
    }
  }
}

}  // namespace zandrel::speech::linux
