/*
 * Both tools return the same report and ignore their arguments; they differ only in whether
 * missing permissions are requested.
 */
#include "desk/permissions/permissions_tools.h"

#include "desk/permissions/permissions.h"

namespace zandrel {

Json checkPermissionsTool(DeskState& state, Platform& platform, const Json&) {
  return permissions(state, platform, false);
}

Json requestPermissionsTool(DeskState& state, Platform& platform, const Json&) {
  return permissions(state, platform, true);
}

}  // namespace zandrel
