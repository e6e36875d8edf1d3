#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_accessibility.h"
#include "platform/workspace.h"

namespace zandrel::sim {

class SimClock;
class SimWindows;

// A running application of the simulated desktop.
struct SimApp {
  enum class Activation { accepts, refuses, late };

  int32_t pid = 0;
  std::string name;
  bool regular = true;
  Activation activation = Activation::accepts;
  int64_t activationDelayMs = 0;  // for late: how long after the request it comes forward
  bool acceptsManualAccessibility = false;
  int manualAccessibilityWrites = 0;
  bool hung = false;            // every accessibility request to it times out
  bool accessible = true;       // it has an accessibility tree at all
  int activations = 0;          // requests to come forward
  NodePtr root;                 // role "AXApplication"; its window nodes are its children
  std::weak_ptr<SimNode> focused;  // the control with the keyboard focus inside the app
  std::weak_ptr<SimNode> mainWindow;
};

// The running applications and the keyboard focus. Activation follows each app's behaviour:
// coming forward at once, never, or some time after the request (on the virtual clock).
class SimApps : public Workspace {
public:
  SimApps(SimClock& clock, SimWindows& windows) : clock_(clock), windows_(windows) {}

  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(int32_t pid) override;
  int32_t frontmostPid() override;
  void activate(int32_t pid) override;
  std::vector<InstalledApp> installedApplications() override { return installed; }
  std::string openCommand() override { return openProgram; }

  // Test controls.
  SimApp& add(int32_t pid, const std::string& name);
  SimApp* find(int32_t pid);
  // Lists a window for the app in front of all others and gives the app a window element with
  // the same title and frame; returns that element's node (its number in node->window).
  NodePtr openWindow(int32_t pid, const std::string& title, Rect bounds);
  // Closes the listed window and destroys its window element and everything in it.
  void closeWindow(uint32_t number);
  // The app and all its windows and elements go away.
  void quit(int32_t pid);
  // Makes the app frontmost at once, as the user clicking it would.
  void setFront(int32_t pid);
  // Moves the keyboard focus inside the node's app (which need not be in front).
  void focus(const NodePtr& node);
  SimApp* frontApp();
  // What the application folders hold, in their order.
  std::vector<InstalledApp> installed;
  // The opener's path; tests install a program there in SimProcesses to script launches.
  std::string openProgram = "/usr/bin/open";

private:
  void settle();
  void bringForward(int32_t pid);

  SimClock& clock_;
  SimWindows& windows_;
  std::map<int32_t, SimApp> apps_;
  std::vector<int32_t> order_;  // launch order
  int32_t front_ = 0;
  int32_t pendingPid_ = 0;
  int64_t pendingAt_ = 0;
};

}  // namespace zandrel::sim
