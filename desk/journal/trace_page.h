#pragma once

#include <string>

#include "desk/base/json.h"

namespace zandrel {

// The trace viewer: one HTML page in the journal's folder that needs nothing from the network. Its
// head holds the styles and the script that draws; every record of the journal is then appended
// to it as a small script that adds its step, so the page stays current with one append per step
// and shows the run as far as it went when it is opened.

// The page up to where the records start.
std::string tracePageHead();

// One record (a session start or a step) as the script that adds it. Text in it never ends the
// script early, whatever the record holds.
std::string traceRecord(const Json& record);

}  // namespace zandrel
