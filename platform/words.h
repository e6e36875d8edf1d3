#pragma once

#include <string>

namespace zandrel {

// The sentences that name the operating system or say where the user grants a permission. Every
// other sentence is the same on every desktop; these must be true for the desktop the user is on,
// so each backend gives its own.
struct PlatformWords {
  // Screen capture gave no picture.
  std::string captureRefused;
  // The window would not come to the front; said with the window that was asked for.
  std::string activationRefused;
  // After "Could not read <owner>'s controls.": why the controls cannot be read and how to allow it.
  std::string controlsUnreadable;
  // A permission is missing: where to grant it.
  std::string grantMissing;
};

// The words of the desktop this protocol was first written for. The simulated desktop and the
// macOS backend say these.
inline PlatformWords macWords() {
  return {
      "Screen capture returned nothing. macOS needs Screen Recording permission for Zandrel Desktop: "
      "System Settings → Privacy & Security → Screen Recording, then restart Zandrel Desktop.",
      "macOS refused to bring it to the front. Click on the window (take a screenshot to find it) and try again.",
      "macOS needs Accessibility permission for Zandrel Desktop: System Settings → Privacy & Security → "
      "Accessibility.",
      "Grant Zandrel Desktop the missing permission in System Settings → Privacy & Security (Screen Recording "
      "for screenshots, Accessibility for mouse/keyboard/controls), then call check_permissions again; if it "
      "still says missing, restart Zandrel Desktop.",
  };
}

}  // namespace zandrel
