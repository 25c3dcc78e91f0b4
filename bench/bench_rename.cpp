// Renames N real PDFs (default 500) by the text of a page area, as the rename command does for each row of
// its review grid (the proposal read from the document, then the rename), and reads the same area of the
// same files with a loop of `pdftotext -f 1 -l 1 -x -y -W -H`, one run per file. Prints the ratio of the
// whole runs first, then the per-file medians.
//
//   bench_rename [--files N] [--rounds R] [file.pdf ...]
//
// Defaults: 500 files, 2 rounds, inputs the unencrypted, undamaged PDFs of tests/data/pdf. The area is the
// top-left 400 x 150 points of page 1.
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"
#include "host/engine/core/EventLoop.h"
#include "host/ui/Menus.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinUiAnswers.h"
#include "plugin/PlugInHandshake.h"
#include "tools/AutoRenameJob.h"

namespace {

namespace fs = std::filesystem;
using Clock = BenchClock;

const int kAreaWidth = 400;
const int kAreaHeight = 150;

std::vector<std::string> DefaultInputs() {
  std::vector<std::string> files;
  CollectPdfFiles(std::string(QV_SOURCE_DIR) + "/tests/data/pdf", files);
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const std::string& f) {
                               const std::string name = fs::path(f).filename().string();
                               return name.rfind("damaged_", 0) == 0 || name.find("enc") != std::string::npos ||
                                      RunProgram({"qpdf", "--requires-password", f}) != 2;
                             }),
              files.end());
  return files;
}

CStringW WindowsPath(const std::string& linuxPath) { return CStringW(QvLinuxToWindowsPath(linuxPath).c_str()); }

// The job's two steps per file, timed; false when the plug-in does not start.
bool RenameAll(const std::vector<std::string>& files, std::vector<double>& perFile, double& totalMs, int& renamed) {
  host::TableRegistry::Instance().ResetConfiguration();
  host::ResetFacts();
  host::ui::ResetMenus();
  host::ResetEventLoop();
  QvUiReset();
  host::Extension extension;
  std::string failure;
  if (!extension.Handshake(&PlugInMain, failure) || !extension.Initialise(failure)) {
    std::cerr << "plug-in: " << failure << "\n";
    return false;
  }
  CAutoRenameJob job;
  CFileNamePart area;
  area.FileConstructionMode = kNamePartAreaText;
  area.PageRect = ASFixedRect{0, 0, FloatToASFixed(kAreaWidth), FloatToASFixed(kAreaHeight)};
  CFileNamePart number;
  number.NumPadWithZeroes = 4;
  CFileNamePart underscore;
  underscore.FileConstructionMode = kNamePartCustomText;
  underscore.CustomTextW = u"_";
  CFileNamePartArray parts;
  parts.Add(number);
  parts.Add(underscore);
  parts.Add(area);
  job.SetRules(parts);
  job.MaxFilename = 120;
  CStringWArray paths;
  for (const std::string& f : files) paths.Add(WindowsPath(f));
  job.SetFiles(paths);
  job.Reset();
  perFile.clear();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    const Clock::time_point t0 = Clock::now();
    CSpreadsheetRow row;
    CAutoRenameJob::MakeNewName(i, row, &job);
    CAutoRenameJob::RenameFile(i, row, &job);
    perFile.push_back(Ms(t0, Clock::now()));
  }
  totalMs = Ms(start, Clock::now());
  renamed = static_cast<int>(job.m_renamed.GetSize());
  extension.Unload();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 500;
  int rounds = 2;
  BenchOptions options("usage: bench_rename [--files N] [--rounds R] [file.pdf|folder ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  std::vector<std::string> given;
  const int parsed = options.Parse(argc, argv, given);
  if (parsed >= 0) return parsed;
  std::vector<std::string> inputs;
  for (const std::string& g : given) CollectPdfFiles(g, inputs);
  if (given.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("bench_rename_" + std::to_string(getpid()));
  std::vector<double> oursMs, peerMs;
  double oursTotal = 0, peerTotal = 0;
  int renamed = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> perFile;
    double total = 0;
    const std::vector<std::string> ours = MakeCopies(inputs, count, work / ("ours" + std::to_string(round)));
    if (!RenameAll(ours, perFile, total, renamed)) return 1;
    oursMs.insert(oursMs.end(), perFile.begin(), perFile.end());
    oursTotal += total;

    const std::vector<std::string> theirs = MakeCopies(inputs, count, work / ("peer" + std::to_string(round)));
    const Clock::time_point start = Clock::now();
    for (const std::string& f : theirs) {
      const Clock::time_point t0 = Clock::now();
      RunProgram({"pdftotext", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", std::to_string(kAreaWidth), "-H",
                  std::to_string(kAreaHeight), "-enc", "UTF-8", f, "-"});
      peerMs.push_back(Ms(t0, Clock::now()));
    }
    peerTotal += Ms(start, Clock::now());
  }
  fs::remove_all(work);
  const double oursMedian = Median(oursMs), peerMedian = Median(peerMs);
  std::cout << "files per round: " << count << ", rounds: " << rounds << ", inputs: " << inputs.size()
            << " distinct PDFs, renamed in the last round: " << renamed << "\n"
            << "whole loops, rename by page-area text: " << oursTotal << " ms\n"
            << "whole loops, pdftotext per file:       " << peerTotal << " ms\n"
            << "ratio of the whole runs (pdftotext / rename): " << (oursTotal > 0 ? peerTotal / oursTotal : 0) << "x\n"
            << "per-file median, rename:    " << oursMedian << " ms\n"
            << "per-file median, pdftotext: " << peerMedian << " ms\n"
            << "ratio of the medians (pdftotext / rename): " << (oursMedian > 0 ? peerMedian / oursMedian : 0) << "x\n";
  return 0;
}
