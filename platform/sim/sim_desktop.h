/*
 * Wires one set of simulated parts together and bundles them into the Platform that the logic
 * receives. The parts share state by reference: the clock drives delayed actions, and input posted
 * to events reaches the keyboard part, which acts on apps, accessibility and windows.
 */
#pragma once

#include "platform/platform.h"
#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_apps.h"
#include "platform/sim/sim_capture.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_events.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_permissions.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_text_recognizer.h"
#include "platform/sim/sim_windows.h"

namespace zandrel::sim {

// A whole simulated desktop in memory. Tests build a scene through the concrete parts, then hand
// platform() to the logic.
class SimDesktop {
public:
  SimDesktop()
      : platform_{clock,  displays,  capture,    windows,    accessibility,
                  apps,   events,    processes,  recognizer, permissions, files, words} {}
  // A copy's parts would still refer to the first desktop's clock, windows and events.
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  Platform& platform() { return platform_; }

  // Members are built in this order, so a part must follow the ones passed to its constructor.
  SimClock clock;
  SimDisplays displays;
  SimWindows windows;
  SimApps apps{clock, windows};
  SimAccessibility accessibility{clock, apps, windows};
  SimEvents events{clock};
  SimKeyboard keyboard{events, apps, accessibility, windows};
  SimCapture capture{displays, windows};
  SimProcesses processes{clock};
  SimFiles files;
  SimTextRecognizer recognizer{files};
  SimPermissions permissions;
  PlatformWords words = macWords();

private:
  Platform platform_;
};

}  // namespace zandrel::sim
