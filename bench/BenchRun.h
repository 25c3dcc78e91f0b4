// Small tools of the bench programs that time whole runs against a peer program started once per file:
// medians, milliseconds, starting a program and waiting for it, and writable numbered copies of inputs.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using BenchClock = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Ms(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs the program (searched on PATH) and waits; its exit code, -1 when it did not start or was killed.
// `quiet` sends its standard output (and with `quietErrors` its standard error) to /dev/null.
inline int Spawn(const std::vector<std::string>& args, bool quiet, bool quietErrors = false) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  if (quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  pid_t pid;
  int code = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return code;
}

// N writable copies "doc0000.pdf", ... in the folder, cycling through the inputs.
inline std::vector<std::string> MakeCopies(const std::vector<std::string>& inputs, int count,
                                           const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::vector<std::string> copies;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "doc%04d.pdf", i);
    const fs::path target = folder / name;
    fs::copy_file(inputs[static_cast<size_t>(i) % inputs.size()], target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    copies.push_back(target.string());
  }
  return copies;
}
