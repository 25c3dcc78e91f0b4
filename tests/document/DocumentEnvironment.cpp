// Points every per-user location (settings, registry, protection key, temporary files) at a temporary
// folder before any test runs, so that no test touches the real user's files and the host's temporary
// files can be counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "TempTree.h"

namespace {

class DocumentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_home = std::make_unique<qvtest::TempTree>();
    setenv("HOME", m_home->Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_home->Linux("config").c_str(), 1);
    setenv("XDG_DATA_HOME", m_home->Linux("data").c_str(), 1);
    setenv("QV_REGISTRY_DIR", m_home->Linux("registry").c_str(), 1);
    setenv("QV_PROTECT_KEY", m_home->Linux("keys/protect.key").c_str(), 1);
    m_home->Write("tmp/.keep", "");
    setenv("TMPDIR", m_home->Linux("tmp").c_str(), 1);
  }
  void TearDown() override { m_home.reset(); }

 private:
  std::unique_ptr<qvtest::TempTree> m_home;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentEnvironment);

}  // namespace
