#include "platform/linux/speech/speech_linux_platform.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace zandrel::speech::linux {

namespace {

void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // The host has gone; there is no one left to tell.
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void StdoutProcess::writeLine(std::string_view json) {
  std::lock_guard lock(writing_);
  writeAll(json);
  writeAll("\n");
}

void StdoutProcess::end(int status) {
  // A host that stopped reading must not keep the process alive, so the wait is bounded.
  bool locked = writing_.try_lock_for(std::chrono::milliseconds(500));
  (void)locked;
  std::_Exit(status);
}

LinuxSpeech::LinuxSpeech()
    : recognizers_(installedModelRoot()), platform_{authorisation_, recognizers_, audio_, loop_, process_, words_} {}

}  // namespace zandrel::speech::linux
