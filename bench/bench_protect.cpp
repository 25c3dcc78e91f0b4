// Password-protects N real PDFs (default 200) through the "Password Protect Multiple Documents..." menu
// command, in one run of the command as a user makes it (dialogs answered, AES-256, an open and a
// permissions password, restricted permissions), and the same files through `qpdf --encrypt` run once
// per file. Prints the ratio of the whole runs first (what a user waits for), then the per-file medians.
//
//   bench_protect [--files N] [--rounds R] [file.pdf ...]
//
// Defaults: 200 files (at least 11, so that the command shows its monitor), 2 rounds, inputs the
// unencrypted, undamaged PDFs of tests/data/pdf.
//
// The command's per-file times are the intervals between its progress updates (one per file), the last
// one ending when the closing alert appears.
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchRun.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"
#include "host/ui/Menus.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/PlugInHandshake.h"
#include "plugin/QuorvantaApp.h"
#include "resources/SecurityDialogIds.h"
#include "resources/resource.h"
#include "tests/plugin/PasswordProtectAnswers.h"

namespace {

namespace fs = std::filesystem;
using Clock = BenchClock;

const char kOpenPassword[] = "bench-open";
const char kPermPassword[] = "bench-owner";

std::vector<std::string> DefaultInputs() {
  std::vector<std::string> files;
  const std::string dir = std::string(QV_SOURCE_DIR) + "/tests/data/pdf";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".pdf" || name.rfind("damaged_", 0) == 0) continue;
    if (Spawn({"qpdf", "--requires-password", entry.path().string()}, true) != 2) continue;  // encrypted
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Progress updates of the command's monitor: one position per file.
std::vector<Clock::time_point> g_updates;
WNDPROC g_barProc = nullptr;
LRESULT CALLBACK TimingBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PBM_SETPOS) g_updates.push_back(Clock::now());
  return CallWindowProcA(g_barProc, h, message, wParam, lParam);
}

bool RunCommand(const fs::path& folder, int files, std::vector<double>& perFile, double& totalMs, std::string& closing) {
  host::TableRegistry::Instance().ResetConfiguration();
  host::ResetFacts();
  host::ui::ResetMenus();
  host::ResetEventLoop();
  QvUiReset();
  QvResetMessageQueue();
  host::Extension extension;
  std::string failure;
  if (!extension.Handshake(&PlugInMain, failure) || !extension.Initialise(failure)) {
    std::cerr << "plug-in: " << failure << "\n";
    return false;
  }
  gPasswordProtectSettings.EncryptionMethod = 3;  // AES-256

  AnswerInputFolder(folder.string());
  QvUiQueueDialogAnswer(std::to_string(IDD_SECURITY_SETTINGS), [](HWND h) {
    RequireOpenPassword(h, kOpenPassword);
    RestrictPermissions(h, kPermPassword);
    QvUiClick(h, IDOK);
  });
  QvUiQueueButton(IDOK);
  QvUiSetDialogDriver(IDD_PROGRESS_MONITOR, [](HWND h) {
    HWND bar = GetDlgItem(h, IDC_PROGRESS_BAR);
    g_barProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimingBarProc)));
  });
  Clock::time_point end{};
  QvUiSetObserver([&](const QvUiRecord& record) {
    if (record.kind == "alert" || (record.kind == "dialog" && record.text.find("CDlgErrorReport") != std::string::npos)) {
      end = Clock::now();
      closing = record.text;
    }
  });

  g_updates.clear();
  AVMenuItem item = host::ui::FindMenuItem("ZNDK:QuorvantaPasswordProtect");
  if (item == nullptr) {
    std::cerr << "the menu item is missing\n";
    return false;
  }
  const Clock::time_point start = Clock::now();
  AVMenuItemExecute(item);
  totalMs = Ms(start, end);
  QvUiSetObserver(nullptr);
  extension.Unload();

  // The monitor sets a position once when it is made; then one update per file, just before it is opened.
  perFile.clear();
  const size_t first = g_updates.size() > static_cast<size_t>(files) ? g_updates.size() - static_cast<size_t>(files) : 0;
  for (size_t i = first; i < g_updates.size(); ++i)
    perFile.push_back(Ms(g_updates[i], i + 1 < g_updates.size() ? g_updates[i + 1] : end));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 200;
  int rounds = 2;
  std::vector<std::string> inputs;
  BenchOptions options("usage: bench_protect [--files N] [--rounds R] [file.pdf ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, inputs); exit >= 0) return exit;
  count = std::max(11, count);  // more than 10 files: the command shows its monitor
  for (const std::string& input : inputs) {
    if (!fs::is_regular_file(input)) {
      std::cerr << "not a file: " << input << "\n";
      return 2;
    }
  }
  if (inputs.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }

  char pattern[] = "/tmp/bench_protect-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const fs::path work = made;
  // The plug-in's settings, stored-password key and registry stay inside the work folder.
  setenv("HOME", (work / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work / "home/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "home/data").c_str(), 1);
  setenv("QV_REGISTRY_DIR", (work / "home/registry").c_str(), 1);
  setenv("QV_PROTECT_KEY", (work / "home/keys/protect.key").c_str(), 1);
  if (!QvModuleStartup(nullptr, nullptr)) return 1;

  // Rounds alternate the two sides, so that a change in the machine's load falls on both.
  std::vector<double> commandMs;
  std::vector<double> qpdfMs;
  double commandTotal = 0;
  double qpdfTotal = 0;
  std::string closing;
  std::vector<std::string> forCommand;
  for (int round = 0; round < rounds; ++round) {
    const fs::path commandFolder = work / ("command" + std::to_string(round));
    forCommand = MakeCopies(inputs, count, commandFolder);
    const std::vector<std::string> forQpdf = MakeCopies(inputs, count, work / ("qpdf-in" + std::to_string(round)));
    const fs::path qpdfOut = work / ("qpdf-out" + std::to_string(round));
    fs::create_directories(qpdfOut);

    std::vector<double> roundMs;
    double roundTotal = 0;
    if (!RunCommand(commandFolder, count, roundMs, roundTotal, closing)) return 1;
    commandMs.insert(commandMs.end(), roundMs.begin(), roundMs.end());
    commandTotal += roundTotal;

    const Clock::time_point qpdfStart = Clock::now();
    for (const std::string& in : forQpdf) {
      const std::string out = (qpdfOut / fs::path(in).filename()).string();
      const Clock::time_point t0 = Clock::now();
      const int code = Spawn({"qpdf", "--encrypt", kOpenPassword, kPermPassword, "256", "--print=low",
                              "--modify=form", "--extract=n", "--", in, out},
                             false);
      qpdfMs.push_back(Ms(t0, Clock::now()));
      if (code != 0 && code != 3) {
        std::cerr << "qpdf failed on " << in << "\n";
        return 1;
      }
    }
    qpdfTotal += Ms(qpdfStart, Clock::now());
  }

  // The outputs of the last round really are protected: each needs the open password and opens with it.
  int checked = 0;
  for (const std::string& file : forCommand) {
    if (Spawn({"qpdf", "--requires-password", file}, true) != 0 ||
        Spawn({"qpdf", "--check", std::string("--password=") + kOpenPassword, file}, true) != 0) {
      std::cerr << "not protected: " << file << "\n";
      return 1;
    }
    ++checked;
  }

  const double commandMedian = Median(commandMs);
  const double qpdfMedian = Median(qpdfMs);
  std::ostringstream report;
  report.imbue(std::locale::classic());
  report.setf(std::ios::fixed);
  report.precision(2);
  report << "inputs: " << inputs.size() << " distinct PDFs, " << count << " files per run, " << rounds << " rounds\n"
         << "command: " << closing << "\n"
         << "outputs checked with qpdf: " << checked << " need the open password and open with it (AES-256)\n"
         << "whole runs, menu command:           " << commandTotal << " ms\n"
         << "whole loops, qpdf --encrypt:        " << qpdfTotal << " ms\n"
         << "ratio of the whole runs (command / qpdf): " << (qpdfTotal > 0 ? commandTotal / qpdfTotal : 0) << "x\n"
         << "per-file median, menu command:      " << commandMedian << " ms (" << commandMs.size() << " files)\n"
         << "per-file median, qpdf --encrypt:    " << qpdfMedian << " ms (" << qpdfMs.size() << " files)\n"
         << "ratio of the medians (command / qpdf): " << (qpdfMedian > 0 ? commandMedian / qpdfMedian : 0) << "x\n";
  std::cout << report.str();

  QvModuleExit();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
