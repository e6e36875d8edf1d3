// The session module: AT-SPI accessibility, desktop-entry reading and the permission checks' bus
// calls, loaded by the tool server on the first call that needs one of them. libatspi, GLib, GIO,
// GObject, libdbus and the twenty-odd libraries below them cost a server that never uses them nothing
// at start-up.

#include "platform/linux/session_module.h"

#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/linux_session_bus.h"

namespace zandrel::linux_x11 {

namespace {

class GLibSession : public Session {
public:
  std::unique_ptr<SessionAccessibility> accessibility(X11Side& x11, Clock& clock) override {
    return std::make_unique<AtspiAccessibility>(x11, clock);
  }
  std::optional<DesktopEntry> desktopEntry(const std::string& path) override { return readDesktopEntry(path); }
  bool registryAnswers(const std::string& sessionBus) override { return linux_x11::registryAnswers(sessionBus); }
  void switchAccessibilityOn(const std::string& sessionBus) override {
    linux_x11::switchAccessibilityOn(sessionBus);
  }
};

}  // namespace

}  // namespace zandrel::linux_x11

extern "C" zandrel::linux_x11::Session* zandrelMakeSession() { return new zandrel::linux_x11::GLibSession(); }
