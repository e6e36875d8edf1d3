#include "platform/linux/gnome/mutter_session.h"

#include <chrono>
#include <utility>

namespace zandrel::linux::gnome {

namespace {

constexpr const char* kScreenCastPath = "/org/gnome/Mutter/ScreenCast";
constexpr const char* kRemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kRemoteSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* kCastSession = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* kCastStream = "org.gnome.Mutter.ScreenCast.Stream";

// Every call is answered by Mutter's own main loop; one that takes longer has hung.
constexpr int kCallMs = 3000;
// Measured on headless Mutter 43: the streams' nodes are announced within tens of milliseconds of
// Start.
constexpr int kNodesMs = 5000;
// The screen cast's cursor-mode "hidden": the pointer is not drawn into the pictures.
constexpr uint32_t kCursorHidden = 0;
// Measured on headless Mutter 43: the seat has no keyboard until a remote desktop session sends its
// first key, so until then no window is active and the first keys are lost while clients take in the
// new keyboard. A Shift pressed and let go when the session starts, and a moment, make one.
constexpr uint32_t kLeftShift = 42;
constexpr int kKeyboardWakeMs = 20;

}  // namespace

MutterSession::MutterSession(Bus& bus, pipewire::Frames& frames, int idleMs)
    : bus_(bus), frames_(frames), idleMs_(idleMs), idle_([this] { watchIdle(); }) {}

MutterSession::~MutterSession() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
    closeLocked(true);
  }
  wake_.notify_all();
  idle_.join();
}

void MutterSession::watchIdle() {
  std::unique_lock lock(mutex_);
  while (!quitting_) {
    if (remote_.empty()) {
      wake_.wait(lock);
      continue;
    }
    int64_t left = lastUse_ + idleMs_ - steadyMs();
    if (left <= 0) {
      closeLocked(true);
      continue;
    }
    wake_.wait_for(lock, std::chrono::milliseconds(left));
  }
}

MonitorLayout MutterSession::layout() {
  std::lock_guard lock(mutex_);
  // Without an answer (Mutter or the bus went away) there are no monitors; it is asked again next time.
  if (!display_.refresh()) return {};
  return display_.layout();
}

void MutterSession::closeLocked(bool stop) {
  for (unsigned id : signals_) bus_.unsubscribe(id);
  signals_.clear();
  for (const CastStream& s : streams_) {
    if (s.node != 0) frames_.forget(s.node);
  }
  streams_.clear();
  if (stop && !remote_.empty() && !closed_) {
    // Stopping the remote desktop session stops the screen cast linked to it.
    bus_.call(kRemoteDesktopName, remote_.c_str(), kRemoteSession, "Stop", nullptr, nullptr, kCallMs);
  }
  remote_.clear();
  cast_.clear();
  closed_ = false;
}

bool MutterSession::ensureLocked(std::string* error) {
  lastUse_ = steadyMs();
  if (!display_.refresh()) {
    if (error) *error = "Mutter's display configuration does not answer on the session bus";
    return false;
  }
  if (!remote_.empty() && !closed_) return true;
  if (!remote_.empty()) closeLocked(false);
  if (display_.layout().empty()) {
    if (error) *error = "Mutter reports no monitor";
    return false;
  }
  std::string why;
  remote_ = std::exchange(spare_, "");
  if (remote_.empty()) {
    remote_ = objectPathOf(bus_.call(kRemoteDesktopName, kRemoteDesktopPath, kRemoteDesktopName, "CreateSession",
                                   nullptr, "(o)", kCallMs, &why));
  }
  if (remote_.empty()) {
    if (error) *error = "Mutter's remote desktop refused a session (" + why + ")";
    return false;
  }
  ++made_;
  auto fail = [&](const std::string& what) {
    if (error) *error = what + (why.empty() ? "" : " (" + why + ")");
    closeLocked(true);
    return false;
  };
  signals_.push_back(bus_.subscribe(kRemoteDesktopName, kRemoteSession, "Closed", remote_.c_str(),
                                    [this](GVariant*) { closed_ = true; }));
  signals_.push_back(bus_.subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                    "/org/freedesktop/DBus", [this](GVariant* parameters) {
                                      const char* name = nullptr;
                                      g_variant_get_child(parameters, 0, "&s", &name);
                                      if (name && std::string(name) == kRemoteDesktopName) closed_ = true;
                                    }));
  Variant id = bus_.property(kRemoteDesktopName, remote_.c_str(), kRemoteSession, "SessionId", kCallMs);
  if (!id || !g_variant_is_of_type(id.get(), G_VARIANT_TYPE_STRING)) return fail("Mutter's remote desktop session has no id");
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id", g_variant_new_string(g_variant_get_string(id.get(), nullptr)));
  cast_ = objectPathOf(bus_.call(kScreenCastName, kScreenCastPath, kScreenCastName, "CreateSession",
                               g_variant_new("(a{sv})", &options), "(o)", kCallMs, &why));
  if (cast_.empty()) return fail("Mutter's screen cast refused a session");
  signals_.push_back(bus_.subscribe(kScreenCastName, kCastSession, "Closed", cast_.c_str(),
                                    [this](GVariant*) { closed_ = true; }));
  for (const Monitor& m : display_.layout().monitors()) {
    GVariantBuilder record;
    g_variant_builder_init(&record, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&record, "{sv}", "cursor-mode", g_variant_new_uint32(kCursorHidden));
    std::string path = objectPathOf(bus_.call(kScreenCastName, cast_.c_str(), kCastSession, "RecordMonitor",
                                            g_variant_new("(sa{sv})", m.connector.c_str(), &record), "(o)", kCallMs,
                                            &why));
    if (path.empty()) return fail("Mutter's screen cast would not record monitor " + m.connector);
    streams_.push_back({m.connector, path, 0, m.logical, m.density()});
    size_t index = streams_.size() - 1;
    signals_.push_back(bus_.subscribe(kScreenCastName, kCastStream, "PipeWireStreamAdded", path.c_str(),
                                      [this, index](GVariant* parameters) {
                                        if (index < streams_.size()) g_variant_get(parameters, "(u)", &streams_[index].node);
                                      }));
  }
  if (!bus_.call(kRemoteDesktopName, remote_.c_str(), kRemoteSession, "Start", nullptr, nullptr, kCallMs, &why)) {
    return fail("Mutter's remote desktop session would not start");
  }
  bool announced = bus_.wait(
      [&] {
        for (const CastStream& s : streams_) {
          if (s.node == 0) return false;
        }
        return true;
      },
      kNodesMs);
  if (!announced) {
    why.clear();
    return fail("Mutter's screen cast announced no PipeWire stream in time");
  }
  for (bool down : {true, false}) {
    bus_.call(kRemoteDesktopName, remote_.c_str(), kRemoteSession, "NotifyKeyboardKeycode",
              g_variant_new("(ub)", kLeftShift, static_cast<gboolean>(down)), nullptr, kCallMs);
  }
  // The pointer likewise: the seat gains one with the session's first pointer event, and clients bind
  // it only then, so a motion and a wheel sent right after went to a client that had no pointer yet.
  bus_.call(kRemoteDesktopName, remote_.c_str(), kRemoteSession, "NotifyPointerMotionRelative",
            g_variant_new("(dd)", 0.0, 0.0), nullptr, kCallMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(kKeyboardWakeMs));
  wake_.notify_all();
  return true;
}

std::optional<std::vector<CastStream>> MutterSession::streams(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!ensureLocked(error)) return std::nullopt;
  return streams_;
}

bool MutterSession::notify(const char* method, GVariant* params, std::string* error) {
  std::lock_guard lock(mutex_);
  Variant owned(params ? g_variant_ref_sink(params) : nullptr);
  // A session Mutter dropped without its Closed signal reaching us yet (Mutter restarted) fails the
  // first call; the event goes again through a new session.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ensureLocked(error)) return false;
    std::string why;
    Variant reply = bus_.call(kRemoteDesktopName, remote_.c_str(), kRemoteSession, method,
                              owned.get(), nullptr, kCallMs, &why);
    if (reply) return true;
    if (error) *error = "Mutter refused " + std::string(method) + " (" + why + ")";
    bus_.pump();
    bool gone = closed_ || why.find("UnknownMethod") != std::string::npos ||
                why.find("UnknownObject") != std::string::npos || why.find("ServiceUnknown") != std::string::npos;
    if (!gone) return false;
    closed_ = true;
  }
  return false;
}

bool MutterSession::pointerMotion(const CastStream& stream, double x, double y) {
  return notify("NotifyPointerMotionAbsolute", g_variant_new("(sdd)", stream.path.c_str(), x, y));
}

bool MutterSession::pointerButton(int32_t button, bool down) {
  return notify("NotifyPointerButton", g_variant_new("(ib)", button, static_cast<gboolean>(down)));
}

bool MutterSession::pointerAxis(uint32_t axis, int32_t steps) {
  return notify("NotifyPointerAxisDiscrete", g_variant_new("(ui)", axis, steps));
}

bool MutterSession::keycode(uint32_t code, bool down) {
  return notify("NotifyKeyboardKeycode", g_variant_new("(ub)", code, static_cast<gboolean>(down)));
}

bool MutterSession::keysym(uint32_t sym, bool down) {
  return notify("NotifyKeyboardKeysym", g_variant_new("(ub)", sym, static_cast<gboolean>(down)));
}

bool MutterSession::grantsSession() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) {
    spare_ = objectPathOf(bus_.call(kRemoteDesktopName, kRemoteDesktopPath, kRemoteDesktopName, "CreateSession",
                                  nullptr, "(o)", kCallMs));
  }
  return !spare_.empty();
}

bool MutterSession::screenCastAnswers() {
  return bus_.property(kScreenCastName, kScreenCastPath, kScreenCastName, "Version", kCallMs) != nullptr;
}

bool MutterSession::remoteDesktopAnswers() {
  return bus_.property(kRemoteDesktopName, kRemoteDesktopPath, kRemoteDesktopName, "Version", kCallMs) != nullptr;
}

}  // namespace zandrel::linux::gnome
