#pragma once

#include <memory>
#include <string>

#include "platform/linux/modules/gnome_module.h"
#include "platform/linux/modules/session_loader.h"

namespace zandrel::linux {

// Lends the GNOME module the clock and the session module as interfaces.
class GnomeHostOf : public GnomeHost {
public:
  GnomeHostOf(SessionLoader& session, Clock& clock) : session_(session), clock_(clock) {}
  Clock& clock() override { return clock_; }
  Session& session() override { return session_.session(); }

private:
  SessionLoader& session_;
  Clock& clock_;
};

// The GNOME desktop from the GNOME module (gnome_module.h) in moduleDirectory (moduleDirectory() of
// module_loader.h when empty); nullptr when the module says this is not a GNOME session or cannot be
// loaded (then the session is driven through X11, under XWayland, as before the module existed).
std::unique_ptr<ServerDesktop> loadGnomeDesktop(GnomeHost& host, const std::string& moduleDirectory);

}  // namespace zandrel::linux
