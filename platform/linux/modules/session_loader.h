#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/linux/modules/session_module.h"
#include "platform/linux/modules/display_server.h"

namespace zandrel::linux {

// The session module (session_module.h), loaded from the module folder by the first call that needs
// it, then kept for the life of the process. Nothing of it is mapped before that call.
class SessionLoader {
public:
  // moduleDirectory empty means moduleDirectory() of module_loader.h.
  explicit SessionLoader(std::string moduleDirectory = "") : moduleDirectory_(std::move(moduleDirectory)) {}
  ~SessionLoader();
  SessionLoader(const SessionLoader&) = delete;
  SessionLoader& operator=(const SessionLoader&) = delete;

  // Loads the module on the first call. Throws std::runtime_error, naming the module, when it cannot
  // be loaded; the next call tries again. Safe to call from any thread, never from a signal handler.
  Session& session();

private:
  std::mutex mutex_;
  std::string moduleDirectory_;
  std::unique_ptr<Session> session_;
};

// The accessibility layer of the session module, made on the first call that needs it. A module that
// cannot be loaded fails that call (and every later one until it loads) with std::runtime_error, so
// the tool reports why instead of finding no controls. Used from the main thread only, as the layer is.
class LoadedAccessibility : public Accessibility {
public:
  LoadedAccessibility(SessionLoader& loader, DisplayServer& display, Clock& clock) : loader_(loader), display_(display), clock_(clock) {}

  Element application(int32_t pid) override { return layer().application(pid); }
  AxValue read(const Element& element, const std::string& attribute) override {
    return layer().read(element, attribute);
  }
  bool write(const Element& element, const std::string& attribute, const AxValue& value) override {
    return layer().write(element, attribute, value);
  }
  bool perform(const Element& element, const std::string& action) override { return layer().perform(element, action); }
  bool settable(const Element& element, const std::string& attribute) override {
    return layer().settable(element, attribute);
  }
  int32_t pidOf(const Element& element) override { return layer().pidOf(element); }
  AxValue focusedApplication() override { return layer().focusedApplication(); }
  AxValue focusedElement() override { return layer().focusedElement(); }
  bool trusted(bool prompt) override { return layer().trusted(prompt); }
  // Settings made before the layer exists are handed to it when it is made.
  void setRequestTimeout(double seconds) override;
  void setBatchReads(bool on);

private:
  SessionAccessibility& layer();

  SessionLoader& loader_;
  DisplayServer& display_;
  Clock& clock_;
  std::optional<double> timeout_;
  bool batchReads_ = true;
  std::unique_ptr<SessionAccessibility> layer_;
};

}  // namespace zandrel::linux
