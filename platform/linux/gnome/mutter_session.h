#pragma once

#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/gnome/display_config.h"
#include "platform/linux/gnome/gnome_bus.h"
#include "platform/linux/gnome/monitors.h"
#include "platform/linux/gnome/remote_session.h"
#include "platform/linux/pipewire/pipewire_frames.h"

namespace zandrel::linux::gnome {

// The names and objects of Mutter's interfaces this backend speaks to.
inline constexpr const char* kScreenCastName = "org.gnome.Mutter.ScreenCast";
inline constexpr const char* kRemoteDesktopName = "org.gnome.Mutter.RemoteDesktop";

// Mutter's remote desktop session, with a screen cast session linked to it that records every
// monitor (the pointer left out of the pictures), made on first use and kept: input is aimed at the
// monitors' streams, and pictures come from their PipeWire nodes. The session is made again when
// Mutter closes it (its Closed signal), when Mutter goes away or the monitors change, and it is
// stopped after idleMs without use, so that Mutter does not keep recording for nobody. Thread-safe.
class MutterSession : public RemoteSession {
public:
  MutterSession(Bus& bus, pipewire::Frames& frames, int idleMs = 30000);
  ~MutterSession() override;
  MutterSession(const MutterSession&) = delete;
  MutterSession& operator=(const MutterSession&) = delete;

  // The monitors, as DisplayConfig last told them (read again when it says they changed).
  MonitorLayout layout() override;
  // The streams of the running session, made first when there is none; nothing, with the reason in
  // *error, when Mutter refused.
  std::optional<std::vector<CastStream>> streams(std::string* error) override;
  pipewire::Frames& frames() override { return frames_; }
  // Calls a method of the remote desktop session (made first); false, with the reason, when refused.
  // Takes a floating params reference.
  bool notify(const char* method, GVariant* params, std::string* error = nullptr);
  // Whether the interfaces answer on the session bus (their Version property), for the permission
  // checks; makes no session.
  bool screenCastAnswers() override;
  bool remoteDesktopAnswers() override;
  uint64_t sessionsMade() const override { return made_; }

  // The remote desktop session's Notify* methods, with the stream named by its object path.
  bool pointerMotion(const CastStream& stream, double x, double y) override;
  bool pointerButton(int32_t button, bool down) override;
  bool pointerAxis(uint32_t axis, int32_t steps) override;
  bool keycode(uint32_t code, bool down) override;
  bool keysym(uint32_t sym, bool down) override;

  // Whether Mutter makes a remote desktop session for this program when asked, without asking the
  // user (GNOME 43 and 44 do; later ones keep their remote desktop to the screen sharing portal). The
  // session made is kept, not started, as the first one streams() or notify() needs: Mutter 43 stops
  // only a started session, and an unstarted one neither records nor adds input devices.
  bool grantsSession();

private:
  bool ensureLocked(std::string* error);
  void closeLocked(bool stop);
  void watchIdle();

  Bus& bus_;
  pipewire::Frames& frames_;
  int idleMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quitting_ = false;

  std::string spare_;   // a session made by grantsSession(), not started yet
  std::string remote_;  // the remote desktop session's object path, "" when there is none
  std::string cast_;
  std::vector<CastStream> streams_;
  std::vector<unsigned> signals_;
  bool closed_ = false;  // Mutter closed the session, or the monitors changed under it
  // Its streams record the monitors as they were when it was made.
  DisplayConfig display_{bus_, [this] { closed_ = true; }};
  int64_t lastUse_ = 0;
  uint64_t made_ = 0;
  // Last, so that every member it reads is made before it starts.
  std::thread idle_;
};

}  // namespace zandrel::linux::gnome
