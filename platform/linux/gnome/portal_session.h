#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/gnome/display_config.h"
#include "platform/linux/gnome/gnome_bus.h"
#include "platform/linux/gnome/portal_variants.h"
#include "platform/linux/gnome/remote_session.h"
#include "platform/linux/gnome/restore_token.h"
#include "platform/linux/pipewire/pipewire_frames.h"

namespace zandrel::linux::gnome {

// Whether the screen sharing portal answers on the bus with a RemoteDesktop that keeps approvals
// (version 2 and later).
bool portalKeepsApprovals(Bus& bus);

// The remote desktop session the screen sharing portal hands out (GNOME 45 and later keep Mutter's
// own to it): devices (keyboard and pointer) and every monitor chosen, the approval asked to be kept
// until the user revokes it. The first session asks the user in a dialog; the portal then gives a
// restore token, kept in a file (RestoreToken), with which the next session starts without asking.
// The portal takes each token once and gives the next with each session, which replaces it.
//
// Tools make a session only with a token stored: without one they would hang on a dialog the user
// did not ask for. start() (request_permissions) makes one either way. Pictures come through the
// PipeWire connection the portal opens for the session (it sees only the shared streams); the monitors
// from Mutter's display configuration. A session the portal closes is made again on the next call,
// and one not used for idleMs is closed while a token can bring it back. Thread-safe.
class PortalSession : public RemoteSession {
public:
  // dialogMs bounds the wait for the user's answer to the dialog; answerMs every other answer.
  PortalSession(Bus& bus, RestoreToken token, int idleMs = 30000, int dialogMs = 90000, int answerMs = 10000);
  ~PortalSession() override;
  PortalSession(const PortalSession&) = delete;
  PortalSession& operator=(const PortalSession&) = delete;

  MonitorLayout layout() override;
  // Throws std::runtime_error with a sentence for the user when no session can be had (none
  // approved, the request refused, the portal silent), as the input methods do.
  std::optional<std::vector<CastStream>> streams(std::string* error) override;
  pipewire::Frames& frames() override { return frames_; }
  bool pointerMotion(const CastStream& stream, double x, double y) override;
  bool pointerButton(int32_t button, bool down) override;
  bool pointerAxis(uint32_t axis, int32_t steps) override;
  bool keycode(uint32_t code, bool down) override;
  bool keysym(uint32_t sym, bool down) override;
  // Granted: the portal answers and a session runs or a token is stored.
  bool screenCastAnswers() override { return granted(); }
  bool remoteDesktopAnswers() override { return granted(); }
  uint64_t sessionsMade() const override { return made_; }

  bool granted();
  bool portalAnswers();
  // Makes a session now, asking the user when no token is stored; false, with the sentence in *error,
  // when refused.
  bool start(std::string* error);
  // The user refused the last request.
  bool refused() const { return refused_; }
  // Why the last session's token could not be kept ("" when it was): the next program start asks again.
  const std::string& storeFailure() const { return storeFailure_; }

private:
  struct Answer;
  bool ensureLocked(bool mayAsk);
  std::optional<uint32_t> askLocked(const char* interface, const char* method, GVariant* params,
                                    const std::string& token, int limitMs, Variant* results);
  void closeLocked(bool close);
  void watchIdle();
  bool notify(const char* method, GVariant* params);
  int openRemote();
  std::string nextToken();

  Bus& bus_;
  RestoreToken token_;
  int idleMs_, dialogMs_, answerMs_;
  pipewire::Frames frames_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quitting_ = false;

  std::string session_;  // the portal's session object, "" when there is none
  std::mutex remoteMutex_;  // guards remoteSession_, read by the PipeWire connection's opener
  std::string remoteSession_;
  std::vector<CastStream> streams_;
  std::vector<PortalStream> shared_;
  unsigned closedSignal_ = 0;
  bool closed_ = false;  // the portal closed the session
  bool stale_ = false;   // the monitors changed under it
  // Its streams share the monitors as they were when it was made.
  DisplayConfig display_{bus_, [this] { stale_ = true; }};
  bool refused_ = false;
  std::string failure_;  // why the last session could not be made
  std::string storeFailure_;
  int64_t lastUse_ = 0;
  uint64_t made_ = 0;
  uint64_t tokens_ = 0;
  std::thread idle_;
};

}  // namespace zandrel::linux::gnome
