// zandrel-desk: the desktop-control tool server. One JSON request per line on standard input, one
// JSON reply per line on standard output.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "desk/server/protocol.h"
#include "desk/server/server.h"
#include "desk/base/state.h"
#include "desk/permissions/permissions.h"
#include "platform/linux/linux_platform.h"

int main(int argc, char** argv) {
  using namespace zandrel;
  // A host that has gone away must not kill us mid-reply; writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  DeskState state;
  state.argument0 = argc > 0 ? argv[0] : "";
  FdSink out(1);
  if (isProbeMode(std::vector<std::string>(argv, argv + argc))) {
    linux_x11::LinuxDesktop desktop;
    jsonLine(out, probeLine(desktop.platform()));
    return 0;
  }
  linux_x11::LinuxDesktop desktop;
  jsonLine(out, Json{{"ready", true}});
  return serve(state, desktop.platform(), 0, out);
}
