#include "UserEnvironment.h"

#include <cstdlib>

namespace qvtest {

void UserEnvironment::SetUp() {
  m_home = std::make_unique<TempTree>();
  setenv("HOME", m_home->Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", m_home->Linux("config").c_str(), 1);
  setenv("XDG_DATA_HOME", m_home->Linux("data").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", m_home->Linux("Documents").c_str(), 1);
  setenv("QV_REGISTRY_DIR", m_home->Linux("registry").c_str(), 1);
  setenv("QV_PROTECT_KEY", m_home->Linux("keys/protect.key").c_str(), 1);
  setenv("QV_OPENER", "/nonexistent/opener", 1);
  // The host's temporary files land here too, so tests can see that none are left behind.
  m_home->Write("tmp/.keep", "");
  setenv("TMPDIR", m_home->Linux("tmp").c_str(), 1);
}

void UserEnvironment::TearDown() { m_home.reset(); }

}  // namespace qvtest
