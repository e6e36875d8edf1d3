#pragma once

#include <string>
#include <vector>

#include "platform/permissions.h"

namespace zandrel::sim {

// Permissions as this process sees them. A request grants only what the test allows.
class SimPermissions : public Permissions {
public:
  bool screenRecording() override { return screen; }
  bool accessibility() override { return trusted; }
  bool requestScreenRecording() override;
  bool requestAccessibility() override;

  // Test controls.
  bool screen = false;
  bool trusted = false;
  bool grantScreenOnRequest = false;
  bool grantAccessibilityOnRequest = false;
  // "screen" and "accessibility", one per request asked for, in order.
  std::vector<std::string> requests;
};

}  // namespace zandrel::sim
