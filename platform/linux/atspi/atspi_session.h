#pragma once

#include <atspi/atspi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/atspi/atspi_calls.h"
#include "platform/linux/atspi/atspi_element.h"

namespace zandrel::linux::atspi {

// The applications on the accessibility bus: libatspi started once, each application found by its
// process and remembered, and its toolkit. Every request gives up after the request time-out (2 s
// unless told otherwise). An application that has timed out once is not asked again until it
// answers a ping, so a hung application costs one time-out per tool request rather than one per
// attribute. Used from the main thread only.
class AtspiSession {
public:
  AtspiSession() = default;
  ~AtspiSession();
  AtspiSession(const AtspiSession&) = delete;
  AtspiSession& operator=(const AtspiSession&) = delete;

  // libatspi started and reached the accessibility bus; tried once.
  bool ready();
  int timeoutMs() const { return timeoutMs_; }
  void setRequestTimeout(double seconds);
  // Whether the session's accessibility is on and its registry answers; prompt switches it on first.
  bool trusted(bool prompt);

  // The application of a process (a new reference), nullptr when none on the bus is that process.
  AtspiAccessible* findApplication(int32_t pid);
  // The process of an application; 0 when it does not say. A connection's process never changes.
  int32_t applicationPid(AtspiAccessible* app);
  // The element's object, resolving an application element found by pid; nullptr when its
  // application is not there or has stopped answering.
  AtspiAccessible* live(const AtspiElement& element);
  bool answering(const AtspiElement& element);
  // Keeps away from the element's application after a time-out, until it answers a ping.
  void noteFailure(const AtspiElement& element, GError* error, bool timedOut);
  // Whether the element's application is a GTK 4 one, by its toolkit name and version.
  bool isGtk4(const AtspiElement& element);

  // One request to the element's application, its answer decoded; a failed request is noted so
  // that an application that stopped answering is not asked again and again.
  template <typename T>
  std::optional<T> ask(const AtspiElement& element, const Request& request,
                       std::optional<T> (*decode)(DBusMessage*)) {
    AtspiAccessible* object = live(element);
    if (!object) return std::nullopt;
    PendingCall call(object, request, timeoutMs_);
    std::optional<T> got = decode(call.reply());
    if (!got) noteFailure(element, nullptr, call.timedOut());
    return got;
  }

private:
  bool started_ = false;
  bool available_ = false;
  int timeoutMs_ = 2000;
  std::map<int32_t, AtspiAccessible*> knownApps_;  // one reference each
  std::map<std::string, int32_t> pids_;            // by bus name
  std::map<std::string, bool> gtk4_;               // by bus name, like the pids
  std::map<std::string, std::unique_ptr<PendingCall>> silent_;  // apps that timed out, with their ping
};

}  // namespace zandrel::linux::atspi
