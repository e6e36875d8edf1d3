#pragma once

#include <functional>
#include <string>

#include "platform/capture.h"
#include "platform/linux/gnome/remote_session.h"

namespace zandrel::linux::gnome {

// Pictures of the monitors from the screen cast's PipeWire streams, at the highest pixel density of
// the monitors a region touches; whatever no monitor shows is black. The streams stay connected
// between pictures (see pipewire::Frames), so only the first picture waits for a negotiation.
class GnomeCapture : public ScreenCapture {
public:
  // windowExists tells whether the shell still lists the window (true when it cannot tell).
  GnomeCapture(RemoteSession& session, std::function<bool(uint32_t)> windowExists)
      : session_(session), windowExists_(std::move(windowExists)) {}

  std::optional<PixelBuffer> region(Rect region) override;
  // The screen cast records monitors, not one window's own surface: a window's picture is its frame
  // cut from the monitors' pictures, so the parts of it that other windows cover show those windows.
  std::optional<PixelBuffer> window(uint32_t window, Rect frame) override;

  // Why the last picture failed, for the benchmarks and tests ("" after a picture).
  const std::string& lastError() const { return lastError_; }

private:
  RemoteSession& session_;
  std::function<bool(uint32_t)> windowExists_;
  std::string lastError_;
};

}  // namespace zandrel::linux::gnome
