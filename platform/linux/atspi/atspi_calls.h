#pragma once

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zandrel::linux::atspi {

// The GError of one libatspi call, freed when the holder goes out of scope. libatspi getters answer
// something plausible even when they fail, so it is the error that tells.
struct GErrorHolder {
  GError* error = nullptr;
  GErrorHolder() = default;
  ~GErrorHolder() {
    if (error) g_error_free(error);
  }
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
};

// One method of an AT-SPI object's interfaces, with its arguments.
struct Request {
  const char* interface;
  const char* method;
  std::function<void(DBusMessageIter*)> arguments;
  const char* path = nullptr;  // an object of the application other than the element itself
};

// The requests the backend makes of every kind of element.
namespace requests {
Request role();
Request states();
Request interfaces();
Request attributes();
// In screen coordinates, or in the coordinates of the element's window (inWindow).
Request extents(bool inWindow = false);
Request text();        // the whole text of the Text interface
Request text(int32_t characters);  // the first characters of the text
Request characterCount();          // the length of the text (a property)
Request currentValue();
Request accessibleProperty(const char* name);  // one property of the Accessible interface
// One property of the Application interface of the element's application ("ToolkitName", "Version").
Request applicationProperty(const char* name);
// Every object the application has handed out, with its role, name, description, states,
// interfaces, parent and child count: one message for the facts of a whole window.
Request cacheItems();
// The named Accessible properties of an element and of every descendant, in one message: the
// application walks the subtree itself (leaving out the children of objects that manage their
// descendants) and answers them in document order.
Request subtreeProperties();
// Every property of the Accessible interface in one message. Only for applications known to take
// it: Qt 5 applications crash on it.
Request allAccessibleProperties();
}  // namespace requests

// Method calls on an AT-SPI object over the connection libatspi holds to its application, for the
// few requests libatspi makes without reporting errors and for requests sent many at a time:
// every call of a batch is sent before the first reply is awaited, so a batch costs about one
// round trip, and each call still gives up after the request time-out.
class PendingCall {
public:
  PendingCall() = default;
  PendingCall(AtspiAccessible* object, const char* interface, const char* method, int timeoutMs,
              const std::function<void(DBusMessageIter*)>& appendArguments = {}, const char* path = nullptr);
  PendingCall(AtspiAccessible* object, const Request& request, int timeoutMs)
      : PendingCall(object, request.interface, request.method, timeoutMs, request.arguments, request.path) {}
  ~PendingCall();
  PendingCall(PendingCall&& other) noexcept;
  PendingCall& operator=(PendingCall&& other) noexcept;
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // Blocks until the reply or the time-out; the reply is nullptr on any failure.
  DBusMessage* reply();
  // Whether a call was made (a default-constructed call is none).
  bool sent() const { return connection_ != nullptr; }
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
  std::chrono::steady_clock::time_point deadline_;
};

// Decoders of the replies; nothing when the reply is missing or of another shape.
std::optional<uint32_t> replyUint(DBusMessage* reply);
std::optional<AtspiRole> replyRole(DBusMessage* reply);
std::optional<std::string> replyString(DBusMessage* reply);
// Text as the user typed it: without the characters some toolkits insert into what they report.
std::optional<std::string> replyTypedText(DBusMessage* reply);
std::string withoutInsertedCharacters(std::string text);
// A property's value (a variant) holding a string.
std::optional<std::string> replyVariantString(DBusMessage* reply);
// A property's value (a variant) holding a double.
std::optional<double> replyVariantDouble(DBusMessage* reply);
std::optional<std::vector<uint32_t>> replyUints(DBusMessage* reply);
std::optional<std::vector<std::string>> replyStrings(DBusMessage* reply);
struct Extents {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
std::optional<Extents> replyExtents(DBusMessage* reply);
// Properties by name: strings, integers and object references (by path).
struct Properties {
  std::map<std::string, std::string> strings;
  std::map<std::string, int64_t> numbers;
  std::map<std::string, std::string> objectPaths;
};
// One object of an application's cache, as GetItems describes it.
struct CacheItem {
  std::string parent;  // the parent's object path
  int32_t index = -1;  // its place among the parent's children
  std::optional<AtspiRole> role;
  std::vector<uint32_t> states;
  std::vector<std::string> interfaces;
  Properties properties;  // Name, Description, ChildCount and Parent
};
// The items by object path; nothing when the reply has another shape (toolkits differ in it).
std::optional<std::map<std::string, CacheItem>> replyCacheItems(DBusMessage* reply);

// The properties of a subtree (a GetTree reply) by object path; nothing when the reply has another
// shape or the application does not offer the method.
std::optional<std::map<std::string, Properties>> replySubtreeProperties(DBusMessage* reply);

// A GetAll reply (a{sv}): the properties by name.
std::optional<Properties> replyProperties(DBusMessage* reply);

// A string dictionary (a{ss}), such as an object's attributes.
std::optional<std::map<std::string, std::string>> replyStringMap(DBusMessage* reply);
// One property's value (a Get reply) entered under its name.
bool replyPropertyInto(DBusMessage* reply, const char* name, Properties& into);

// The Accessible interface's properties an element is asked for ("Name", "Description",
// "ChildCount", "Parent", "AccessibleId"), each with a Get of its own, all sent before the first
// answer is awaited. Asking for all of them in one GetAll would be one message instead of five,
// but Qt 5 applications crash on it.
class PropertiesCall {
public:
  PropertiesCall() = default;
  PropertiesCall(AtspiAccessible* object, int timeoutMs);
  // Nothing when no property could be read.
  std::optional<Properties> reply();
  bool timedOut() const { return timedOut_; }

private:
  std::vector<std::pair<const char*, PendingCall>> calls_;
  bool timedOut_ = false;
};

}  // namespace zandrel::linux::atspi
