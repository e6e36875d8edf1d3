#pragma once

#include <string>

#include "platform/linux/modules/ocr_loader.h"
#include "platform/linux/modules/session_loader.h"
#include "platform/linux/system/app_names.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/system/files.h"
#include "platform/linux/system/processes.h"
#include "platform/linux/x11/x11_desktop.h"
#include "platform/platform.h"

namespace zandrel::linux {

// The real desktop: the display server for the screen, windows and input; AT-SPI2 for accessibility.
// What needs libatspi, GLib or D-Bus (accessibility, desktop entries, the permission checks' bus
// calls) is in the session module, loaded by the first call that needs it.
class LinuxDesktop {
public:
  // moduleDirectory empty means the directory of the running executable.
  explicit LinuxDesktop(std::string moduleDirectory = "")
      : session_(std::move(moduleDirectory)),
        names_([this](const std::string& path) { return session_.session().desktopEntry(path); }),
        x11_(session_, names_, clock_), accessibility_(session_, x11_.server(), clock_),
        platform_{clock_,        x11_.displays(), x11_.capture(), x11_.windows(),     accessibility_, x11_.workspace(),
                  x11_.events(), processes_,      recognizer_,    x11_.permissions(), files_,         x11_.words()} {}
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Platform& platform() { return platform_; }
  // Benchmarks and tests compare batched accessibility reads with request-by-request ones.
  void setBatchReads(bool on) { accessibility_.setBatchReads(on); }

private:
  SessionLoader session_;
  AppNames names_;
  LinuxClock clock_;
  x11::X11Desktop x11_;
  LoadedAccessibility accessibility_;
  LinuxProcesses processes_;
  LoadedTextRecognizer recognizer_;
  LinuxFiles files_;
  Platform platform_;
};

}  // namespace zandrel::linux
