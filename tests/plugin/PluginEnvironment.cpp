// Every per-user location points into a temporary folder before any test runs (so that neither the
// tests nor the host program they start touch the real user's settings), and the plug-in's module
// start-up makes the application object, as the host does after loading the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "TempTree.h"
#include "plugin/QuorvantaApp.h"

namespace {

class PluginEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_home = std::make_unique<qvtest::TempTree>();
    setenv("HOME", m_home->Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_home->Linux("config").c_str(), 1);
    setenv("XDG_DATA_HOME", m_home->Linux("data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", m_home->Linux("Documents").c_str(), 1);
    setenv("QV_REGISTRY_DIR", m_home->Linux("registry").c_str(), 1);
    setenv("QV_PROTECT_KEY", m_home->Linux("keys/protect.key").c_str(), 1);
    setenv("QV_OPENER", "/nonexistent/opener", 1);
    ASSERT_TRUE(QvModuleStartup(nullptr, nullptr));
  }
  void TearDown() override {
    QvModuleExit();
    m_home.reset();
  }

 private:
  std::unique_ptr<qvtest::TempTree> m_home;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

}  // namespace
