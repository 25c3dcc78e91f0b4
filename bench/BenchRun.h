// What the bench programs that time whole runs against a peer program started once per file share:
// timing, other programs, and writable numbered copies of inputs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPrograms.h"
#include "bench/BenchTiming.h"

// N writable copies "doc0000.pdf", ... in the folder, cycling through the inputs from `first` on (so that
// no cache holds a file twice).
inline std::vector<std::string> MakeCopies(const std::vector<std::string>& inputs, int count,
                                           const std::filesystem::path& folder, int first = 0) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::vector<std::string> copies;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "doc%04d.pdf", i);
    const fs::path target = folder / name;
    fs::copy_file(inputs[static_cast<size_t>(first + i) % inputs.size()], target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    copies.push_back(target.string());
  }
  return copies;
}
