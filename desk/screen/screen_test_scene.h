#pragma once

// A simulated desktop for the screen tests; the OCR copies go to its simulated disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {

// Whether text is a version-4 UUID in upper case: 8-4-4-4-12 hexadecimal digits, "4" first in the
// third group and one of 8, 9, A, B first in the fourth.
inline bool isUpperUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return text[14] == '4' && std::string("89AB").find(text[19]) != std::string::npos;
}

// "zandrel-ocr-<UUID>.png"
inline bool isFreshCopyName(const std::string& name) {
  const std::string prefix = "zandrel-ocr-", suffix = ".png";
  return name.size() == prefix.size() + 36 + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix) &&
         isUpperUuid(name.substr(prefix.size(), 36));
}

// The bytes of the OCR copy a result names, read from the simulated disk.
inline std::vector<uint8_t> copyBytes(sim::SimDesktop& desktop, const Json& result) {
  std::optional<std::string> bytes = desktop.files.contents(result["ocrFile"].get<std::string>());
  return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
}

class ScreenScene : public testing::Test {
protected:
  size_t filesInTmp() const { return desktop.files.names(tmp).size(); }

  sim::SimDesktop desktop;
  DeskState state;
  Platform& platform = desktop.platform();
  std::string tmp = desktop.files.temporaryDirectory();
};

}  // namespace zandrel
