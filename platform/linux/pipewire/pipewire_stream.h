#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <pipewire/pipewire.h>

#include "platform/capture.h"
#include "platform/linux/pipewire/frame_copy.h"
#include "platform/linux/pipewire/pipewire_connection.h"

namespace zandrel::linux::pipewire {

// The stream of one node: connected to it at once, offering the raw 8-bit RGB formats in buffers of
// shared memory only (a DMA buffer would need the GPU to read), asking for the crop region. It holds
// the newest whole buffer it was sent and hands the previous one back, so a picture is copied out
// of that buffer only when one is asked for, and only once per buffer. Everything but the
// constructor is called with the loop locked.
class Stream {
public:
  // Throws std::runtime_error when the stream cannot be made or connected.
  Stream(Connection& connection, uint32_t node, const std::string& serial);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Disconnects and destroys the stream; the picture taken so far stays.
  void close();
  bool closed() const { return stream_ == nullptr; }

  // A picture has come since the stream was connected.
  bool hasPicture() const { return held_ != nullptr || !picture_.empty(); }
  // The newest picture (hasPicture() must hold).
  PixelBuffer picture();

  // The stream is linked to its node and negotiated a format.
  bool linked() const { return state_ == PW_STREAM_STATE_PAUSED || state_ == PW_STREAM_STATE_STREAMING; }
  // The stream went into error; error() says why, in PipeWire's words.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  // Its node left the daemon: the screen cast it belonged to has ended.
  bool ended() const { return ended_; }
  void end() { ended_ = true; }

  // Kept for the idle rule: when a caller last wanted a picture, and how many wait for one now.
  Clock::time_point lastUsed = Clock::now();
  int waiters = 0;

private:
  struct Layout {
    PixelOrder order = PixelOrder::kUnsupported;
    int32_t width = 0;
    int32_t height = 0;
  };

  static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void onParamChanged(void* data, uint32_t id, const spa_pod* param);
  static void onRemoveBuffer(void* data, pw_buffer* buffer);
  static void onProcess(void* data);

  bool usable(pw_buffer* buffer) const;
  void takeHeld();
  void releaseHeld();

  Connection& connection_;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
  bool failed_ = false;
  bool ended_ = false;
  bool negotiated_ = false;  // a format was agreed
  std::string error_;
  Layout format_;      // as negotiated
  pw_buffer* held_ = nullptr;
  Layout heldFormat_;  // the format the held buffer was filled in
  PixelBuffer picture_;  // copied from the buffer held before, or from the one held now when current
  bool pictureCurrent_ = false;
};

}  // namespace zandrel::linux::pipewire
