// zandrel-desk: the desktop-control tool server. One JSON request per line on standard input, one
// JSON reply per line on standard output.

#include <csignal>
#include <cstdio>

#include "desk/frame/protocol.h"
#include "desk/frame/server.h"
#include "desk/frame/state.h"
#include "platform/linux/linux_platform.h"

int main() {
  using namespace zandrel;
  // A host that has gone away must not kill us mid-reply; writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  DeskState state;
  linux_x11::LinuxDesktop desktop;
  FdSink out(1);
  jsonLine(out, Json{{"ready", true}});
  return serve(state, desktop.platform(), 0, out);
}
