#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The "ocr" tool: reads the text of a capture file ("file", required) and answers with every line
// and word and its centre in screenshot image coordinates ("scale" maps the file's pixels to those,
// default 1). A capture file is deleted once read, whether the tool succeeds or fails.
Json ocr(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
