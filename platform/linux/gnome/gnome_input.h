#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/linux/gnome/layout_keysyms.h"
#include "platform/linux/gnome/remote_session.h"

namespace zandrel::linux::gnome {

// The monitor's stream an absolute motion is aimed at, and the place on it in the stream's own
// coordinates (its pixels, which Mutter divides by the monitor's scale when the stage is scaled).
struct StreamPoint {
  std::string stream;
  double x = 0, y = 0;
};
// Nothing without streams. A place that no monitor shows goes to the nearest edge of the nearest one.
std::optional<StreamPoint> aimAt(const std::vector<CastStream>& streams, Point stage);

// Synthetic input through the remote desktop session (Mutter's own or the portal's): absolute motion against the monitors'
// screen cast streams, buttons by evdev code, the wheel in whole steps, named keys by evdev code and
// typed characters by keysym. Mutter applies the keys to its own keyboard state, so held modifiers
// count for later keys and pointer buttons as on a real keyboard. Mutter never tells where the
// pointer is: pointer() is where this backend last put it.
class GnomeInput : public Events {
public:
  explicit GnomeInput(RemoteSession& session) : session_(session) {}
  ~GnomeInput() override;
  GnomeInput(const GnomeInput&) = delete;
  GnomeInput& operator=(const GnomeInput&) = delete;

  std::optional<Point> pointer() override { return placed_; }
  bool post(const InputEvent& event) override;
  void restoreKeyboard() override;

private:
  bool postMouse(const MouseEvent& event);
  bool postScroll(const ScrollEvent& event);
  bool postKey(const KeyEvent& event);
  bool postText(const TextEvent& event);
  bool keysym(uint32_t sym, bool down);

  RemoteSession& session_;
  LayoutKeysyms layout_;
  std::map<Key, uint32_t> namedDown_;
  std::set<uint32_t> buttonsDown_;  // evdev codes
  uint32_t textDown_ = 0;  // the keysym of the typed character whose key-up is still to come
  std::optional<Point> placed_;
};

}  // namespace zandrel::linux::gnome
