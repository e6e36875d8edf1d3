#pragma once

#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// A picture to read and where its pixels land in the screenshot the bot holds.
struct OcrRequest {
  std::string file;
  double scale = 1.0;  // from the file's pixels to screenshot image coordinates
};

// Reads the text of the file and answers with every line and word and its centre in screenshot image
// coordinates. A capture file is deleted once read, whether this succeeds or fails.
Json ocr(DeskState& state, Platform& platform, const OcrRequest& request);

}  // namespace zandrel
