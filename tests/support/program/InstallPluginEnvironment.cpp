// No test of this program, nor the host program it starts, touches the real user's files (see
// UserEnvironment); the plug-in's module start-up makes the application object, as the host does after
// loading the library.
#include <gtest/gtest.h>

#include "UserEnvironment.h"
#include "plugin/QuorvantaApp.h"

namespace {

class PluginEnvironment : public qvtest::UserEnvironment {
 public:
  void SetUp() override {
    qvtest::UserEnvironment::SetUp();
    ASSERT_TRUE(QvModuleStartup(nullptr, nullptr));
  }
  void TearDown() override {
    QvModuleExit();
    qvtest::UserEnvironment::TearDown();
  }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

}  // namespace
