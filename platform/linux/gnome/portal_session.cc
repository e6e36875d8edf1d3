#include "platform/linux/gnome/portal_session.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/linux/gnome/gnome_words.h"
#include "platform/linux/gnome/mutter_session.h"

namespace zandrel::linux::gnome {

namespace {

// The portal's Response codes.
constexpr uint32_t kApproved = 0, kCancelled = 1;
// Every call is answered by the portal's main loop at once; one that takes longer has hung.
constexpr int kCallMs = 3000;
// The pictures' connection is idle long before the session is.
constexpr int kFramesIdleMs = 10000;

}  // namespace

bool portalKeepsApprovals(Bus& bus) {
  Variant version = bus.property(kPortalName, kPortalPath, kPortalRemoteDesktop, "version", kCallMs);
  return version && g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32) &&
         g_variant_get_uint32(version.get()) >= kPortalPersistVersion;
}

// A request's answer: shared with the signal's handler, which may still be queued after the request
// gave up on it.
struct PortalSession::Answer {
  bool came = false;
  uint32_t code = 0;
  Variant results;
};

PortalSession::PortalSession(Bus& bus, RestoreToken token, int idleMs, int dialogMs, int answerMs)
    : bus_(bus), token_(std::move(token)), idleMs_(idleMs), dialogMs_(dialogMs), answerMs_(answerMs),
      frames_(kFramesIdleMs, [this] { return openRemote(); }), idle_([this] { watchIdle(); }) {}

PortalSession::~PortalSession() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
    closeLocked(true);
  }
  wake_.notify_all();
  idle_.join();
}

void PortalSession::watchIdle() {
  std::unique_lock lock(mutex_);
  while (!quitting_) {
    // A session without a token to make it again is kept: closing it would ask the user again.
    if (session_.empty() || token_.read().empty()) {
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

MonitorLayout PortalSession::layout() {
  std::lock_guard lock(mutex_);
  if (display_.refresh()) return display_.layout();
  // Without the display configuration, the shared streams' places stand for the monitors.
  std::vector<Monitor> monitors;
  for (const CastStream& s : streams_) {
    monitors.push_back({s.connector, s.logical, 1, monitors.empty(), static_cast<int32_t>(s.logical.width),
                        static_cast<int32_t>(s.logical.height)});
  }
  return MonitorLayout(std::move(monitors));
}

std::string PortalSession::nextToken() { return "zandrel" + std::to_string(++tokens_); }

std::optional<uint32_t> PortalSession::askLocked(const char* interface, const char* method, GVariant* params,
                                                 const std::string& token, int limitMs, Variant* results) {
  GDBusConnection* connection = bus_.connection();
  if (!connection) {
    if (params) g_variant_unref(g_variant_ref_sink(params));
    failure_ = "no session bus";
    return std::nullopt;
  }
  auto answer = std::make_shared<Answer>();
  auto listen = [&](const std::string& path) {
    return bus_.subscribe(kPortalName, kPortalRequest, "Response", path.c_str(), [answer](GVariant* parameters) {
      GVariant* values = nullptr;
      g_variant_get(parameters, "(u@a{sv})", &answer->code, &values);
      answer->results = Variant(values);
      answer->came = true;
    });
  };
  // Listened for before the call: the Response may come before the call's own reply is read.
  std::string expected = requestPath(g_dbus_connection_get_unique_name(connection), token);
  unsigned signal = listen(expected);
  std::string why;
  std::string request = objectPathOf(bus_.call(kPortalName, kPortalPath, interface, method, params, "(o)", kCallMs, &why));
  if (request.empty()) {
    bus_.unsubscribe(signal);
    failure_ = std::string(method) + " failed: " + why;
    return std::nullopt;
  }
  // An older portal names the request itself.
  if (request != expected) {
    bus_.unsubscribe(signal);
    signal = listen(request);
  }
  bool came = bus_.wait([&] { return answer->came; }, limitMs);
  bus_.unsubscribe(signal);
  if (!came) {
    bus_.call(kPortalName, request.c_str(), kPortalRequest, "Close", nullptr, nullptr, kCallMs);
    failure_ = "";
    return std::nullopt;
  }
  if (results) *results = std::move(answer->results);
  return answer->code;
}

void PortalSession::closeLocked(bool close) {
  if (closedSignal_) bus_.unsubscribe(std::exchange(closedSignal_, 0));
  // The pictures' socket sees only this session's streams: the next session's come through a new one.
  if (!streams_.empty()) frames_.reconnect();
  streams_.clear();
  shared_.clear();
  if (close && !session_.empty() && !closed_) {
    bus_.call(kPortalName, session_.c_str(), kPortalSession, "Close", nullptr, nullptr, kCallMs);
  }
  session_.clear();
  {
    std::lock_guard remote(remoteMutex_);
    remoteSession_.clear();
  }
  closed_ = false;
  stale_ = false;
}

bool PortalSession::ensureLocked(bool mayAsk) {
  lastUse_ = steadyMs();
  bool haveLayout = display_.refresh();
  if (!session_.empty() && !closed_ && !stale_) return true;
  // One the portal closed needs no Close; a stale one does, or the portal would go on sharing.
  if (!session_.empty()) closeLocked(true);
  std::string restore = token_.read();
  if (restore.empty() && !mayAsk) {
    failure_ = kPortalNotApproved;
    return false;
  }
  refused_ = false;
  auto fail = [&](std::optional<uint32_t> code, bool asked) {
    if (code && *code == kCancelled) {
      refused_ = true;
      failure_ = kPortalRefused;
    } else if (!code && failure_.empty()) {
      failure_ = asked ? kPortalUnanswered : portalFailed("it did not answer in time");
    } else if (code) {
      failure_ = portalFailed("it answered " + std::to_string(*code));
    } else {
      failure_ = portalFailed(failure_);
    }
    closeLocked(true);
    return false;
  };
  std::string token = nextToken();
  Variant results;
  std::optional<uint32_t> code = askLocked(kPortalRemoteDesktop, "CreateSession",
                                           createSessionParams(token, token), token, answerMs_, &results);
  if (code != kApproved) return fail(code, false);
  session_ = sessionHandleOf(results.get());
  if (!g_variant_is_object_path(session_.c_str())) {
    session_.clear();
    failure_ = "it named no session";
    return fail(std::nullopt, false);
  }
  ++made_;
  closedSignal_ = bus_.subscribe(kPortalName, kPortalSession, "Closed", session_.c_str(),
                                 [this](GVariant*) { closed_ = true; });
  token = nextToken();
  code = askLocked(kPortalRemoteDesktop, "SelectDevices", selectDevicesParams(session_, token, restore), token,
                   answerMs_, nullptr);
  if (code != kApproved) return fail(code, false);
  token = nextToken();
  code = askLocked(kPortalScreenCast, "SelectSources", selectSourcesParams(session_, token), token, answerMs_,
                   nullptr);
  if (code != kApproved) return fail(code, false);
  // With a token the portal starts without a dialog; without one (or with one it no longer takes) the
  // user answers it. A tool waits for the dialog only as long as for any answer; a request, which the
  // user made to be asked, waits for the user.
  token = nextToken();
  code = askLocked(kPortalRemoteDesktop, "Start", startParams(session_, token), token,
                   mayAsk ? dialogMs_ : answerMs_, &results);
  if (code != kApproved) {
    // A refusal with a token means the portal did not take it (revoked, or not for this program) and
    // asked again: the approval it stood for is gone.
    if (code == kCancelled && !restore.empty()) token_.store("");
    return fail(code, true);
  }
  // The token given is spent; the next one (or none: the approval was not kept) replaces it.
  storeFailure_.clear();
  token_.store(restoreTokenOf(results.get()), &storeFailure_);
  shared_ = portalStreamsOf(results.get());
  streams_ = castStreams(shared_, haveLayout ? display_.layout() : MonitorLayout());
  if (streams_.empty()) {
    failure_ = "it shared no monitor";
    return fail(std::nullopt, false);
  }
  {
    std::lock_guard remote(remoteMutex_);
    remoteSession_ = session_;
  }
  failure_.clear();
  wake_.notify_all();
  return true;
}

int PortalSession::openRemote() {
  std::string session;
  {
    std::lock_guard remote(remoteMutex_);
    session = remoteSession_;
  }
  if (session.empty()) throw std::runtime_error("GNOME's screen sharing session has ended.");
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  std::string why;
  int fd = bus_.callForFd(kPortalName, kPortalPath, kPortalScreenCast, "OpenPipeWireRemote",
                          g_variant_new("(oa{sv})", session.c_str(), &options), kCallMs, &why);
  if (fd < 0) {
    throw std::runtime_error("GNOME's screen sharing portal gave no PipeWire connection for its pictures (" + why +
                             ").");
  }
  return fd;
}

std::optional<std::vector<CastStream>> PortalSession::streams(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!ensureLocked(false)) {
    if (error) *error = failure_;
    throw std::runtime_error(failure_);
  }
  return streams_;
}

bool PortalSession::start(std::string* error) {
  std::lock_guard lock(mutex_);
  bool ok = ensureLocked(true);
  if (!ok && error) *error = failure_;
  return ok;
}

bool PortalSession::portalAnswers() { return portalKeepsApprovals(bus_); }

bool PortalSession::granted() {
  {
    std::lock_guard lock(mutex_);
    bus_.pump();
    if (!session_.empty() && !closed_) return true;
  }
  return !token_.read().empty() && portalAnswers();
}

// The portal names the session first in each of its calls, and then options (none yet).
bool PortalSession::notify(const char* method, GVariant* params) {
  std::lock_guard lock(mutex_);
  Variant owned(g_variant_ref_sink(params));
  // A session the portal dropped without its Closed signal reaching us yet fails the first call; the
  // event goes again through a new session.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ensureLocked(false)) throw std::runtime_error(failure_);
    GVariantBuilder call;
    g_variant_builder_init(&call, G_VARIANT_TYPE_TUPLE);
    g_variant_builder_add(&call, "o", session_.c_str());
    g_variant_builder_add(&call, "@a{sv}", g_variant_new("a{sv}", nullptr));
    for (size_t i = 0; i < g_variant_n_children(owned.get()); ++i) {
      Variant child(g_variant_get_child_value(owned.get(), i));
      g_variant_builder_add_value(&call, child.get());
    }
    std::string why;
    if (bus_.call(kPortalName, kPortalPath, kPortalRemoteDesktop, method, g_variant_builder_end(&call), nullptr,
                  kCallMs, &why)) {
      return true;
    }
    bus_.pump();
    if (!closed_) return false;
  }
  return false;
}

bool PortalSession::pointerMotion(const CastStream& stream, double x, double y) {
  return notify("NotifyPointerMotionAbsolute", g_variant_new("(udd)", stream.node, x, y));
}

bool PortalSession::pointerButton(int32_t button, bool down) {
  return notify("NotifyPointerButton", g_variant_new("(iu)", button, static_cast<uint32_t>(down)));
}

bool PortalSession::pointerAxis(uint32_t axis, int32_t steps) {
  return notify("NotifyPointerAxisDiscrete", g_variant_new("(ui)", axis, steps));
}

bool PortalSession::keycode(uint32_t code, bool down) {
  return notify("NotifyKeyboardKeycode", g_variant_new("(iu)", static_cast<int32_t>(code), static_cast<uint32_t>(down)));
}

bool PortalSession::keysym(uint32_t sym, bool down) {
  return notify("NotifyKeyboardKeysym", g_variant_new("(iu)", static_cast<int32_t>(sym), static_cast<uint32_t>(down)));
}

}  // namespace zandrel::linux::gnome
