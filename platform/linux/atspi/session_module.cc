// The session module: AT-SPI accessibility, desktop-entry reading and the permission checks' bus
// calls, loaded by the tool server on the first call that needs one of them. libatspi, GLib, GIO,
// GObject, libdbus and the twenty-odd libraries below them cost a server that never uses them nothing
// at start-up.

#include "platform/linux/modules/session_module.h"

#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/atspi/session_bus.h"

namespace zandrel::linux::atspi {

namespace {

class GLibSession : public Session {
public:
  std::unique_ptr<SessionAccessibility> accessibility(DisplayServer& display, Clock& clock) override {
    return std::make_unique<AtspiAccessibility>(display, clock);
  }
  std::optional<DesktopEntry> desktopEntry(const std::string& path) override { return readDesktopEntry(path); }
  bool registryAnswers(const std::string& sessionBus) override { return atspi::registryAnswers(sessionBus); }
  void switchAccessibilityOn(const std::string& sessionBus) override {
    atspi::switchAccessibilityOn(sessionBus);
  }
};

}  // namespace

}  // namespace zandrel::linux::atspi

extern "C" zandrel::linux::Session* zandrelMakeSession() { return new zandrel::linux::atspi::GLibSession(); }
