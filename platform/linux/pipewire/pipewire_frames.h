#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/capture.h"

namespace zandrel::linux::pipewire {

// Pictures of PipeWire video streams (a compositor's screen cast): each stream is connected on its first
// frame() and kept warm, so the next call gets the newest frame without a new negotiation; a stream
// not asked for during idleMs is disconnected, and the connection to the daemon with the last one.
// Thread-safe. libpipewire is opened on the first frame(): making a Frames loads nothing.
class Frames {
public:
  // Without an opener the streams come from the session's default daemon; with one, from the socket
  // it hands over at each connection (Connection::Opener; the screen sharing portal's
  // OpenPipeWireRemote gives one that sees only the streams it shared).
  explicit Frames(int idleMs = 10000, std::function<int()> opener = {});
  ~Frames();
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  // The newest frame of the stream of this node, waiting at most limitMs for the first one, as a
  // PixelBuffer (platform/capture.h: blue, green, red, unused; any stride). Converts the stream's format
  // (BGRx, BGRA, RGBx, RGBA, xRGB, ...) and honours its crop region (SPA_META_VideoCrop) when given.
  // Throws std::runtime_error with a sentence for the user when the stream fails or no frame came in time.
  PixelBuffer frame(uint32_t nodeId, int limitMs);
  // Disconnects the stream of this node (its screen cast session ended).
  void forget(uint32_t nodeId);
  // Disconnects every stream and the connection: the next frame() connects again (through the
  // opener, for a socket that sees the streams shared since).
  void reconnect();
  // Whether a stream of this node is connected and linked now, kept warm for the next frame().
  bool warm(uint32_t nodeId);

private:
  struct State;
  State& state();

  int idleMs_;
  std::function<int()> opener_;
  std::mutex starting_;
  std::unique_ptr<State> state_;
};

}  // namespace zandrel::linux::pipewire
