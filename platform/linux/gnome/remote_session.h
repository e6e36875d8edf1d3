#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gnome/monitors.h"
#include "platform/linux/pipewire/pipewire_frames.h"

namespace zandrel::linux::gnome {

// One monitor's screen cast stream: the object input is aimed at, and the PipeWire node its frames
// come from.
struct CastStream {
  std::string connector;
  std::string path;  // what input names the stream by: Mutter's stream object, or the portal's node
  uint32_t node = 0;
  Rect logical;      // the monitor's place on the stage when the stream was made
  double density = 1;
};

// A remote desktop session with a screen cast of every monitor linked to it (the pointer left out of
// the pictures), made on first use and kept: either Mutter's own (MutterSession) or the one the
// screen sharing portal hands out (PortalSession). The capture, input and display code see only
// this. Thread-safe.
class RemoteSession {
public:
  virtual ~RemoteSession() = default;

  // The monitors, as Mutter's display configuration last told them.
  virtual MonitorLayout layout() = 0;
  // The streams of the running session, made first when there is none; nothing, with the reason in
  // *error, when it was refused (the portal's throws std::runtime_error instead: its reasons say what
  // the user does, and the tool answers with them).
  virtual std::optional<std::vector<CastStream>> streams(std::string* error) = 0;
  // Where the streams' pictures are read.
  virtual pipewire::Frames& frames() = 0;

  // Input through the session (made first); false when refused (the portal's throw as its streams()
  // does when no session can be had). The pointer goes to (x, y) in the stream's own pixels; buttons
  // by evdev code; the wheel in whole steps on axis 0 (vertical) or 1 (horizontal); keys by evdev code
  // or keysym.
  virtual bool pointerMotion(const CastStream& stream, double x, double y) = 0;
  virtual bool pointerButton(int32_t button, bool down) = 0;
  virtual bool pointerAxis(uint32_t axis, int32_t steps) = 0;
  virtual bool keycode(uint32_t code, bool down) = 0;
  virtual bool keysym(uint32_t sym, bool down) = 0;

  // Whether screen pictures and input can be had without asking the user; makes no session.
  virtual bool screenCastAnswers() = 0;
  virtual bool remoteDesktopAnswers() = 0;
  // How many sessions were made (for tests and benchmarks).
  virtual uint64_t sessionsMade() const = 0;
};

}  // namespace zandrel::linux::gnome
