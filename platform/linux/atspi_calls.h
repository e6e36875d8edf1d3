#pragma once

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zandrel::linux_x11 {

// Method calls on an AT-SPI object over the connection libatspi holds to its application, for the
// few requests libatspi makes without reporting errors and for requests sent many at a time:
// every call of a batch is sent before the first reply is awaited, so a batch costs about one
// round trip, and each call still gives up after the request time-out.
class PendingCall {
public:
  PendingCall() = default;
  PendingCall(AtspiAccessible* object, const char* interface, const char* method, int timeoutMs,
              const std::function<void(DBusMessageIter*)>& appendArguments = {});
  ~PendingCall();
  PendingCall(PendingCall&& other) noexcept;
  PendingCall& operator=(PendingCall&& other) noexcept;
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // Blocks until the reply or the time-out; the reply is nullptr on any failure.
  DBusMessage* reply();
  // Whether the reply (or the failure) is in, without blocking.
  bool finished();
  bool timedOut() const { return timedOut_; }
  // The D-Bus error of a failed call ("org.freedesktop.DBus.Error.UnknownMethod", …); "" otherwise.
  const std::string& errorName() const { return errorName_; }

private:
  void release();

  DBusConnection* connection_ = nullptr;
  DBusPendingCall* pending_ = nullptr;
  DBusMessage* reply_ = nullptr;
  bool done_ = false;
  bool timedOut_ = false;
  std::string errorName_;
};

// Decoders of the replies; nothing when the reply is missing or of another shape.
std::optional<uint32_t> replyUint(DBusMessage* reply);
std::optional<std::string> replyString(DBusMessage* reply);
// A property's value (a variant) holding a double.
std::optional<double> replyVariantDouble(DBusMessage* reply);
std::optional<std::vector<uint32_t>> replyUints(DBusMessage* reply);
std::optional<std::vector<std::string>> replyStrings(DBusMessage* reply);
struct Extents {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
std::optional<Extents> replyExtents(DBusMessage* reply);
// The string, integer and object members of a properties dictionary (a{sv}); objects by path.
struct Properties {
  std::map<std::string, std::string> strings;
  std::map<std::string, int64_t> numbers;
  std::map<std::string, std::string> objectPaths;
};
// A string dictionary (a{ss}), such as an object's attributes.
std::optional<std::map<std::string, std::string>> replyStringMap(DBusMessage* reply);
std::optional<Properties> replyProperties(DBusMessage* reply);

}  // namespace zandrel::linux_x11
