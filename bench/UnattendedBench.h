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

#include "bench/BenchRun.h"

namespace unattended_bench {

namespace fs = std::filesystem;
using Clock = BenchClock;

inline const char kOpenPassword[] = "bench-open";
inline const char kPermPassword[] = "bench-owner";

// Runs a program quietly with extra environment entries; its exit code, -1 when it did not end by itself.
inline int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  return RunProgram(args, std::string(), extraEnv);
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
