#include "platform/linux/gnome/extension_install.h"

#include <gtest/gtest.h>

namespace zandrel::linux::gnome {
namespace {

TEST(ExtensionInstall, PicksTheVariantMadeForTheRunningShell) {
  std::vector<ExtensionVariant> variants = {{"legacy", {"43", "44"}}, {"modules", {"45", "46", "47"}}};
  struct Case {
    std::string shell;
    std::string folder;  // "" for none
  };
  for (const Case& c : {Case{"43.9", "legacy"}, Case{"44", "legacy"}, Case{"46.2", "modules"},
                        // A newer shell than any listed keeps the newest interface.
                        Case{"49.alpha", "modules"}, Case{"42.1", ""}, Case{"", ""}, Case{"garbage", ""}}) {
    std::optional<ExtensionVariant> picked = variantFor(variants, c.shell);
    EXPECT_EQ(picked ? picked->folder : "", c.folder) << c.shell;
  }
}

}  // namespace
}  // namespace zandrel::linux::gnome
