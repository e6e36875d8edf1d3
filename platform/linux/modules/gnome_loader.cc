#include "platform/linux/modules/gnome_loader.h"

#include <stdexcept>

#include "platform/loading/module_loader.h"

namespace zandrel::linux {

std::unique_ptr<ServerDesktop> loadGnomeDesktop(GnomeHost& host, const std::string& moduleDirectory) {
  static constexpr ModuleInfo kModule{"The GNOME desktop", kGnomeModule, kGnomeFactory};
  try {
    auto make = reinterpret_cast<GnomeFactory>(loadModuleFactory(kModule, moduleDirectory));
    return std::unique_ptr<ServerDesktop>(make(host));
  } catch (const std::runtime_error&) {
    // The program writes nothing to stderr; X11 under XWayland still drives much of the session.
    return nullptr;
  }
}

}  // namespace zandrel::linux
