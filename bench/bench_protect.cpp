// Password-protects N real PDFs (default 200) through the "Password Protect Multiple Documents..." menu
// command, in one run of the command as a user makes it (dialogs answered, AES-256, an open and a
// permissions password, restricted permissions), the same files through `qpdf --encrypt` run once per
// file, and through QPDF in this process doing the command's work (read, encrypt, write linearized
// beside the file, rename over it). Prints the ratios of the whole runs first (what a user waits for),
// then the per-file medians, then what reading each written file back before it replaces the input
// costs (the host's check of every save) against the in-process write.
//
//   bench_protect [--files N] [--rounds R] [--method M] [file.pdf ...]
//
// Method M is the settings file's encryption method: 3 AES-256 (the default), 2 AES-128.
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

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/BenchOptions.h"
#include "bench/BenchRun.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"
#include "host/engine/pdf/DocSaver.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"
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
bool g_aes256 = true;

std::vector<std::string> DefaultInputs() {
  std::vector<std::string> files;
  const std::string dir = std::string(QV_SOURCE_DIR) + "/tests/data/pdf";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".pdf" || name.rfind("damaged_", 0) == 0) continue;
    if (RunProgram({"qpdf", "--requires-password", entry.path().string()}) != 2) continue;  // encrypted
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
  gPasswordProtectSettings.EncryptionMethod = g_aes256 ? 3 : 2;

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

// The command's work done with QPDF directly: read, encrypt as the command does, write linearized beside
// the file and rename it over the file.
bool ProtectInProcess(const std::string& file) {
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(file.c_str());
    const std::string temp = file + ".tmp";
    QPDFWriter w(q, temp.c_str());
    w.setLinearization(true);
    if (g_aes256) {
      w.setR6EncryptionParameters(kOpenPassword, kPermPassword, true, false, false, false, true, false, qpdf_r3p_low, true);
    } else {
      w.setR4EncryptionParametersInsecure(kOpenPassword, kPermPassword, true, false, false, false, true, false,
                                          qpdf_r3p_low, true, true);
    }
    w.write();
    return std::rename(temp.c_str(), file.c_str()) == 0;
  } catch (const std::exception& e) {
    std::cerr << file << ": " << e.what() << "\n";
    return false;
  }
}

// The host's read-back check of a file protected from `input`, timed alone.
bool TimeReadBack(const std::string& input, const std::string& written, double& ms) {
  host::pdf::Document doc;
  doc.path = input;
  host::pdf::Load(doc, host::pdf::ReadFile(input, std::string(), true));
  host::pdf::Encryption e;
  e.method = g_aes256 ? host::pdf::CryptMethod::AES_256 : host::pdf::CryptMethod::AES_128;
  e.withUserPassword = e.withOwnerPassword = true;
  e.userPassword = kOpenPassword;
  e.ownerPassword = kPermPassword;
  e.permissions = pdPermPrint | pdPermFillForms | pdPermAccessible;
  host::pdf::SetEncryption(doc, e);
  const size_t pages = host::pdf::Pages(doc).size();
  const Clock::time_point t0 = Clock::now();
  const bool ok = host::pdf::ReadsBackAs(doc, written, pages);
  ms = Ms(t0, Clock::now());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 200;
  int rounds = 2;
  std::vector<std::string> inputs;
  int method = 3;
  BenchOptions options("usage: bench_protect [--files N] [--rounds R] [--method 3|2] [file.pdf ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  options.Count("--method", &method);
  if (const int exit = options.Parse(argc, argv, inputs); exit >= 0) return exit;
  if (method != 2 && method != 3) {
    std::cerr << "--method is 3 (AES-256) or 2 (AES-128)\n";
    return 2;
  }
  g_aes256 = method == 3;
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
  std::vector<double> inProcessMs;
  std::vector<double> readBackMs;
  double commandTotal = 0;
  double qpdfTotal = 0;
  double inProcessTotal = 0;
  double readBackTotal = 0;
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
      std::vector<std::string> args = {"qpdf", "--encrypt", kOpenPassword, kPermPassword, g_aes256 ? "256" : "128"};
      if (!g_aes256) args.push_back("--use-aes=y");
      args.insert(args.end(), {"--print=low", "--modify=form", "--extract=n", "--", in, out});
      const int code = RunProgram(args);
      qpdfMs.push_back(Ms(t0, Clock::now()));
      if (code != 0 && code != 3) {
        std::cerr << "qpdf failed on " << in << "\n";
        return 1;
      }
    }
    qpdfTotal += Ms(qpdfStart, Clock::now());

    const std::vector<std::string> forInProcess = MakeCopies(inputs, count, work / ("in-process" + std::to_string(round)));
    const Clock::time_point inProcessStart = Clock::now();
    for (const std::string& file : forInProcess) {
      const Clock::time_point t0 = Clock::now();
      if (!ProtectInProcess(file)) return 1;
      inProcessMs.push_back(Ms(t0, Clock::now()));
    }
    inProcessTotal += Ms(inProcessStart, Clock::now());
    for (size_t i = 0; i < forInProcess.size(); ++i) {
      double ms = 0;
      if (!TimeReadBack(inputs[i % inputs.size()], forInProcess[i], ms)) {
        std::cerr << "does not read back: " << forInProcess[i] << "\n";
        return 1;
      }
      readBackMs.push_back(ms);
      readBackTotal += ms;
    }
  }

  // The outputs of the last round really are protected: each needs the open password and opens with it.
  int checked = 0;
  for (const std::string& file : forCommand) {
    if (RunProgram({"qpdf", "--requires-password", file}) != 0 ||
        RunProgram({"qpdf", "--check", std::string("--password=") + kOpenPassword, file}) != 0) {
      std::cerr << "not protected: " << file << "\n";
      return 1;
    }
    ++checked;
  }

  const double commandMedian = Median(commandMs);
  const double qpdfMedian = Median(qpdfMs);
  const double inProcessMedian = Median(inProcessMs);
  const double readBackMedian = Median(readBackMs);
  std::vector<double> readBackShares;
  for (size_t i = 0; i < readBackMs.size() && i < inProcessMs.size(); ++i)
    if (inProcessMs[i] > 0) readBackShares.push_back(100.0 * readBackMs[i] / inProcessMs[i]);
  std::sort(readBackShares.begin(), readBackShares.end());
  const double worstShare = readBackShares.empty() ? 0 : readBackShares.back();
  std::ostringstream report;
  report.imbue(std::locale::classic());
  report.setf(std::ios::fixed);
  report.precision(2);
  report << "inputs: " << inputs.size() << " distinct PDFs, " << count << " files per run, " << rounds << " rounds\n"
         << "command: " << closing << "\n"
         << "outputs checked with qpdf: " << checked << " need the open password and open with it ("
         << (g_aes256 ? "AES-256" : "AES-128") << ")\n"
         << "whole runs, menu command:           " << commandTotal << " ms\n"
         << "whole loops, qpdf --encrypt:        " << qpdfTotal << " ms\n"
         << "whole loops, QPDF in-process:       " << inProcessTotal << " ms (read, encrypt, write linearized, rename)\n"
         << "ratio of the whole runs (command / qpdf): " << (qpdfTotal > 0 ? commandTotal / qpdfTotal : 0) << "x\n"
         << "ratio of the whole runs (command / QPDF in-process): "
         << (inProcessTotal > 0 ? commandTotal / inProcessTotal : 0) << "x\n"
         << "per-file median, menu command:      " << commandMedian << " ms (" << commandMs.size() << " files)\n"
         << "per-file median, qpdf --encrypt:    " << qpdfMedian << " ms (" << qpdfMs.size() << " files)\n"
         << "per-file median, QPDF in-process:   " << inProcessMedian << " ms\n"
         << "ratio of the medians (command / qpdf): " << (qpdfMedian > 0 ? commandMedian / qpdfMedian : 0) << "x\n"
         << "ratio of the medians (command / QPDF in-process): "
         << (inProcessMedian > 0 ? commandMedian / inProcessMedian : 0) << "x\n"
         << "read-back check of each save:       " << readBackTotal << " ms in all, median " << readBackMedian
         << " ms per file\n"
         << "read-back check / in-process write: " << (inProcessTotal > 0 ? 100.0 * readBackTotal / inProcessTotal : 0)
         << "% of the whole loop, median " << Median(readBackShares) << "% per file, at most " << worstShare
         << "% for one file\n"
         << "read-back check / menu command:     " << (commandTotal > 0 ? 100.0 * readBackTotal / commandTotal : 0)
         << "% of the whole run\n";
  std::cout << report.str();

  QvModuleExit();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
