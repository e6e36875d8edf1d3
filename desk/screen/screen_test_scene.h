#pragma once

// A simulated desktop for the screen tests, with the OCR copies going to a private temporary
// directory that is removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "desk/frame/state.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {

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
