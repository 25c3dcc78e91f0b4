// Password-protects N real PDFs (default 200) through the "Password Protect Multiple Documents..." menu
// command, in one run of the command as a user makes it (dialogs answered, AES-256, an open and a
// permissions password, restricted permissions), the same files through `qpdf --encrypt` run once per
// file, and through QPDF in this process doing the command's work (read, encrypt, write linearized
// beside the file, rename over it). The headline is the ratio of the whole runs (what a user waits for),
// over rounds that interleave the sides; per-file medians beside it, then what reading each written file
// back before it replaces the input costs (the host's check of every save) against the in-process write.
//
//   bench_protect [--files N] [--rounds R] [--method M] [file.pdf | folder ...]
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
#include "bench/PdfFileList.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"
#include "host/engine/core/EventLoop.h"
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
#include "testkit/PasswordProtectAnswers.h"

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
  BenchOptions options("usage: bench_protect [--files N] [--rounds R] [--method 3|2] [file.pdf | folder ...]\n");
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
  std::vector<std::string> given;
  given.swap(inputs);
  for (const std::string& input : given) CollectPdfFiles(input, inputs);
  if (given.empty()) inputs = DefaultInputs();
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

  // Each round protects fresh copies on every side; the copies are made before the side's clock starts.
  RunComparison comparison({"menu command", "qpdf --encrypt loop", "QPDF in-process"});
  std::vector<double> readBackMs, inProcessMs;
  std::string closing;
  std::vector<std::string> forCommand;
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) -> double {
    const std::string tag = std::to_string(round);
    if (side == 0) {
      if (round > 0) fs::remove_all(work / ("command" + std::to_string(round - 1)));
      const fs::path folder = work / ("command" + tag);
      forCommand = MakeCopies(inputs, count, folder);
      std::vector<double> perFile;
      double total = 0;
      if (!RunCommand(folder, count, perFile, total, closing)) return -1;
      for (double ms : perFile) comparison.AddFileTime(0, ms);
      return total;
    }
    if (side == 1) {
      const std::vector<std::string> forQpdf = MakeCopies(inputs, count, work / ("qpdf-in" + tag));
      const fs::path out = work / ("qpdf-out" + tag);
      fs::create_directories(out);
      const double total = TimeEachFile(comparison, 1, forQpdf, [&](const std::string& in) {
        std::vector<std::string> args = {"qpdf", "--encrypt", kOpenPassword, kPermPassword, g_aes256 ? "256" : "128"};
        if (!g_aes256) args.push_back("--use-aes=y");
        args.insert(args.end(), {"--print=low", "--modify=form", "--extract=n", "--", in, (out / fs::path(in).filename()).string()});
        const int code = RunProgram(args);
        if (code != 0 && code != 3) std::cerr << "qpdf failed on " << in << "\n";
        return code == 0 || code == 3;
      });
      fs::remove_all(work / ("qpdf-in" + tag));
      fs::remove_all(out);
      return total;
    }
    const std::vector<std::string> forInProcess = MakeCopies(inputs, count, work / ("in-process" + tag));
    const double total = TimeEachFile(comparison, 2, forInProcess, [&](const std::string& file) {
      const Clock::time_point t0 = Clock::now();
      if (!ProtectInProcess(file)) return false;
      inProcessMs.push_back(Ms(t0, Clock::now()));
      return true;
    });
    if (total < 0) return -1;
    // The host's check of every save, timed apart against the in-process write.
    for (size_t i = 0; i < forInProcess.size(); ++i) {
      double ms = 0;
      if (!TimeReadBack(inputs[i % inputs.size()], forInProcess[i], ms)) {
        std::cerr << "does not read back: " << forInProcess[i] << "\n";
        return -1;
      }
      readBackMs.push_back(ms);
    }
    fs::remove_all(work / ("in-process" + tag));
    return total;
  });
  if (!ran) return 1;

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

  std::vector<double> readBackShares;
  for (size_t i = 0; i < readBackMs.size() && i < inProcessMs.size(); ++i)
    if (inProcessMs[i] > 0) readBackShares.push_back(100.0 * readBackMs[i] / inProcessMs[i]);
  const double readBackTotal = Sum(readBackMs), inProcessTotal = Sum(inProcessMs);
  char line[256];
  std::vector<std::string> notes = {"command: " + closing,
                                    "outputs checked with qpdf: " + std::to_string(checked) +
                                        " need the open password and open with it (" +
                                        (g_aes256 ? "AES-256" : "AES-128") + ")"};
  std::snprintf(line, sizeof line,
                "read-back check of each save: %.1f ms in all, median %.3f ms per file; %.1f%% of the in-process "
                "writes, median %.1f%% per file, at most %.1f%%",
                readBackTotal, Median(readBackMs), inProcessTotal > 0 ? 100.0 * readBackTotal / inProcessTotal : 0,
                Median(readBackShares),
                readBackShares.empty() ? 0 : *std::max_element(readBackShares.begin(), readBackShares.end()));
  notes.push_back(line);
  std::cout << comparison.Report("password protection of " + std::to_string(count) + " files (" +
                                     std::to_string(inputs.size()) + " distinct), " + std::to_string(rounds) + " rounds",
                                 notes);

  QvModuleExit();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
