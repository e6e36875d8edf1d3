#pragma once

#include "platform/clock.h"
#include "platform/linux/modules/server_desktop.h"
#include "platform/linux/modules/session_module.h"

// What the GNOME module exports, for the loader (gnome_loader.cc) and the module alike. The module
// holds the GNOME desktop whole: Mutter's screen cast, remote desktop and display configuration and
// the shell extension's window list, all over GIO, and the PipeWire frame reader. It is loaded only
// when the session is a Wayland one without the wlroots protocols, so that X11 and wlroots sessions
// map none of it.
namespace zandrel::linux {

inline constexpr const char* kGnomeModule = "zandrel-desk-gnome.so";
inline constexpr const char* kGnomeFactory = "zandrelMakeGnomeDesktop";

// What the program lends the GNOME desktop. Only interfaces cross the module's boundary: the
// program exports no symbols.
class GnomeHost {
public:
  virtual ~GnomeHost() = default;
  virtual Clock& clock() = 0;
  // The session module (AT-SPI's registry for the permission checks), loaded on first use. Throws
  // std::runtime_error naming the module when it cannot be loaded.
  virtual Session& session() = 0;
};

// Makes the GNOME desktop, the caller's to delete; nullptr when the session bus has no Mutter
// remote desktop (not a GNOME session), and then the program goes on to X11. The host outlives it.
using GnomeFactory = ServerDesktop* (*)(GnomeHost& host);

}  // namespace zandrel::linux

extern "C" __attribute__((visibility("default"))) zandrel::linux::ServerDesktop* zandrelMakeGnomeDesktop(
    zandrel::linux::GnomeHost& host);
