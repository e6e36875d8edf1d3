#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/sim/sim_clock.h"

namespace zandrel::sim {

// An event as the simulated desktop received it, with the virtual time it was posted at.
struct PostedEvent {
  int64_t timeMs = 0;
  InputEvent event;
};

// The simulated input devices: a pointer that follows the mouse events posted, and a log of every
// event with its virtual time, so tests assert whole sequences with their pauses.
class SimEvents : public Events {
public:
  explicit SimEvents(SimClock& clock) : clock_(clock) {}

  std::optional<Point> pointer() override;
  bool post(const InputEvent& event) override;
  void restoreKeyboard() override { ++keyboardRestores_; }

  // Test controls.
  void setPointer(Point at) { pointer_ = at; }
  // A pointer that cannot be read, as when the event system refuses.
  void hidePointer() { pointerReadable_ = false; }
  // Events for which this returns true cannot be created: they are refused and not logged. A typed
  // character's key-up is never refused.
  void refuseWhen(std::function<bool(const InputEvent&)> refuse) { refuse_ = std::move(refuse); }
  // Called after each posted event, in the order added; the rest of the sim desktop hangs its
  // reactions here (a text box that takes typed characters, a focus thief).
  void onPosted(std::function<void(const InputEvent&)> listener) { listeners_.push_back(std::move(listener)); }

  const std::vector<PostedEvent>& log() const { return log_; }
  // How often the keyboard was handed back as it was found.
  int keyboardRestores() const { return keyboardRestores_; }
  // The log as lines "<time> <event>", for example "30 left-down 100,50" or
  // "58 key-down 4 with cmd+shift"; see describe().
  std::vector<std::string> transcript() const;
  // Only the text that typed-character events carried, in order.
  std::string typedText() const;
  void clearLog() { log_.clear(); }

private:
  SimClock& clock_;
  Point pointer_{0, 0};
  bool pointerReadable_ = true;
  std::function<bool(const InputEvent&)> refuse_;
  std::vector<std::function<void(const InputEvent&)>> listeners_;
  std::vector<PostedEvent> log_;
  int keyboardRestores_ = 0;
};

// One event in words: "move 10,20", "right-down 10,20 click 2", "scroll -5,0", "key-up enter",
// "key-down c with cmd", "text-down \"é\"".
std::string describe(const InputEvent& event);

}  // namespace zandrel::sim
