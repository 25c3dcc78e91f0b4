// Renames real PDFs by the text of a page area, as the rename command does for each row of its review grid
// (the proposal read from the document, then the rename), and reads the same area of the same files with
// a loop of `pdftotext -f 1 -l 1 -x -y -W -H`, one run per file (reading alone, no renaming). The headline
// is the ratio of the whole runs, over rounds that interleave the two sides; per-file medians beside it.
//
//   bench_rename [--files N] [--rounds R] [file.pdf | folder ...]
//
// Defaults: each given file once (N files, cycling through them, with --files), 3 rounds; without inputs
// 500 files from the unencrypted, undamaged PDFs of tests/data/pdf. The area is the top-left 400 x 150
// points of page 1. bench/make-corpus.sh builds a corpus of large real PDFs in build/corpus/pdf.
#include <unistd.h>

#include <algorithm>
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

// The job's two steps per file, each file timed; the whole run's time, or -1 when the plug-in does not start.
double RenameAll(const std::vector<std::string>& files, RunComparison& comparison, int& renamed) {
  host::TableRegistry::Instance().ResetConfiguration();
  host::ResetFacts();
  host::ui::ResetMenus();
  host::ResetEventLoop();
  QvUiReset();
  host::Extension extension;
  std::string failure;
  if (!extension.Handshake(&PlugInMain, failure) || !extension.Initialise(failure)) {
    std::cerr << "plug-in: " << failure << "\n";
    return -1;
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
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    const Clock::time_point t0 = Clock::now();
    CSpreadsheetRow row;
    CAutoRenameJob::MakeNewName(i, row, &job);
    CAutoRenameJob::RenameFile(i, row, &job);
    comparison.AddFileTime(0, Ms(t0, Clock::now()));
  }
  const double total = Ms(start, Clock::now());
  renamed = static_cast<int>(job.m_renamed.GetSize());
  extension.Unload();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 0;
  int rounds = 3;
  BenchOptions options("usage: bench_rename [--files N] [--rounds R] [file.pdf|folder ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  std::vector<std::string> given;
  const int parsed = options.Parse(argc, argv, given);
  if (parsed >= 0) return parsed;
  std::vector<std::string> inputs;
  for (const std::string& g : given) CollectPdfFiles(g, inputs);
  if (given.empty()) {
    inputs = DefaultInputs();
    if (count == 0) count = 500;
  }
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 2;
  }
  if (count == 0) count = static_cast<int>(inputs.size());
  const fs::path work = fs::temp_directory_path() / ("bench_rename_" + std::to_string(getpid()));
  int renamed = 0;
  RunComparison comparison({"rename by page-area text", "pdftotext -x -y -W -H loop"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) -> double {
    const std::string folder = (side == 0 ? "ours" : "peer") + std::to_string(round);
    const std::vector<std::string> copies = MakeCopies(inputs, count, work / folder);
    double ms = 0;
    if (side == 0) {
      ms = RenameAll(copies, comparison, renamed);
    } else {
      ms = TimeEachFile(comparison, 1, copies, [](const std::string& f) {
        RunProgram({"pdftotext", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", std::to_string(kAreaWidth), "-H",
                    std::to_string(kAreaHeight), "-enc", "UTF-8", f, "-"});
        return true;
      });
    }
    fs::remove_all(work / folder);
    return ms;
  });
  fs::remove_all(work);
  if (!ran) return 1;
  std::cout << comparison.Report("rename of " + std::to_string(count) + " files (" + std::to_string(inputs.size()) +
                                     " distinct) by the text of a 400 x 150 pt area of page 1",
                                 {"files renamed in the last round: " + std::to_string(renamed)});
  return 0;
}
