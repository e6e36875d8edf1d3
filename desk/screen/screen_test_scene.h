#pragma once

// A simulated desktop for the screen tests, with the OCR copies going to a private temporary
// directory that is removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
inline bool isOcrCopyName(const std::string& name) {
  const std::string prefix = "zandrel-ocr-", suffix = ".png";
  return name.size() == prefix.size() + 36 + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix) &&
         isUpperUuid(name.substr(prefix.size(), 36));
}

class ScreenScene : public testing::Test {
protected:
  ScreenScene() {
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-screen-test-XXXXXX").string();
    tmp = mkdtemp(pattern.data()) ? pattern : std::string();
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  ~ScreenScene() override {
    const char* names[] = {"TMPDIR", "XDG_RUNTIME_DIR"};
    for (size_t i = 0; i < 2; ++i) {
      if (saved_[i]) setenv(names[i], saved_[i]->c_str(), 1);
      else unsetenv(names[i]);
    }
    std::error_code ignored;
    if (!tmp.empty()) std::filesystem::remove_all(tmp, ignored);
  }

  size_t filesInTmp() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(tmp)) ++n;
    return n;
  }

  sim::SimDesktop desktop;
  DeskState state;
  Platform& platform = desktop.platform();
  std::string tmp;

private:
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace zandrel
