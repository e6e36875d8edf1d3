#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The "ocr" tool: reads the text of a capture file ("file", required) and answers with every line
// and word and its centre in screenshot image coordinates ("scale" maps the file's pixels to those,
// default 1). A capture file is deleted once read, whether the tool succeeds or fails.
Json ocr(DeskState& state, Platform& platform, const Json& args);

// The file that ocr deletes after reading the given path: the path with links and relative parts
// resolved, when that lies directly in the temporary directory, is a regular file, and is named
// "zandrel-ocr-…png". Every other path is only read.
std::optional<std::filesystem::path> captureFile(const std::string& path,
                                                 const std::filesystem::path& temporaryDirectory);

}  // namespace zandrel
