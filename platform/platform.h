#pragma once

#include "platform/accessibility.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/permissions.h"
#include "platform/processes.h"
#include "platform/text_recognizer.h"
#include "platform/windows.h"
#include "platform/words.h"
#include "platform/workspace.h"

namespace zandrel {

// Everything the tool server's logic may ask of the desktop, one interface per concern.
// The shipped program gets the real backend of its OS; tests get the simulated desktop.
struct Platform {
  Clock& clock;
  Displays& displays;
  ScreenCapture& capture;
  WindowList& windows;
  Accessibility& accessibility;
  Workspace& workspace;
  Events& events;
  Processes& processes;
  TextRecognizer& recognizer;
  Permissions& permissions;
  Files& files;
  const PlatformWords& words;
};

}  // namespace zandrel
