#pragma once

#include <string>

#include "platform/linux/modules/session_loader.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/permissions.h"

namespace zandrel::linux::wayland {

// A wlroots compositor grants what its protocols offer to every client of the session:
// - screen recording: the compositor offers the screen copy and shared memory;
// - accessibility: it offers the virtual pointer and keyboard with a seat, and the AT-SPI registry
//   answers on the accessibility bus (as on X11).
// The note names what this compositor lacks, and what its missing IPC costs.
class WaylandPermissions : public Permissions {
public:
  WaylandPermissions(Connection& wayland, SessionLoader& session, bool haveFacts)
      : wayland_(wayland), session_(session), haveFacts_(haveFacts) {}
  bool screenRecording() override;
  bool accessibility() override;
  bool requestScreenRecording() override { return screenRecording(); }
  bool requestAccessibility() override;
  std::string sessionNote() override;

private:
  bool inputOffered();
  Connection& wayland_;
  SessionLoader& session_;
  bool haveFacts_;
};

// What the compositor lacks of the protocols this backend needs, for the note ("" when nothing).
std::string missingProtocols(const Globals& globals);

}  // namespace zandrel::linux::wayland
