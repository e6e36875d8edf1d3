#pragma once

#include "desk/base/json.h"

namespace zandrel {

// The standard success result, {"ok":true}.
inline Json done() { return Json{{"ok", true}}; }

}  // namespace zandrel
