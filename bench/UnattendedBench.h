// What the unattended benchmarks share: copies of real PDFs, the protect workflow, pdfhost started with the
// unattended variables (each run with its own settings folder, so its own processing log), child programs
// and medians.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace unattended_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline const char kOpenPassword[] = "bench-open";
inline const char kPermPassword[] = "bench-owner";

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs a program (searched on PATH) with extra environment entries; its exit code, -1 when it did not end
// by itself.
inline int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                 bool quiet = true) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Later entries win: drop earlier ones of the same name.
  std::vector<std::string> merged;
  for (auto it = env.rbegin(); it != env.rend(); ++it) {
    const std::string name = it->substr(0, it->find('=') + 1);
    if (std::none_of(merged.begin(), merged.end(), [&](const std::string& m) { return m.rfind(name, 0) == 0; }))
      merged.push_back(*it);
  }
  for (auto& e : merged) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid;
  int code = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return code;
}

// The unencrypted, undamaged PDFs of tests/data/pdf.
inline std::vector<std::string> DefaultInputs() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(QV_SOURCE_DIR) + "/tests/data/pdf")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".pdf" || name.rfind("damaged_", 0) == 0) continue;
    if (Spawn({"qpdf", "--requires-password", entry.path().string()}) != 2) continue;  // encrypted
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// `count` writable copies in the folder, cycling through the inputs, starting at `first` in the cycle.
inline std::vector<std::string> MakeCopies(const std::vector<std::string>& inputs, int count, const fs::path& folder,
                                           int first = 0) {
  fs::create_directories(folder);
  std::vector<std::string> copies;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "doc%04d.pdf", i);
    const fs::path target = folder / name;
    fs::copy_file(inputs[static_cast<size_t>(first + i) % inputs.size()], target,
                  fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    copies.push_back(target.string());
  }
  return copies;
}

// The protect workflow (AES-256, open and permissions passwords, low-resolution printing, form filling,
// no copying) saving into `out`; the same work as qpdf --encrypt O P 256 --print=low --modify=form
// --extract=n.
inline void WriteProtectWorkflow(const fs::path& file, const fs::path& out) {
  std::ofstream xml(file);
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Protect\"><Group label=\"Protect\">\n"
      << "<Command name=\"ZNDK_QuorvantaPasswordProtectCommand\"><Items>\n"
      << "<Item name=\"PasswordProtect\" type=\"boolean\" value=\"true\"/>\n"
      << "<Item name=\"Password\" type=\"text\" value=\"" << kOpenPassword << "\"/>\n"
      << "<Item name=\"PermPassword\" type=\"text\" value=\"" << kPermPassword << "\"/>\n"
      << "<Item name=\"CanCopy\" type=\"boolean\" value=\"false\"/>\n"
      << "<Item name=\"CanEdit\" type=\"boolean\" value=\"false\"/>\n"
      << "<Item name=\"CanEditNotes\" type=\"boolean\" value=\"false\"/>\n"
      << "<Item name=\"CanAssemble\" type=\"boolean\" value=\"false\"/>\n"
      << "<Item name=\"HiResPrinting\" type=\"boolean\" value=\"false\"/>\n"
      << "<Item name=\"EncryptionMethod\" type=\"integer\" value=\"3\"/>\n"
      << "</Items></Command>\n<Command name=\"WorkflowPlaybackSaveFiles\"><Items>\n"
      << "<Item name=\"DocSaveDestType\" type=\"string\" value=\"WorkflowPlaybackSaveInAFolder\"/>\n"
      << "<Item name=\"PreselectedFolderPath\" type=\"text\" value=\"/Z" << out.string() << "\"/>\n"
      << "</Items></Command></Group></Workflow>\n";
}

// The environment of one unattended pdfhost run over a folder: its own settings folder (and so its own
// processing log) under `home`, no progress dialog, no final action.
inline std::vector<std::string> UnattendedEnvironment(const fs::path& home, const fs::path& workflow,
                                                      const fs::path& input) {
  return {"HOME=" + home.string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_DATA_HOME=" + (home / "data").string(),
          "QV_REGISTRY_DIR=" + (home / "registry").string(),
          "QV_PROTECT_KEY=" + (home / "protect.key").string(),
          "QUORVANTASEQU=" + workflow.string(),
          "QUORVANTAALTPATH=" + input.string(),
          "QUORVANTANOPROGRESS=yes"};
}

// pdfhost beside the running benchmark.
inline std::string PdfHostPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "pdfhost";
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.find_last_of('/')) + "/pdfhost";
}

// Every output needs the open password and opens with it; the number checked, or -1 at the first that fails.
inline int CheckProtected(const std::vector<std::string>& outputs) {
  int checked = 0;
  for (const std::string& file : outputs) {
    if (Spawn({"qpdf", "--requires-password", file}) != 0 ||
        Spawn({"qpdf", "--check", std::string("--password=") + kOpenPassword, file}) != 0)
      return -1;
    ++checked;
  }
  return checked;
}

}  // namespace unattended_bench
