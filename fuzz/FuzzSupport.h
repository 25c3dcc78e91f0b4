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
// The bytes as text (bytes after a zero byte stay in the string).
inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace qvfuzz
