#include "platform/linux/atspi/atspi_calls.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

namespace zandrel::linux::atspi {

namespace requests {

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// What every element is asked for one by one otherwise (see PropertiesCall).
constexpr const char* kSubtreeProperties[] = {"Name", "Description", "ChildCount", "Parent", "AccessibleId"};

void appendString(DBusMessageIter* args, const char* value) {
  dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &value);
}

}  // namespace

Request role() { return {kAccessible, "GetRole", {}}; }
Request states() { return {kAccessible, "GetState", {}}; }
Request interfaces() { return {kAccessible, "GetInterfaces", {}}; }
Request attributes() { return {kAccessible, "GetAttributes", {}}; }

Request extents(bool inWindow) {
  return {"org.a11y.atspi.Component", "GetExtents", [inWindow](DBusMessageIter* args) {
            dbus_uint32_t coordinates = inWindow ? ATSPI_COORD_TYPE_WINDOW : ATSPI_COORD_TYPE_SCREEN;
            dbus_message_iter_append_basic(args, DBUS_TYPE_UINT32, &coordinates);
          }};
}

Request text() { return text(-1); }

Request text(int32_t characters) {
  return {"org.a11y.atspi.Text", "GetText", [characters](DBusMessageIter* args) {
            dbus_int32_t start = 0, end = characters;
            dbus_message_iter_append_basic(args, DBUS_TYPE_INT32, &start);
            dbus_message_iter_append_basic(args, DBUS_TYPE_INT32, &end);
          }};
}

Request characterCount() {
  return {kProperties, "Get", [](DBusMessageIter* args) {
            appendString(args, "org.a11y.atspi.Text");
            appendString(args, "CharacterCount");
          }};
}

Request currentValue() {
  return {kProperties, "Get", [](DBusMessageIter* args) {
            appendString(args, "org.a11y.atspi.Value");
            appendString(args, "CurrentValue");
          }};
}

Request accessibleProperty(const char* name) {
  return {kProperties, "Get", [name](DBusMessageIter* args) {
            appendString(args, kAccessible);
            appendString(args, name);
          }};
}

Request applicationProperty(const char* name) {
  return {kProperties, "Get",
          [name](DBusMessageIter* args) {
            appendString(args, "org.a11y.atspi.Application");
            appendString(args, name);
          },
          "/org/a11y/atspi/accessible/root"};
}

Request subtreeProperties() {
  return {"org.a11y.atspi.Collection", "GetTree", [](DBusMessageIter* args) {
            // A match rule that matches everything: no states, attributes, roles or interfaces.
            DBusMessageIter rule, list;
            dbus_int32_t all = ATSPI_Collection_MATCH_ALL;
            dbus_bool_t invert = FALSE;
            dbus_message_iter_open_container(args, DBUS_TYPE_STRUCT, nullptr, &rule);
            dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &list);
            dbus_message_iter_close_container(&rule, &list);
            dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &all);
            dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "{ss}", &list);
            dbus_message_iter_close_container(&rule, &list);
            dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &all);
            dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &list);
            dbus_message_iter_close_container(&rule, &list);
            dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &all);
            dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "s", &list);
            dbus_message_iter_close_container(&rule, &list);
            dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &all);
            dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert);
            dbus_message_iter_close_container(args, &rule);
            dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "s", &list);
            for (const char* name : kSubtreeProperties) appendString(&list, name);
            dbus_message_iter_close_container(args, &list);
          }};
}

Request allAccessibleProperties() {
  return {kProperties, "GetAll", [](DBusMessageIter* args) { appendString(args, kAccessible); }};
}

Request cacheItems() { return {"org.a11y.atspi.Cache", "GetItems", {}, "/org/a11y/atspi/cache"}; }

}  // namespace requests

PendingCall::PendingCall(AtspiAccessible* object, const char* interface, const char* method, int timeoutMs,
                         const std::function<void(DBusMessageIter*)>& appendArguments, const char* path) {
  AtspiObject* o = ATSPI_OBJECT(object);
  if (!o || !o->app || !o->app->bus || !o->app->bus_name || !o->path) {
    done_ = true;
    return;
  }
  DBusMessage* message = dbus_message_new_method_call(o->app->bus_name, path ? path : o->path, interface, method);
  if (!message) {
    done_ = true;
    return;
  }
  if (appendArguments) {
    DBusMessageIter iter;
    dbus_message_iter_init_append(message, &iter);
    appendArguments(&iter);
  }
  connection_ = o->app->bus;
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is kept here (see reply), not by libdbus: a time-out given to libdbus becomes a
  // source in the main loop's list of timers, and with a batch of a thousand calls in flight adding
  // and removing those dominated the walk.
  if (!dbus_connection_send_with_reply(o->app->bus, message, &pending_, DBUS_TIMEOUT_INFINITE) || !pending_) {
    pending_ = nullptr;
    done_ = true;
  }
  dbus_message_unref(message);
}

void PendingCall::release() {
  if (pending_) {
    dbus_pending_call_cancel(pending_);
    dbus_pending_call_unref(pending_);
    pending_ = nullptr;
  }
  if (reply_) {
    dbus_message_unref(reply_);
    reply_ = nullptr;
  }
}

PendingCall::~PendingCall() { release(); }

PendingCall::PendingCall(PendingCall&& other) noexcept
    : connection_(other.connection_),
      pending_(std::exchange(other.pending_, nullptr)),
      reply_(std::exchange(other.reply_, nullptr)),
      done_(std::exchange(other.done_, true)),
      timedOut_(other.timedOut_),
      deadline_(other.deadline_) {}

PendingCall& PendingCall::operator=(PendingCall&& other) noexcept {
  if (this != &other) {
    release();
    connection_ = other.connection_;
    pending_ = std::exchange(other.pending_, nullptr);
    reply_ = std::exchange(other.reply_, nullptr);
    done_ = std::exchange(other.done_, true);
    timedOut_ = other.timedOut_;
    deadline_ = other.deadline_;
  }
  return *this;
}

DBusMessage* PendingCall::reply() {
  if (done_ || !pending_) return reply_;  // a call never sent has no reply
  done_ = true;
  // Wait against the deadline set when the call was sent rather than a fresh time-out per call,
  // so that a batch sent to an application that stopped answering costs one time-out in all.
  while (!dbus_pending_call_get_completed(pending_)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut_ = true;
      errorName_ = DBUS_ERROR_TIMEOUT;
      release();
      return nullptr;
    }
    dbus_connection_read_write_dispatch(connection_, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
  }
  DBusMessage* got = dbus_pending_call_steal_reply(pending_);
  dbus_pending_call_unref(pending_);
  pending_ = nullptr;
  if (!got) return nullptr;
  if (dbus_message_get_type(got) == DBUS_MESSAGE_TYPE_ERROR) {
    const char* name = dbus_message_get_error_name(got);
    errorName_ = name ? name : "";
    timedOut_ = name && (std::strcmp(name, DBUS_ERROR_NO_REPLY) == 0 || std::strcmp(name, DBUS_ERROR_TIMEOUT) == 0);
    dbus_message_unref(got);
    return nullptr;
  }
  reply_ = got;
  return reply_;
}

bool PendingCall::finished() {
  if (done_ || !pending_) return true;
  // Take in what has arrived; replies complete their calls as they are dispatched.
  dbus_connection_read_write(connection_, 0);
  while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  return dbus_pending_call_get_completed(pending_);
}

namespace {

bool first(DBusMessage* reply, DBusMessageIter* iter, int type) {
  return reply && dbus_message_iter_init(reply, iter) && dbus_message_iter_get_arg_type(iter) == type;
}

}  // namespace

std::optional<uint32_t> replyUint(DBusMessage* reply) {
  DBusMessageIter iter;
  if (!first(reply, &iter, DBUS_TYPE_UINT32)) return std::nullopt;
  uint32_t value = 0;
  dbus_message_iter_get_basic(&iter, &value);
  return value;
}

std::optional<AtspiRole> replyRole(DBusMessage* reply) {
  auto got = replyUint(reply);
  if (!got) return std::nullopt;
  return static_cast<AtspiRole>(*got);
}

std::string withoutInsertedCharacters(std::string text) {
  // Browser engines report a zero-width no-break space (U+FEFF) after every character outside the
  // Basic Multilingual Plane, and toolkits stand an object replacement character (U+FFFC) in for
  // embedded objects. Neither was typed by anyone, and a box that holds what was typed must read
  // back as holding it.
  static constexpr std::string_view kInserted[] = {"\xEF\xBB\xBF", "\xEF\xBF\xBC"};
  for (std::string_view inserted : kInserted) {
    for (size_t at = text.find(inserted); at != std::string::npos; at = text.find(inserted, at)) {
      text.erase(at, inserted.size());
    }
  }
  return text;
}

std::optional<std::string> replyTypedText(DBusMessage* reply) {
  auto got = replyString(reply);
  if (!got) return std::nullopt;
  return withoutInsertedCharacters(std::move(*got));
}

std::optional<std::string> replyString(DBusMessage* reply) {
  DBusMessageIter iter;
  if (!first(reply, &iter, DBUS_TYPE_STRING)) return std::nullopt;
  const char* value = nullptr;
  dbus_message_iter_get_basic(&iter, &value);
  return std::string(value ? value : "");
}

std::optional<std::string> replyVariantString(DBusMessage* reply) {
  DBusMessageIter iter, inner;
  if (!first(reply, &iter, DBUS_TYPE_VARIANT)) return std::nullopt;
  dbus_message_iter_recurse(&iter, &inner);
  if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRING) return std::nullopt;
  const char* value = nullptr;
  dbus_message_iter_get_basic(&inner, &value);
  return std::string(value ? value : "");
}

std::optional<double> replyVariantDouble(DBusMessage* reply) {
  DBusMessageIter iter, inner;
  if (!first(reply, &iter, DBUS_TYPE_VARIANT)) return std::nullopt;
  dbus_message_iter_recurse(&iter, &inner);
  if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_DOUBLE) return std::nullopt;
  double value = 0;
  dbus_message_iter_get_basic(&inner, &value);
  return value;
}

std::optional<std::vector<uint32_t>> replyUints(DBusMessage* reply) {
  DBusMessageIter iter, items;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY) || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_UINT32) {
    return std::nullopt;
  }
  std::vector<uint32_t> out;
  dbus_message_iter_recurse(&iter, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_UINT32) {
    uint32_t value = 0;
    dbus_message_iter_get_basic(&items, &value);
    out.push_back(value);
    dbus_message_iter_next(&items);
  }
  return out;
}

std::optional<std::vector<std::string>> replyStrings(DBusMessage* reply) {
  DBusMessageIter iter, items;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY) || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_STRING) {
    return std::nullopt;
  }
  std::vector<std::string> out;
  dbus_message_iter_recurse(&iter, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
    const char* value = nullptr;
    dbus_message_iter_get_basic(&items, &value);
    out.emplace_back(value ? value : "");
    dbus_message_iter_next(&items);
  }
  return out;
}

std::optional<Extents> replyExtents(DBusMessage* reply) {
  DBusMessageIter iter, fields;
  if (!first(reply, &iter, DBUS_TYPE_STRUCT)) return std::nullopt;
  dbus_message_iter_recurse(&iter, &fields);
  int32_t values[4];
  for (int32_t& value : values) {
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_INT32) return std::nullopt;
    dbus_message_iter_get_basic(&fields, &value);
    dbus_message_iter_next(&fields);
  }
  return Extents{values[0], values[1], values[2], values[3]};
}

namespace {

// Enters a property's value (a variant) under its name: strings, integers and object references
// (by path). Other kinds are left out.
bool readVariant(DBusMessageIter* variant, const char* key, Properties& out) {
  int type = dbus_message_iter_get_arg_type(variant);
  if (type == DBUS_TYPE_STRING) {
    const char* value = nullptr;
    dbus_message_iter_get_basic(variant, &value);
    out.strings[key] = value ? value : "";
    return true;
  }
  if (type == DBUS_TYPE_INT32) {
    int32_t value = 0;
    dbus_message_iter_get_basic(variant, &value);
    out.numbers[key] = value;
    return true;
  }
  if (type != DBUS_TYPE_STRUCT) return false;
  // An object reference: (bus name, object path).
  DBusMessageIter fields;
  dbus_message_iter_recurse(variant, &fields);
  dbus_message_iter_next(&fields);
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) return false;
  const char* path = nullptr;
  dbus_message_iter_get_basic(&fields, &path);
  out.objectPaths[key] = path ? path : "";
  return true;
}

}  // namespace

bool replyPropertyInto(DBusMessage* reply, const char* name, Properties& into) {
  DBusMessageIter iter, variant;
  if (!first(reply, &iter, DBUS_TYPE_VARIANT)) return false;
  dbus_message_iter_recurse(&iter, &variant);
  return readVariant(&variant, name, into);
}

PropertiesCall::PropertiesCall(AtspiAccessible* object, int timeoutMs) {
  for (const char* name : {"Name", "Description", "ChildCount", "Parent", "AccessibleId"}) {
    calls_.emplace_back(name, PendingCall(object, requests::accessibleProperty(name), timeoutMs));
  }
}

std::optional<Properties> PropertiesCall::reply() {
  Properties out;
  bool any = false;
  for (auto& [name, call] : calls_) {
    any = replyPropertyInto(call.reply(), name, out) || any;
    timedOut_ = timedOut_ || call.timedOut();
  }
  if (!any) return std::nullopt;
  return out;
}

std::optional<std::map<std::string, std::string>> replyStringMap(DBusMessage* reply) {
  DBusMessageIter iter, entries;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY)) return std::nullopt;
  std::map<std::string, std::string> out;
  dbus_message_iter_recurse(&iter, &entries);
  while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&entries, &entry);
    const char* key = nullptr;
    const char* value = nullptr;
    if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
      if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&entry, &value);
        out[key ? key : ""] = value ? value : "";
      }
    }
    dbus_message_iter_next(&entries);
  }
  return out;
}

namespace {

// Reads the next field of a struct when it has the type, and steps past it.
template <typename T>
bool field(DBusMessageIter* fields, int type, T* value) {
  if (dbus_message_iter_get_arg_type(fields) != type) return false;
  dbus_message_iter_get_basic(fields, value);
  dbus_message_iter_next(fields);
  return true;
}

// An object reference (bus name, path): its path.
bool objectPath(DBusMessageIter* fields, std::string* path) {
  DBusMessageIter reference;
  if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_STRUCT) return false;
  dbus_message_iter_recurse(fields, &reference);
  const char* bus = nullptr;
  const char* got = nullptr;
  if (!field(&reference, DBUS_TYPE_STRING, &bus) || !field(&reference, DBUS_TYPE_OBJECT_PATH, &got)) return false;
  *path = got ? got : "";
  dbus_message_iter_next(fields);
  return true;
}

template <typename T>
bool basicArray(DBusMessageIter* fields, int type, std::vector<T>* out) {
  if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter items;
  dbus_message_iter_recurse(fields, &items);
  T value{};
  while (field(&items, type, &value)) out->push_back(value);
  dbus_message_iter_next(fields);
  return true;
}

// One item: ((so) object, (so) application, (so) parent, i index, i child count, as interfaces,
// s name, u role, s description, au states).
bool cacheItem(DBusMessageIter* item, std::string* path, CacheItem* out) {
  DBusMessageIter fields;
  dbus_message_iter_recurse(item, &fields);
  std::string application;
  int32_t childCount = 0;
  uint32_t role = 0;
  const char* name = nullptr;
  const char* description = nullptr;
  std::vector<const char*> interfaces;
  if (!objectPath(&fields, path) || !objectPath(&fields, &application) || !objectPath(&fields, &out->parent) ||
      !field(&fields, DBUS_TYPE_INT32, &out->index) || !field(&fields, DBUS_TYPE_INT32, &childCount) ||
      !basicArray(&fields, DBUS_TYPE_STRING, &interfaces) || !field(&fields, DBUS_TYPE_STRING, &name) ||
      !field(&fields, DBUS_TYPE_UINT32, &role) || !field(&fields, DBUS_TYPE_STRING, &description) ||
      !basicArray(&fields, DBUS_TYPE_UINT32, &out->states)) {
    return false;
  }
  out->role = static_cast<AtspiRole>(role);
  out->interfaces.assign(interfaces.begin(), interfaces.end());
  out->properties.strings["Name"] = name ? name : "";
  out->properties.strings["Description"] = description ? description : "";
  out->properties.numbers["ChildCount"] = childCount;
  out->properties.objectPaths["Parent"] = out->parent;
  return true;
}

}  // namespace

namespace {

// A property dictionary (a{sv}) at the iterator.
Properties propertyMap(DBusMessageIter* dictionary) {
  Properties properties;
  DBusMessageIter entries;
  dbus_message_iter_recurse(dictionary, &entries);
  while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&entries, &entry);
    const char* key = nullptr;
    if (field(&entry, DBUS_TYPE_STRING, &key) && key && dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&entry, &variant);
      readVariant(&variant, key, properties);
    }
    dbus_message_iter_next(&entries);
  }
  return properties;
}

}  // namespace

std::optional<Properties> replyProperties(DBusMessage* reply) {
  DBusMessageIter iter;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY) || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_DICT_ENTRY) {
    return std::nullopt;
  }
  return propertyMap(&iter);
}

std::optional<std::map<std::string, Properties>> replySubtreeProperties(DBusMessage* reply) {
  DBusMessageIter iter, items;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY) || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_STRUCT) {
    return std::nullopt;
  }
  std::map<std::string, Properties> out;
  dbus_message_iter_recurse(&iter, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    // ((so) object, a{sv} properties)
    DBusMessageIter fields;
    dbus_message_iter_recurse(&items, &fields);
    std::string path;
    if (!objectPath(&fields, &path) || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_ARRAY) return std::nullopt;
    out.insert_or_assign(std::move(path), propertyMap(&fields));
    dbus_message_iter_next(&items);
  }
  return out;
}

std::optional<std::map<std::string, CacheItem>> replyCacheItems(DBusMessage* reply) {
  DBusMessageIter iter, items;
  if (!first(reply, &iter, DBUS_TYPE_ARRAY) || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_STRUCT) {
    return std::nullopt;
  }
  std::map<std::string, CacheItem> out;
  dbus_message_iter_recurse(&iter, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    std::string path;
    CacheItem item;
    if (!cacheItem(&items, &path, &item)) return std::nullopt;
    out.emplace(std::move(path), std::move(item));
    dbus_message_iter_next(&items);
  }
  return out;
}

}  // namespace zandrel::linux::atspi
