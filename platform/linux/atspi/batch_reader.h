#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/linux/atspi/atspi_calls.h"
#include "platform/linux/atspi/atspi_element.h"
#include "platform/linux/atspi/atspi_session.h"

namespace zandrel::linux::atspi {

// What a batch needs to know of an element beyond what it reads: whether it shows (and so has a
// position worth asking), and whether its position is asked relative to its window.
struct BatchRules {
  std::function<bool(const AtspiElement&, const std::vector<uint32_t>& states)> shown;
  std::function<bool(const AtspiElement&)> placesInWindow;
};

// Reads the facts every walk asks next for many elements of one application at once, into each
// element's snapshot. A first round asks role, states and the Accessible properties (from the
// application's cache where that is cheaper, or from a subtree's properties read in one message);
// a second round asks what the first round shows to be needed: extents of what is on screen, the
// interfaces and text of text boxes and labels, attributes, the live child count. Every call of a
// round is sent before the first answer is awaited.
class BatchReader {
public:
  BatchReader(AtspiSession& session, const BatchRules& rules) : session_(session), rules_(rules) {}

  // Fills the snapshots of `elements`, stamped with `now` and `generation`. subtreeCall, when
  // given, is a pending request for the Accessible properties of the elements' whole subtree. Hands
  // back the application's cache when it was read.
  std::optional<std::map<std::string, CacheItem>> read(const std::vector<Element>& elements, int64_t now,
                                                       uint64_t generation, PendingCall* subtreeCall = nullptr);

private:
  struct FirstRound {
    PendingCall role, states, all;
    std::optional<PropertiesCall> properties;
  };
  struct SecondRound {
    PendingCall extents, interfaces, attributes, childCount, identifier, text;
  };
  struct Batch;

  void askFirstRound(Batch& batch);
  void takeFirstRound(Batch& batch, size_t i);
  void askSecondRound(Batch& batch, size_t i);
  void takeSecondRound(Batch& batch, size_t i);

  AtspiSession& session_;
  const BatchRules& rules_;
};

}  // namespace zandrel::linux::atspi
