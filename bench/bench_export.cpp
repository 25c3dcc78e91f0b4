// Exports the document properties of real PDFs into a CSV file through the metadata export's row
// writer, with the plug-in loaded in a host as the menu command runs it, and reads the same files with
// `exiftool -csv` in one run. The headline is the ratio of the whole runs (what a user waits for), over
// rounds that interleave the two sides; ours is also timed file by file, and exiftool's per-file time
// is its whole run over the files, its start-up spread over them.
//
//   bench_export [--files N] [--rounds R] [file.pdf | folder ...]
//
// Defaults: each given file once (N files, cycling through them, with --files), 3 rounds; without inputs
// 500 files from the PDFs of tests/data/pdf (damaged and encrypted ones included: they give their
// "Cannot open file" rows). bench/make-corpus.sh builds a corpus of large real PDFs in build/corpus/pdf.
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

namespace {

namespace fs = std::filesystem;
using Clock = BenchClock;

// The records of a CSV file: line ends outside quoted fields (a title may hold a line end).
size_t CountRecords(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  size_t records = 0;
  bool quoted = false;
  for (int c = fgetc(f); c != EOF; c = fgetc(f)) {
    if (c == '"') quoted = !quoted;
    records += c == '\n' && !quoted;
  }
  fclose(f);
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 0;
  int rounds = 3;
  std::vector<std::string> given;
  BenchOptions options("usage: bench_export [--files N] [--rounds R] [file.pdf | folder ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, given); exit >= 0) return exit;
  if (given.empty()) {
    given.push_back(std::string(QV_SOURCE_DIR) + "/tests/data/pdf");
    if (count == 0) count = 500;
  }
  std::vector<std::string> inputs;
  for (const std::string& path : given) CollectPdfFiles(path, inputs);
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }
  if (count == 0) count = static_cast<int>(inputs.size());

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
  std::vector<std::string> peer = {"exiftool", "-csv", "-q", "-q"};
  peer.insert(peer.end(), files.begin(), files.end());

  RunComparison comparison({"ours", "exiftool -csv"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) -> double {
    const std::string out = (work / ((side == 0 ? "ours" : "exiftool") + std::to_string(round) + ".csv")).string();
    if (side == 1) {
      // exiftool answers 1 when a file gave an error (the damaged ones do).
      return TimeMs([&] {
        const int code = RunProgram(peer, out);
        return code == 0 || code == 1;
      });
    }
    const Clock::time_point start = Clock::now();
    CTableReportWriter writer;
    writer.SetFormat(CTableReportWriter::kCsv);
    CExcelXLSFieldArray header;
    header.Add(CExcelXLSField("Filename"));
    if (!writer.OpenW(CStringW(QvLinuxToWindowsPath(out).c_str()), header)) return -1;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      CStringWArray one;
      one.Add(list[i]);
      const Clock::time_point t0 = Clock::now();
      ExportDocumentProperties(one, writer, nullptr);
      comparison.AddFileTime(0, Ms(t0, Clock::now()));
    }
    writer.Close();
    const double ms = Ms(start, Clock::now());
    if (CountRecords(out) != files.size() + 1) {
      std::cerr << "our export has " << CountRecords(out) << " records for " << files.size() << " files\n";
      return -1;
    }
    return ms;
  });
  extension.Unload();
  if (!ran) {
    std::cerr << "a run failed\n";
    return 1;
  }
  char note[160];
  std::snprintf(note, sizeof note, "exiftool per file: its median whole run / files = %.3f ms (one run over all files)",
                comparison.MedianRun(1) / static_cast<double>(files.size()));
  std::cout << comparison.Report("metadata export of " + std::to_string(files.size()) + " files (" +
                                     std::to_string(inputs.size()) + " distinct) to CSV",
                                 {note});
  fs::remove_all(work);
  return 0;
}
