#include "TempTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qvtest {

TempTree::TempTree() {
  std::string base = fs::temp_directory_path().string() + "/qvtest-XXXXXX";
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  m_path = base;
}

TempTree::~TempTree() {
  std::error_code ec;
  // Read-only items are removed too: give the owner write access back first.
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

std::string TempTree::Linux(const std::string& relative) const {
  return relative.empty() ? m_path : m_path + "/" + relative;
}

std::string TempTree::Windows(const std::string& relative) const {
  std::string p = "Z:" + Linux(relative);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

std::u16string TempTree::WindowsW(const std::string& relative) const {
  std::string n = Windows(relative);
  std::u16string w;
  for (size_t i = 0; i < n.size();) {  // UTF-8 to UTF-16
    unsigned char c = n[i];
    char32_t cp;
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < n.size(); ++k) cp = (cp << 6) | (n[i + k] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      w += char16_t(0xD800 + (cp >> 10));
      w += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      w += char16_t(cp);
    }
  }
  return w;
}

void TempTree::Write(const std::string& relative, const std::string& bytes) const {
  fs::path p = Linux(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempTree::Read(const std::string& relative) const { return ReadBytes(Linux(relative)); }

bool TempTree::Exists(const std::string& relative) const {
  std::error_code ec;
  return fs::exists(Linux(relative), ec);
}

std::string DataPath(const std::string& relative) {
  const char* base = std::getenv("QV_TEST_DATA");
  return std::string(base ? base : QV_SOURCE_DIR "/tests/data") + "/" + relative;
}

std::string ReadBytes(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Listing(const std::string& linuxFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(linuxFolder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvtest
