// Checksum lists of a folder against md5sum: WriteFolderChecksumList over N PDF files (one call per run)
// beside one md5sum process over the same files, its output written to a file as the list is.
//
//   bench_checksums [--files N] [--runs R] [FOLDER|FILE ...]   (default: the committed test PDFs)
//
// The inputs are copied to a temporary folder as N files (200), cycling through them. The headline is the
// ratio of the whole runs, over R rounds (7) that interleave the two sides; the target is at most 1.2
// times md5sum. Build it in a Release folder.
#include <unistd.h>

#include <filesystem>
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

  int listed = 0;
  RunComparison comparison({"WriteFolderChecksumList", "md5sum"});
  const bool ran = RunRounds(comparison, runs, [&](size_t side, int) {
    if (side == 0) return TimeMs([&] { return WriteFolderChecksumList(folder.c_str(), "pdf", list.c_str(), false, &listed); });
    return TimeMs([&] { return RunProgram(md5sum, (root / "md5sum.txt").string()) == 0; });
  });
  fs::remove_all(root);
  if (!ran) {
    std::cerr << "a checksum list failed\n";
    return 1;
  }
  std::cout << comparison.Report("checksum list of " + std::to_string(listed) + " files",
                                 {"target: md5sum / WriteFolderChecksumList at least 1/1.2 = 0.83x"});
  return 0;
}
