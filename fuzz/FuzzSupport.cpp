#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "host/api/core/Extension.h"
#include "host/api/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

namespace qvfuzz {

const std::string& PrivateUserFolders() {
  static const std::string folder = [] {
    std::string pattern = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/qvfuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("QV_REGISTRY_DIR", (pattern + "/registry").c_str(), 1);
    setenv("QV_PROTECT_KEY", (pattern + "/keys/protect.key").c_str(), 1);
    setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
  }();
  return folder;
}

void ImportHostTables() {
  static const bool done = [] {
    host::TableRegistry::Instance().ResetConfiguration();
    static host::Extension extension;
    std::string failure;
    if (!extension.Handshake(&PlugInMain, failure)) {
      std::fprintf(stderr, "handshake: %s\n", failure.c_str());
      std::abort();
    }
    return true;
  }();
  (void)done;
}

}  // namespace qvfuzz
