/*
 * Records output lines with their virtual time until an exit status is set, and ends the process
 * by throwing through the running job to the loop.
 */
#include "platform/sim/speech/speech_sim_process.h"

namespace zandrel::speech::sim {

void SimSpeechProcess::writeLine(std::string_view json) {
  if (loop_.exitStatus) {
    ++writesAfterExit;
    return;
  }
  lines.push_back({loop_.nowMs(), std::string(json)});
  written.append(json);
  written.push_back('\n');
}

void SimSpeechProcess::end(int status) {
  // The first exit status stands; a later call throws but does not replace it.
  if (!loop_.exitStatus) loop_.exitStatus = status;
  throw SimExit{status};
}

}  // namespace zandrel::speech::sim
