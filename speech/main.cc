// zandrel-speech: the dictation program. Listens to the microphone and writes what it hears as
// JSON event lines on standard output; "finish" and "stop" arrive on standard input.

#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/linux/speech/speech_linux_platform.h"
#include "speech/commands.h"
#include "speech/startup.h"
#include "speech/state.h"

int main(int argc, char** argv) {
  using namespace zandrel::speech;
  // A host that has gone away must not kill us mid-line; writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  static linux::LinuxSpeech machine;
  static SpeechState state;
  std::optional<std::string_view> endpointArgument;
  if (argc > 1) endpointArgument = argv[1];

  std::thread([] { readCommands(stdin, state, machine.platform()); }).detach();
  startUp(state, machine.platform(), endpointArgument);
  // The process ends only through an exit: a final or error event, "stop", or the end of input.
  machine.loop().run();
  return 0;
}
