#include "platform/linux/gnome/gnome_desktop.h"

#include "platform/linux/system/desktop_entries.h"

namespace zandrel::linux::gnome {

namespace {

// Mutter's interfaces answer at once when it runs; the check stands between start-up and the ready line.
constexpr int kProbeMs = 1000;

}  // namespace

bool mutterAnswers(Bus& bus) { return bus.nameHasOwner(kRemoteDesktopName, kProbeMs); }

std::unique_ptr<RemoteSession> chooseSession(Bus& bus, pipewire::Frames& frames) {
  auto mutter = std::make_unique<MutterSession>(bus, frames);
  if (mutter->grantsSession()) return mutter;
  if (portalKeepsApprovals(bus)) return std::make_unique<PortalSession>(bus, RestoreToken(RestoreToken::defaultPath()));
  return mutter;
}

GnomeDesktop::GnomeDesktop(GnomeHost& host)
    : session_(chooseSession(bus_, frames_)), portal_(dynamic_cast<PortalSession*>(session_.get())), shell_(bus_),
      focus_(bus_), names_(readDesktopEntry), windows_(shell_, *session_, names_, focus_),
      workspace_(windows_), displays_(*session_),
      capture_(*session_, [this](uint32_t handle) { return windows_.exists(handle); }), input_(*session_),
      permissions_(*session_, portal_, shell_, host), words_(portal_ ? gnomePortalWords() : gnomeWords()) {}

}  // namespace zandrel::linux::gnome

zandrel::linux::ServerDesktop* zandrelMakeGnomeDesktop(zandrel::linux::GnomeHost& host) {
  using namespace zandrel::linux::gnome;
  {
    Bus probe;
    // A Mutter that keeps its remote desktop to the portal may one day leave its name off the bus; its
    // display configuration still marks the session as GNOME's.
    if (!mutterAnswers(probe) && !(probe.nameHasOwner(kDisplayConfigName, kProbeMs) && portalKeepsApprovals(probe))) {
      return nullptr;
    }
  }
  return new GnomeDesktop(host);
}
