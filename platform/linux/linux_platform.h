#pragma once

#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/linux_app_names.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/x11_capture.h"
#include "platform/linux/linux_permissions.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_words.h"
#include "platform/linux/tesseract_loader.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_displays.h"
#include "platform/linux/x11_input.h"
#include "platform/linux/x11_ewmh.h"
#include "platform/linux/x11_windows.h"
#include "platform/linux/x11_workspace.h"
#include "platform/platform.h"

namespace zandrel::linux_x11 {

// The real desktop: X11 for the screen, windows and input; AT-SPI2 for accessibility.
class LinuxDesktop {
public:
  LinuxDesktop()
      : displays_(x_), capture_(x_), ewmh_(x_), windows_(ewmh_, names_), workspace_(ewmh_, names_),
        accessibility_(ewmh_, windows_, clock_), input_(x_, clock_), permissions_(x_),
        platform_{clock_,  displays_, capture_,   windows_,    accessibility_,
                  workspace_, input_, processes_, recognizer_, permissions_, files_, words_} {}
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Platform& platform() { return platform_; }
  // Benchmarks and tests compare batched accessibility reads with request-by-request ones.
  void setBatchReads(bool on) { accessibility_.setBatchReads(on); }

private:
  X11Connection x_;
  LinuxClock clock_;
  X11Displays displays_;
  X11Capture capture_;
  Ewmh ewmh_;
  AppNames names_;
  X11Windows windows_;
  X11Workspace workspace_;
  AtspiAccessibility accessibility_;
  X11Input input_;
  LinuxProcesses processes_;
  LoadedTextRecognizer recognizer_;
  LinuxPermissions permissions_;
  LinuxFiles files_;
  PlatformWords words_ = linuxWords();
  Platform platform_;
};

}  // namespace zandrel::linux_x11
