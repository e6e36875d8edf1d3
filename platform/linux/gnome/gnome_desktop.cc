#include "platform/linux/gnome/gnome_desktop.h"

#include "platform/linux/system/desktop_entries.h"

namespace zandrel::linux::gnome {

namespace {

// Mutter's interfaces answer at once when it runs; the check stands between start-up and the ready line.
constexpr int kProbeMs = 1000;

}  // namespace

bool mutterAnswers(Bus& bus) { return bus.nameHasOwner(kRemoteDesktopName, kProbeMs); }

GnomeDesktop::GnomeDesktop(GnomeHost& host)
    : session_(bus_, frames_), shell_(bus_), focus_(bus_), names_(readDesktopEntry),
      windows_(shell_, session_, names_, focus_),
      workspace_(windows_), displays_(session_),
      capture_(session_, frames_, [this](uint32_t handle) { return windows_.exists(handle); }), input_(session_),
      permissions_(session_, shell_, host) {}

}  // namespace zandrel::linux::gnome

zandrel::linux::ServerDesktop* zandrelMakeGnomeDesktop(zandrel::linux::GnomeHost& host) {
  using namespace zandrel::linux::gnome;
  {
    Bus probe;
    if (!mutterAnswers(probe)) return nullptr;
  }
  return new GnomeDesktop(host);
}
