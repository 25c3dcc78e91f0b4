// A real temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder as Linux sees it, without a trailing slash.
  const std::string& Path() const { return m_path; }
  // A path below the folder: Linux form.
  std::string Linux(const std::string& relative) const;
  // The same path in the system's Windows form on drive Z: ("Z:\tmp\...\relative").
  std::string Windows(const std::string& relative = std::string()) const;
  std::u16string WindowsW(const std::string& relative = std::string()) const;

  // Writes a file (creating parent folders) and reads one back, bytes as they are.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string m_path;
};

// The folder of committed test data (tests/data).
std::string DataPath(const std::string& relative);

// The bytes of any file by its Linux path; empty when it cannot be read.
std::string ReadBytes(const std::string& linuxPath);
// The names in a folder (hidden ones too), sorted; empty when it cannot be read.
std::vector<std::string> Listing(const std::string& linuxFolder);

}  // namespace qvtest
