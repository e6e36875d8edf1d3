#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/processes.h"

namespace zandrel::sim {

// How a simulated program behaves once started.
struct SimProgram {
  std::string output;          // everything it writes to its output streams
  int32_t status = 0;          // its exit status when it ends by itself
  int64_t runsForMs = 0;       // how long it runs on the virtual clock; negative runs forever
  bool ignoresTerminate = false;  // then only the forced end after the grace time stops it
};

// Programs installed at paths. Starting one that is not installed fails as a missing file does.
// Time is the desktop's virtual clock, so a program that runs for a minute costs a test nothing.
class SimProcesses : public Processes {
public:
  // Exit statuses of programs ended by a signal, as the real backend reports them.
  static constexpr int32_t kTerminatedStatus = 128 + 15;
  static constexpr int32_t kKilledStatus = 128 + 9;

  explicit SimProcesses(Clock& clock) : clock_(clock) {}

  std::variant<std::unique_ptr<ChildProcess>, std::string> start(
      const std::string& path, const std::vector<std::string>& arguments) override;
  std::string ownExecutable() override { return ownExecutable_; }

  // Test controls.
  using Behaviour = std::function<SimProgram(const std::vector<std::string>& arguments)>;
  void install(const std::string& path, Behaviour behaviour) { programs_[path] = std::move(behaviour); }
  void install(const std::string& path, SimProgram program) {
    install(path, [program](const std::vector<std::string>&) { return program; });
  }
  void setOwnExecutable(std::string path) { ownExecutable_ = std::move(path); }

  struct Started {
    std::string path;
    std::vector<std::string> arguments;
    bool terminateRequested = false;
    bool finished = false;
  };
  // Every start asked for, in order, with what became of it.
  const std::vector<Started>& started() const { return *started_; }

private:
  Clock& clock_;
  std::map<std::string, Behaviour> programs_;
  std::string ownExecutable_ = "/usr/bin/zandrel-desk";
  std::shared_ptr<std::vector<Started>> started_ = std::make_shared<std::vector<Started>>();
};

}  // namespace zandrel::sim
