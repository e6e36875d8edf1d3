/*
 * Keeps the simulated applications, their launch order and which one is in front, and keeps
 * element trees and window list in step as windows open and close or apps quit. A late activation
 * is merely recorded; it happens when frontApp or frontmostPid is called once its time has come,
 * because both settle first.
 */
#include "platform/sim/sim_apps.h"

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_windows.h"

namespace zandrel::sim {

namespace {

// Handles can keep nodes alive after they leave the tree, so the whole subtree is marked for later
// requests to be refused.
void destroy(const NodePtr& node) {
  node->gone = true;
  for (const NodePtr& child : node->children) destroy(child);
}

}  // namespace

SimApp& SimApps::add(int32_t pid, const std::string& name) {
  SimApp& app = apps_[pid];
  // Adding a pid again starts it from a clean state and moves it to the end of the launch order.
  app = SimApp{};
  app.pid = pid;
  app.name = name;
  app.root = node("AXApplication", name);
  app.root->pid = pid;
  std::erase(order_, pid);
  order_.push_back(pid);
  return app;
}

SimApp* SimApps::find(int32_t pid) {
  auto it = apps_.find(pid);
  return it == apps_.end() ? nullptr : &it->second;
}

NodePtr SimApps::openWindow(int32_t pid, const std::string& title, Rect bounds) {
  SimApp* app = find(pid);
  std::string owner = app ? app->name : "";
  uint32_t number = windows_.open(pid, owner, title, bounds);
  NodePtr window = node("AXWindow", title)->frame(bounds);
  window->window = number;
  window->settable = {"AXMain", "AXFocused"};
  // For an unknown pid the window is still listed, without an owner name, and its node stays
  // outside any application.
  if (app) app->root->add(window);
  return window;
}

void SimApps::closeWindow(uint32_t number) {
  windows_.close(number);
  for (auto& [pid, app] : apps_) {
    std::erase_if(app.root->children, [&](const NodePtr& child) {
      if (child->window != number) return false;
      destroy(child);
      return true;
    });
  }
}

void SimApps::quit(int32_t pid) {
  SimApp* app = find(pid);
  if (!app) return;
  destroy(app->root);
  std::erase_if(windows_.entries, [&](const WindowEntry& e) { return e.ownerPid && *e.ownerPid == pid; });
  apps_.erase(pid);
  std::erase(order_, pid);
  if (front_ == pid) front_ = 0;
  if (pendingPid_ == pid) pendingPid_ = 0;
}

void SimApps::setFront(int32_t pid) {
  // Drops a waiting late activation, which would otherwise take the front away again afterwards.
  pendingPid_ = 0;
  bringForward(pid);
}

void SimApps::focus(const NodePtr& target) {
  if (SimApp* app = find(target->pid)) app->focused = target;
}

SimApp* SimApps::frontApp() {
  settle();
  return find(front_);
}

std::vector<RunningApp> SimApps::runningApplications() {
  std::vector<RunningApp> out;
  for (int32_t pid : order_) {
    const SimApp& app = apps_.at(pid);
    out.push_back({app.pid, app.name, app.regular});
  }
  return out;
}

std::optional<RunningApp> SimApps::application(int32_t pid) {
  SimApp* app = find(pid);
  if (!app) return std::nullopt;
  return RunningApp{app->pid, app->name, app->regular};
}

int32_t SimApps::frontmostPid() {
  settle();
  return front_;
}

void SimApps::activate(int32_t pid) {
  SimApp* app = find(pid);
  if (!app) return;
  ++app->activations;
  // A window manager activates windows, not processes: an app without a normal window stays behind.
  if (!windows_.hasNormalWindow(pid)) return;
  switch (app->activation) {
    case SimApp::Activation::accepts:
      bringForward(pid);
      break;
    case SimApp::Activation::refuses:
      break;
    case SimApp::Activation::late:
      pendingPid_ = pid;
      pendingAt_ = clock_.nowMs() + app->activationDelayMs;
      break;
  }
}

void SimApps::settle() {
  // Requested at 1000 ms with a delay of 300, the app is still behind at 1299 and comes forward at
  // 1300.
  if (pendingPid_ != 0 && clock_.nowMs() >= pendingAt_) {
    int32_t pid = pendingPid_;
    pendingPid_ = 0;
    bringForward(pid);
  }
}

void SimApps::bringForward(int32_t pid) {
  front_ = pid;
  windows_.restoreApp(pid);
  windows_.raiseApp(pid);
}

}  // namespace zandrel::sim
