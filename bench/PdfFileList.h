// The PDF files a bench program is pointed at: files as given, folders searched recursively for
// .pdf/.PDF files in name order.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

// Appends `path` (a file, or the PDFs below a folder) to `files`; a path that does not exist adds nothing.
inline void CollectPdfFiles(const std::string& path, std::vector<std::string>& files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    files.push_back(path);
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = path + "/" + n;
    struct stat s2;
    if (stat(full.c_str(), &s2) == 0 && S_ISDIR(s2.st_mode)) {
      names.push_back(full);
    } else if (n.size() > 4 && (n.substr(n.size() - 4) == ".pdf" || n.substr(n.size() - 4) == ".PDF")) {
      names.push_back(full);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) CollectPdfFiles(n, files);
}

// Up to `count` files from the PDFs of the inputs (the default folder without any), repeating them when
// there are fewer.
inline std::vector<std::string> CycleBenchFiles(const std::vector<std::string>& inputs,
                                                const std::string& defaultFolder, int count) {
  std::vector<std::string> found, files;
  for (const std::string& input : inputs) CollectPdfFiles(input, found);
  if (found.empty()) CollectPdfFiles(defaultFolder, found);
  for (size_t i = 0; !found.empty() && files.size() < static_cast<size_t>(count); ++i) files.push_back(found[i % found.size()]);
  return files;
}
