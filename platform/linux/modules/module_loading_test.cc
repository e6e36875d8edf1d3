#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/linux/modules/session_module.h"
#include "platform/loading/module_loader.h"

namespace zandrel::linux {
namespace {

// The modules are built beside the test program, as they are installed beside the server.
TEST(ModuleLoader, FindsTheFactoryBesideTheProgramAndNamesWhatIsMissing) {
  EXPECT_NE(loadModuleFactory({"The session", kSessionModule, kSessionFactory}, ""), nullptr);
  struct Case {
    std::string directory;
    const char* factory;
    std::string named;  // in the error sentence
  };
  for (const Case& c : {Case{"/nonexistent-folder", kSessionFactory,
                             "The session could not be loaded: /nonexistent-folder/zandrel-desk-session.so"},
                        Case{"", "zandrelNoSuchFactory", "zandrel-desk-session.so) has no zandrelNoSuchFactory"}}) {
    try {
      loadModuleFactory({"The session", kSessionModule, c.factory}, c.directory);
      ADD_FAILURE() << "no failure for " << c.named;
    } catch (const std::runtime_error& error) {
      std::string what = error.what();
      EXPECT_EQ(what.rfind("The session ", 0), 0u) << what;
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace zandrel::linux
