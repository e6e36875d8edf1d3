/*
 * Logs each request by name before deciding it; a refused request leaves the flag as it was, so
 * access already granted stays granted.
 */
#include "platform/sim/sim_permissions.h"

namespace zandrel::sim {

bool SimPermissions::requestScreenRecording() {
  requests.push_back("screen");
  if (grantScreenOnRequest) screen = true;
  return screen;
}

bool SimPermissions::requestAccessibility() {
  requests.push_back("accessibility");
  if (grantAccessibilityOnRequest) trusted = true;
  return trusted;
}

}  // namespace zandrel::sim
