#pragma once

#include "platform/linux/linux_app_names.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/x11_capture.h"
#include "platform/linux/linux_permissions.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_words.h"
#include "platform/linux/session_loader.h"
#include "platform/linux/tesseract_loader.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_displays.h"
#include "platform/linux/x11_input.h"
#include "platform/linux/x11_ewmh.h"
#include "platform/linux/x11_side.h"
#include "platform/linux/x11_windows.h"
#include "platform/linux/x11_workspace.h"
#include "platform/platform.h"

namespace zandrel::linux_x11 {

// The real desktop: X11 for the screen, windows and input; AT-SPI2 for accessibility. What needs
// libatspi, GLib or D-Bus (accessibility, desktop entries, the permission checks' bus calls) is in the
// session module, loaded by the first call that needs it.
class LinuxDesktop {
public:
  // sessionModuleDirectory empty means the directory of the running executable.
  explicit LinuxDesktop(std::string sessionModuleDirectory = "")
      : session_(std::move(sessionModuleDirectory)),
        names_([this](const std::string& path) { return session_.session().desktopEntry(path); }),
        displays_(x_), capture_(x_), ewmh_(x_), windows_(ewmh_, names_), workspace_(ewmh_, names_),
        x11Side_(ewmh_, windows_), accessibility_(session_, x11Side_, clock_), input_(x_, clock_),
        permissions_(x_, session_),
        platform_{clock_,  displays_, capture_,   windows_,    accessibility_,
                  workspace_, input_, processes_, recognizer_, permissions_, files_, words_} {}
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Platform& platform() { return platform_; }
  // Benchmarks and tests compare batched accessibility reads with request-by-request ones.
  void setBatchReads(bool on) { accessibility_.setBatchReads(on); }

private:
  SessionLoader session_;
  AppNames names_;
  X11Connection x_;
  LinuxClock clock_;
  X11Displays displays_;
  X11Capture capture_;
  Ewmh ewmh_;
  X11Windows windows_;
  X11Workspace workspace_;
  X11SideOf x11Side_;
  LoadedAccessibility accessibility_;
  X11Input input_;
  LinuxProcesses processes_;
  LoadedTextRecognizer recognizer_;
  LinuxPermissions permissions_;
  LinuxFiles files_;
  PlatformWords words_ = linuxWords();
  Platform platform_;
};

}  // namespace zandrel::linux_x11
