// Checksum lists of a folder against md5sum: WriteFolderChecksumList over N PDF files (one call per run)
// beside one md5sum process over the same files, its output written to a file as the list is.
//
//   bench_checksums [--files N] [--runs R] [FOLDER|FILE ...]   (default: the committed test PDFs)
//
// The inputs are copied to a temporary folder as N files (200), cycling through them. Prints the median
// whole-run time of each side over R runs (7), the median per file, and the ratio; the target is at most
// 1.2 times md5sum. Build it in a Release folder.
#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "foundation/FileChecksums.h"
#include "platform/win/PathMap.h"

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  namespace fs = std::filesystem;
  int count = 200;
  int runs = 7;
  BenchOptions options("usage: bench_checksums [--files N] [--runs R] [FOLDER|FILE ...]\n");
  options.Count("--files", &count);
  options.Count("--runs", &runs);
  std::vector<std::string> inputs;
  const int exit = options.Parse(argc, argv, inputs);
  if (exit >= 0) return exit;
  if (inputs.empty()) inputs.push_back(std::string(QV_SOURCE_DIR) + "/tests/data");
  std::vector<std::string> pdfs;
  for (const std::string& input : inputs) CollectPdfFiles(input, pdfs);
  if (pdfs.empty()) {
    std::cerr << "no PDF files\n";
    return 1;
  }
  const fs::path root = fs::temp_directory_path() / ("bench-checksums-" + std::to_string(::getpid()));
  const std::vector<std::string> files = MakeCopies(pdfs, count, root / "files");
  const std::string folder = QvLinuxToWindowsPathA((root / "files").string());
  const std::string list = QvLinuxToWindowsPathA((root / "list.txt").string());
  std::vector<std::string> md5sum{"md5sum"};
  md5sum.insert(md5sum.end(), files.begin(), files.end());

  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;

  std::vector<double> ours, peer;
  int listed = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = BenchClock::now();
    if (!WriteFolderChecksumList(folder.c_str(), "pdf", list.c_str(), false, &listed)) {
      std::cerr << "WriteFolderChecksumList failed\n";
      return 1;
    }
    ours.push_back(Ms(start, BenchClock::now()));
    start = BenchClock::now();
    if (RunProgram(md5sum, (root / "md5sum.txt").string()) != 0) {
      std::cerr << "md5sum failed\n";
      return 1;
    }
    peer.push_back(Ms(start, BenchClock::now()));
  }
  const double a = Median(ours), b = Median(peer);
  std::cout << std::fixed << std::setprecision(3) << listed << " files, " << runs << " runs\n"
            << "WriteFolderChecksumList  median run " << a << " ms, per file " << a / listed * 1000 << " us\n"
            << "md5sum                   median run " << b << " ms, per file " << b / listed * 1000 << " us\n"
            << "ratio (ours / md5sum)    " << std::setprecision(2) << (b > 0 ? a / b : 0) << "\n";
  fs::remove_all(root);
  return 0;
}
