#include "platform/linux/module_loader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/linux/session_module.h"

namespace zandrel::linux_x11 {
namespace {

// The modules are built beside the test program, as they are installed beside the server.
TEST(ModuleLoader, FindsTheFactoryBesideTheProgramAndNamesWhatIsMissing) {
  EXPECT_NE(loadModuleFactory({"The session", kSessionModule, kSessionFactory}, ""), nullptr);
  struct Case {
    std::string directory;
    const char* factory;
    std::string named;  // in the error sentence
  };
  for (const Case& c : {Case{"/nonexistent-folder", kSessionFactory, "/nonexistent-folder/zandrel-desk-session.so"},
                        Case{"", "zandrelNoSuchFactory", "it has no zandrelNoSuchFactory"}}) {
    try {
      loadModuleFactory({"The session", kSessionModule, c.factory}, c.directory);
      ADD_FAILURE() << "no failure for " << c.named;
    } catch (const std::runtime_error& error) {
      std::string what = error.what();
      EXPECT_EQ(what.rfind("The session could not be loaded from ", 0), 0u) << what;
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace zandrel::linux_x11
