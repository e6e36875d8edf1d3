#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zandrel {

// A child program that was started, with one pipe that carries both its output streams.
class ChildProcess {
public:
  virtual ~ChildProcess() = default;
  // Whether the program is still running. Never blocks.
  virtual bool running() = 0;
  // Waits until the program ends or ms milliseconds pass, whichever comes first, keeping its output
  // read meanwhile. A program that has ended returns at once.
  virtual void waitMs(int64_t ms) = 0;
  // Asks the program (and what it started in its own group) to end. It may take a moment to do so.
  virtual void terminate() = 0;
  // Waits for the program to end, forcing it when it ignores the request to terminate, and returns
  // every byte it wrote. Output that something it left behind keeps open is read only as far as it
  // has come. Called once.
  virtual std::string finish() = 0;
  // The exit status once finish() has returned; a program ended by a signal has a non-zero status.
  virtual int32_t exitStatus() = 0;
};

// Starts child programs. Abstract so that tests can script what a program prints, how long it runs
// and how it ends.
class Processes {
public:
  virtual ~Processes() = default;
  // Starts the program at path with exactly these arguments (no shell, no search of PATH), with
  // standard input empty. Returns the child, or the description of why it could not be started.
  virtual std::variant<std::unique_ptr<ChildProcess>, std::string> start(
      const std::string& path, const std::vector<std::string>& arguments) = 0;
  // A path that starts a fresh copy of the running executable; empty when the platform cannot
  // name one.
  virtual std::string ownExecutable() = 0;
};

}  // namespace zandrel
