// Exports the document properties of N real PDFs (default 500) into a CSV file through the metadata
// export's row writer, with the plug-in loaded in a host as the menu command runs it, and reads the same
// files with `exiftool -csv` in one run. Prints the ratio of the whole runs (what a user waits for), then
// the ratio of the per-file medians (ours timed file by file; exiftool's per-file time is its whole run
// over the files, its start-up spread over them, so that the median ratio is not inflated).
//
//   bench_export [--files N] [--rounds R] [file.pdf | folder ...]
//
// Defaults: 500 files, 3 rounds, inputs the PDFs of tests/data/pdf (damaged and encrypted ones included:
// they give their "Cannot open file" rows).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "bench/BenchRun.h"
#include "bench/BenchOptions.h"
#include "bench/PdfFileList.h"
#include "foundation/TableReportWriter.h"
#include "host/api/core/Extension.h"
#include "host/api/core/TableRegistry.h"
#include "platform/win/PathMap.h"
#include "plugin/PlugInHandshake.h"
#include "plugin/QuorvantaApp.h"
#include "tools/MetadataCommands.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = BenchClock;

size_t CountLines(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  size_t lines = 0;
  for (int c = fgetc(f); c != EOF; c = fgetc(f)) lines += c == '\n';
  fclose(f);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 500;
  int rounds = 3;
  std::vector<std::string> given;
  BenchOptions options("usage: bench_export [--files N] [--rounds R] [file.pdf | folder ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, given); exit >= 0) return exit;
  if (given.empty()) given.push_back(std::string(QV_SOURCE_DIR) + "/tests/data/pdf");
  std::vector<std::string> inputs;
  for (const std::string& path : given) CollectPdfFiles(path, inputs);
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }

  char pattern[] = "/tmp/bench_export-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const fs::path work = made;
  setenv("HOME", (work / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work / "home/config").c_str(), 1);
  setenv("QV_REGISTRY_DIR", (work / "home/registry").c_str(), 1);
  if (!QvModuleStartup(nullptr, nullptr)) return 1;
  host::TableRegistry::Instance().ResetConfiguration();
  host::Extension extension;
  std::string failure;
  if (!extension.Handshake(&PlugInMain, failure) || !extension.Initialise(failure)) {
    std::cerr << "plug-in: " << failure << "\n";
    return 1;
  }

  const std::vector<std::string> files = MakeCopies(inputs, count, work / "in");
  CStringWArray list;
  for (const std::string& f : files) list.Add(CStringW(QvLinuxToWindowsPath(f).c_str()));

  std::vector<double> oursPerFile, oursRuns, peerRuns;
  for (int round = 0; round < rounds; ++round) {
    // Ours: the whole export into one CSV file, each row timed.
    const std::string out = (work / ("ours" + std::to_string(round) + ".csv")).string();
    const Clock::time_point start = Clock::now();
    CTableReportWriter writer;
    writer.SetFormat(CTableReportWriter::kCsv);
    CExcelXLSFieldArray header;
    header.Add(CExcelXLSField("Filename"));
    if (!writer.OpenW(CStringW(QvLinuxToWindowsPath(out).c_str()), header)) return 1;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      CStringWArray one;
      one.Add(list[i]);
      const Clock::time_point t0 = Clock::now();
      ExportDocumentProperties(one, writer, nullptr);
      oursPerFile.push_back(Ms(t0, Clock::now()));
    }
    writer.Close();
    oursRuns.push_back(Ms(start, Clock::now()));
    if (CountLines(out) != files.size() + 1) {
      std::cerr << "our export has " << CountLines(out) << " lines for " << files.size() << " files\n";
      return 1;
    }

    // The peer: one exiftool run over the same files.
    std::vector<std::string> args = {"exiftool", "-csv", "-q", "-q"};
    args.insert(args.end(), files.begin(), files.end());
    const std::string peerOut = (work / ("exiftool" + std::to_string(round) + ".csv")).string();
    const Clock::time_point p0 = Clock::now();
    const int code = RunProgram(args, peerOut);
    peerRuns.push_back(Ms(p0, Clock::now()));
    if (code != 0 && code != 1) {
      std::cerr << "exiftool failed (" << code << ")\n";
      return 1;
    }
  }
  extension.Unload();

  double ours = 0, peer = 0;
  for (double v : oursRuns) ours += v;
  for (double v : peerRuns) peer += v;
  const double oursMedian = Median(oursPerFile);
  const double peerPerFile = Median(peerRuns) / static_cast<double>(files.size());
  std::printf("files %zu x %d rounds (%zu distinct inputs)\n", files.size(), rounds, inputs.size());
  std::printf("whole run: ours %.0f ms, exiftool -csv %.0f ms, exiftool/ours %.2fx\n", ours / rounds, peer / rounds,
              peer / ours);
  std::printf("per file: ours median %.3f ms, exiftool %.3f ms (its run / files), exiftool/ours %.2fx\n", oursMedian,
              peerPerFile, oursMedian > 0 ? peerPerFile / oursMedian : 0.0);
  fs::remove_all(work);
  return 0;
}
