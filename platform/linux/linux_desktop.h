#pragma once

#include <memory>
#include <string>

#include "platform/linux/modules/gnome_loader.h"
#include "platform/linux/modules/ocr_loader.h"
#include "platform/linux/modules/server_desktop.h"
#include "platform/linux/modules/session_loader.h"
#include "platform/linux/system/app_names.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/system/files.h"
#include "platform/linux/system/processes.h"
#include "platform/linux/wayland/wayland_desktop.h"
#include "platform/linux/x11/x11_desktop.h"
#include "platform/platform.h"

namespace zandrel::linux {

// The display server of the session, chosen once at start-up: a Wayland compositor that offers the
// wlroots protocols (it sees every window, X11 ones under XWayland included); else, when a Wayland
// compositor answers without them, GNOME's Mutter if the GNOME module finds its remote desktop on
// the session bus (the module is loaded only then); else X11 (DISPLAY; the X11 side answers for a
// session with neither).
inline std::unique_ptr<ServerDesktop> serverDesktop(SessionLoader& session, AppNames& names, Clock& clock,
                                                    GnomeHost& gnome, const std::string& moduleDirectory) {
  bool waylandAnswered = false;
  if (std::unique_ptr<wayland::Connection> wlroots = wayland::connectWlroots(&waylandAnswered)) {
    return std::make_unique<wayland::WaylandDesktop>(std::move(wlroots), wayland::compositorFacts(), session, names,
                                                     clock);
  }
  if (waylandAnswered) {
    if (std::unique_ptr<ServerDesktop> mutter = loadGnomeDesktop(gnome, moduleDirectory)) return mutter;
  }
  return std::make_unique<x11::X11Desktop>(session, names, clock);
}

// The real desktop: the display server for the screen, windows and input; AT-SPI2 for accessibility.
// What needs libatspi, GLib or D-Bus (accessibility, desktop entries, the permission checks' bus
// calls) is in the session module, loaded by the first call that needs it.
class LinuxDesktop {
public:
  // moduleDirectory empty means moduleDirectory() of module_loader.h.
  explicit LinuxDesktop(std::string moduleDirectory = "")
      : session_(moduleDirectory),
        names_([this](const std::string& path) { return session_.session().desktopEntry(path); }),
        gnomeHost_(session_, clock_), server_(serverDesktop(session_, names_, clock_, gnomeHost_, moduleDirectory)), accessibility_(session_, server_->server(), clock_),
        platform_{clock_,          server_->displays(), server_->capture(), server_->windows(),
                  accessibility_,  server_->workspace(), server_->events(), processes_,
                  recognizer_,     server_->permissions(), files_,          server_->words()} {}
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Platform& platform() { return platform_; }
  // Benchmarks and tests compare batched accessibility reads with request-by-request ones.
  void setBatchReads(bool on) { accessibility_.setBatchReads(on); }

private:
  SessionLoader session_;
  AppNames names_;
  LinuxClock clock_;
  GnomeHostOf gnomeHost_;
  std::unique_ptr<ServerDesktop> server_;
  LoadedAccessibility accessibility_;
  LinuxProcesses processes_;
  LoadedTextRecognizer recognizer_;
  LinuxFiles files_;
  Platform platform_;
};

}  // namespace zandrel::linux
