// zandrel-desk: the desktop-control tool server. One JSON request per line on standard input, one
// JSON reply per line on standard output.

#include <pthread.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desk/base/state.h"
#include "desk/input/exit_gate.h"
#include "desk/input/keyboard.h"
#include "desk/journal/journal.h"
#include "desk/permissions/permissions.h"
#include "desk/server/protocol.h"
#include "desk/server/server.h"
#include "platform/linux/linux_desktop.h"

namespace {

using namespace zandrel;

// Lets go of held input right after the reply that ends the process: the server ends it at once
// after writing that reply.
class LetGoAfterLastReply : public LineSink {
public:
  LetGoAfterLastReply(LineSink& out, DeskState& state, Platform& platform)
      : out_(out), state_(state), platform_(platform) {}
  void write(std::string_view bytes) override {
    out_.write(bytes);
    if (state_.exitAfterReply) letGoOfEverything(state_, platform_);
  }

private:
  LineSink& out_;
  DeskState& state_;
  Platform& platform_;
};

sigset_t terminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// SIGTERM and SIGINT are taken by a thread of their own instead of a handler, so that letting go of
// held keys (X requests, locks) never runs inside a signal handler. They are blocked first, so that
// every thread started after this inherits the blocked mask and a signal that comes before the
// watcher runs waits for it.
void blockTerminationSignals() {
  sigset_t signals = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void watchTerminationSignals(ExitGate& gate) {
  std::thread([&gate, signals = terminationSignals()] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    gate.exitOnSignal(signal);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // A host that has gone away must not kill us mid-reply; writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  // The pauses between synthetic events are part of their behaviour (4 ms per typed key): they
  // should end on time, not up to the default 50 µs of timer slack late. Threads inherit it.
  prctl(PR_SET_TIMERSLACK, 1000UL);
  DeskState state;
  state.argument0 = argc > 0 ? argv[0] : "";
  FdSink out(1);
  if (isProbeMode(std::vector<std::string>(argv, argv + argc))) {
    linux::LinuxDesktop desktop;
    jsonLine(out, probeLine(desktop.platform()));
    return 0;
  }
  // Before the backend is made: it may start threads of its own (the GNOME backend does), and a thread
  // that does not block the signals can take one and end the process at once, holding keys.
  blockTerminationSignals();
  linux::LinuxDesktop desktop;
  Platform& raw = desktop.platform();
  // After a signal the process's state may be mid-change on the main thread, so letting go uses
  // state of its own: the releases it posts do not depend on what is recorded as held.
  ExitGate gate(raw.events, raw.clock, [&raw] {
    DeskState scratch;
    letGoOfEverything(scratch, raw);
  });
  Platform platform{gate,          raw.displays, raw.capture,   raw.windows,    raw.accessibility,
                    raw.workspace, gate,         raw.processes, raw.recognizer, raw.permissions,
                    raw.files,     raw.words};
  LetGoAfterLastReply sink(out, state, platform);
  // Only the environment turns the journal on: the host's command line stays the protocol's.
  std::unique_ptr<Journal> journal;
  if (std::optional<JournalSettings> settings = journalSettings(
          std::getenv("ZANDREL_JOURNAL"), std::getenv("ZANDREL_JOURNAL_TEXT"), std::getenv("ZANDREL_JOURNAL_MB"))) {
    journal = Journal::open(*settings, state, platform);
  }
  jsonLine(out, Json{{"ready", true}});
  // Started after the ready line: the host waits for that line, and a signal before then is held.
  watchTerminationSignals(gate);
  int status = serve(state, platform, 0, sink, journal.get());
  // After a reply that ends the process, the sink has let go already.
  if (!state.exitAfterReply) letGoOfEverything(state, platform);
  return status;
}
