// What the fuzz targets share: private user folders for the run, and the plug-in's handshake with the
// host linked into the target, so that the foundations' host calls go through imported tables.
#pragma once

#include <cstdint>
#include <string>

namespace qvfuzz {

// Points the user's folders (settings, data, registry, stored-password key, temporary files) at a new
// temporary folder, once; the folder's path.
const std::string& PrivateUserFolders();
// The plug-in's handshake with the host, once (aborts when it fails).
void ImportHostTables();
// The fuzzed bytes as a file of their own in the temporary folder, removed afterwards; an empty path
// when it cannot be written.
class InputFile {
 public:
  InputFile(const uint8_t* data, size_t size, const char* extension);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// The bytes as text (bytes after a zero byte stay in the string).
inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace qvfuzz
