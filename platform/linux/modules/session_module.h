#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/linux/system/desktop_entries.h"
#include "platform/linux/modules/display_server.h"

// What the session module exports, for the loader (session_loader.cc) and the module alike. The module
// holds every part of the backend that needs libatspi, GLib, GIO or libdbus.
namespace zandrel::linux {

// The module's file name; it is installed beside the zandrel-desk executable.
inline constexpr const char* kSessionModule = "zandrel-desk-session.so";
// The one symbol the loader looks up: makes a session the caller owns.
inline constexpr const char* kSessionFactory = "zandrelMakeSession";

// The accessibility layer over AT-SPI2.
class SessionAccessibility : public Accessibility {
public:
  // Benchmarks and tests compare the batched walk with a request-by-request one.
  virtual void setBatchReads(bool on) = 0;
};

class Session {
public:
  virtual ~Session() = default;
  // The accessibility layer, reaching the windows through the display server. Both outlive it.
  virtual std::unique_ptr<SessionAccessibility> accessibility(DisplayServer& display, Clock& clock) = 0;
  // See readDesktopEntry.
  virtual std::optional<DesktopEntry> desktopEntry(const std::string& path) = 0;
  // Whether the AT-SPI registry answers on the accessibility bus that the session bus at this address
  // names. Starts no service that is not running.
  virtual bool registryAnswers(const std::string& sessionBus) = 0;
  // Turns the session's accessibility switch on (org.a11y.Status IsEnabled), starting the bus launcher
  // when it is not running yet.
  virtual void switchAccessibilityOn(const std::string& sessionBus) = 0;
};

using SessionFactory = Session* (*)();

}  // namespace zandrel::linux

extern "C" __attribute__((visibility("default"))) zandrel::linux::Session* zandrelMakeSession();
