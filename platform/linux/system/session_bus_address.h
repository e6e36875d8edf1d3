#pragma once

#include <string>

namespace zandrel::linux {

// The session bus address, without GIO's fallback of launching a new bus when there is none: the
// environment's address, else the bus socket in the runtime folder; empty when neither is there.
std::string sessionBusAddress();

}  // namespace zandrel::linux
