/*
 * Plays installed programs out against the virtual clock, with no thread or timer: a child's end
 * is worked out when someone asks about it. Starting a program adds a record to a log shared with
 * the child, which later marks there, by index, that it was told to terminate or was finished.
 */
#include "platform/sim/sim_processes.h"

#include <algorithm>

namespace zandrel::sim {

namespace {

class SimChild : public ChildProcess {
public:
  // The log is reached through an index, not a reference to the record, because later starts may
  // move the vector's elements.
  SimChild(Clock& clock, SimProgram program, std::shared_ptr<std::vector<SimProcesses::Started>> log,
           size_t index)
      : clock_(clock), program_(std::move(program)), startedAt_(clock.nowMs()), log_(std::move(log)),
        index_(index) {}

  bool running() override {
    if (ended_) return false;
    if (program_.runsForMs >= 0 && clock_.nowMs() >= startedAt_ + program_.runsForMs) end(program_.status);
    return !ended_;
  }

  // The wait ends when the program does, as a real one's does: on the virtual clock.
  void waitMs(int64_t ms) override {
    if (!running()) return;
    // running() has just ruled out an end already due, so the time left is above zero: a 500 ms
    // program started at 1000 and waited on at 1200 for 900 ms sleeps only 300.
    if (program_.runsForMs >= 0) ms = std::min(ms, startedAt_ + program_.runsForMs - clock_.nowMs());
    clock_.sleepMs(ms);
  }

  void terminate() override {
    (*log_)[index_].terminateRequested = true;
    if (running() && !program_.ignoresTerminate) end(SimProcesses::kTerminatedStatus);
  }

  std::string finish() override {
    (*log_)[index_].finished = true;
    // Asking running() first lets a program whose time has run out keep its own status; only one
    // still going is marked as killed.
    if (running()) end(SimProcesses::kKilledStatus);
    return program_.output;
  }

  int32_t exitStatus() override { return status_; }

private:
  void end(int32_t status) {
    ended_ = true;
    status_ = status;
  }

  Clock& clock_;
  SimProgram program_;
  int64_t startedAt_;
  std::shared_ptr<std::vector<SimProcesses::Started>> log_;
  size_t index_;
  bool ended_ = false;
  int32_t status_ = 0;
};

}  // namespace

std::variant<std::unique_ptr<ChildProcess>, std::string> SimProcesses::start(
    const std::string& path, const std::vector<std::string>& arguments) {
  auto program = programs_.find(path);
  if (program == programs_.end()) return "Could not start " + path + ": No such file or directory";
  started_->push_back({path, arguments});
  return std::make_unique<SimChild>(clock_, program->second(arguments), started_, started_->size() - 1);
}

}  // namespace zandrel::sim
