#pragma once

#include <cstdint>
#include <optional>

#include "desk/base/json.h"
#include "platform/platform.h"

namespace zandrel {

// Waiting for the desktop to reach a state, instead of sleeping and hoping: one condition, checked
// again and again on the platform clock until it holds or the time is up.

class Condition {
public:
  virtual ~Condition() = default;
  // What matched, when the condition holds now; nothing otherwise. Throws TargetError when waiting
  // cannot succeed (the screen cannot be read at all).
  virtual std::optional<Json> check() = 0;
  // The pause between two checks.
  virtual int64_t intervalMs() const = 0;
  // What the bot should know when the time ran out (the last change seen, why a window could not be
  // read); an empty object when nothing.
  virtual Json notMet() const { return Json::object(); }
};

// Checks at once, then after every pause until the condition holds or timeoutMs have passed on the
// platform clock (the last check is made when the time is up). Returns {"met", "afterMs"} with what
// matched, or with notMet() when the time ran out.
Json waitFor(Platform& platform, Condition& condition, int64_t timeoutMs);

}  // namespace zandrel
