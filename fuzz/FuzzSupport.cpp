#include "FuzzSupport.h"

#include <unistd.h>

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

InputFile::InputFile(const uint8_t* data, size_t size, const char* extension) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/fuzz-input-XXXXXX" + extension;
  const int fd = mkstemps(pattern.data(), static_cast<int>(std::string(extension).size()));
  if (fd < 0) return;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  m_path = pattern;
}

InputFile::~InputFile() {
  if (!m_path.empty()) unlink(m_path.c_str());
}

}  // namespace qvfuzz
