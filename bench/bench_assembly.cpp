// Page assembly against qpdf: merges N real PDFs (default 200) into one document through the merge
// operation (each file opened once, appended, closed; bookmarks, links, fields renamed per input and named
// destinations carried) beside `qpdf --empty --pages f1 f2 ... -- out.pdf`, and splits a document into one
// file per page through the split operation (each output saved linearized and read back, as every save of
// a new document is) beside `qpdf --split-pages --linearize` and plain `qpdf --split-pages`, started as a
// shell starts them. The headline of each task is the ratio of the whole runs, over rounds that
// interleave the sides.
//
//   bench_assembly [--files N] [--pages P] [--rounds R] [--split FILE] [file.pdf | folder ...]
//
// The split's input is FILE (a real document, such as build/corpus/split.pdf that bench/make-corpus.sh
// links), else a P-page document made by qpdf from the merged inputs. Defaults: 200 files, 500 pages,
// 3 rounds, inputs the unencrypted, undamaged PDFs of tests/data/pdf.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchMerge.h"
#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchPrograms.h"
#include "bench/BenchRun.h"
#include "bench/BenchTiming.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "document/SplitSettings.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> DefaultInputs() {
  std::vector<std::string> files;
  CollectPdfFiles(std::string(QV_SOURCE_DIR) + "/tests/data/pdf", files);
  std::vector<std::string> usable;
  for (const std::string& file : files) {
    if (fs::path(file).filename().string().rfind("damaged_", 0) == 0) continue;
    if (RunProgram({"qpdf", "--requires-password", file}) != 2) continue;  // encrypted
    usable.push_back(file);
  }
  return usable;
}

// The split road as a user runs it: one output group per page, links into the other outputs made
// remote, each output saved as the split saves it.
bool Split(const std::string& input, const fs::path& folder, int& pages) {
  CAcrobatDoc source;
  if (!source.OpenW(BenchWindowsPath(input))) return false;
  CGroupOfPageRangesArray groups;
  pages = source.GetNumPages();
  for (int i = 0; i < pages; ++i) {
    CGroupOfPageRanges group;
    group.AddRange(i, 1, 0);
    group.Filename = BenchWindowsPath((folder / ("page-" + std::to_string(i + 1) + ".pdf")).string());
    groups.Add(group);
  }
  CSplitJobSettings settings;
  settings.OutputSettings.UpdateLinks = true;
  return source.SplitByGroups(groups, settings);
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int files = 200, pages = 500, rounds = 3;
  std::vector<std::string> given;
  std::string splitInput;
  BenchOptions options("bench_assembly [--files N] [--pages P] [--rounds R] [--split FILE] [file.pdf | folder ...]\n");
  options.Count("--files", &files);
  options.Count("--pages", &pages);
  options.Count("--rounds", &rounds);
  options.Text("--split", &splitInput);
  const int parsed = options.Parse(argc, argv, given);
  if (parsed >= 0) return parsed;
  if (!splitInput.empty() && !fs::is_regular_file(splitInput)) {
    std::cerr << "not a file: " << splitInput << "\n";
    return 2;
  }
  std::vector<std::string> inputs;
  for (const std::string& path : given) CollectPdfFiles(path, inputs);
  if (given.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 2;
  }

  const fs::path work = fs::temp_directory_path() / ("bench_assembly." + std::to_string(getpid()));
  const std::vector<std::string> copies = MakeCopies(inputs, files, work / "in");
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;

  std::vector<std::string> qpdfMerge = {"qpdf", "--empty", "--pages"};
  qpdfMerge.insert(qpdfMerge.end(), copies.begin(), copies.end());
  qpdfMerge.push_back("--");
  qpdfMerge.push_back((work / "qpdf-merged.pdf").string());
  RunComparison merge({"merge", "qpdf --empty --pages"});
  const bool merged = RunRounds(merge, rounds, [&](size_t side, int) {
    if (side == 0) return TimeMs([&] { return MergeFiles(copies, (work / "merged.pdf").string()); });
    return TimeMs([&] { return RunProgram(qpdfMerge) == 0; });
  });
  if (!merged) {
    std::cerr << "merge failed\n";
    return 1;
  }
  std::cout << merge.Report("merge of " + std::to_string(files) + " files");
  // Peak memory of each side: this process merged. A child's peak as the kernel counts it starts from
  // this process's own, so qpdf's comes from one more run under time(1), which starts it afresh.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::cout << "  peak memory: merge " << self.ru_maxrss / 1024 << " MB";
  const std::string peakFile = (work / "qpdf-peak.txt").string();
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
  timed.insert(timed.end(), qpdfMerge.begin(), qpdfMerge.end());
  long qpdfPeakKb = 0;
  if (fs::exists("/usr/bin/time") && RunProgram(timed) == 0) {
    if (FILE* f = fopen(peakFile.c_str(), "r")) {
      if (fscanf(f, "%ld", &qpdfPeakKb) != 1) qpdfPeakKb = 0;
      fclose(f);
    }
  }
  if (qpdfPeakKb > 0) {
    std::cout << ", qpdf " << qpdfPeakKb / 1024 << " MB\n";
  } else {
    std::cout << " (qpdf's not measured: no /usr/bin/time)\n";
  }

  std::string big = splitInput;
  if (big.empty()) {
    // The first pages of the merged file, taken again from its start while there are too few: only the
    // pages asked for are copied (four whole copies of a large merge would not fit in memory).
    const std::string mergedFile = (work / "qpdf-merged.pdf").string();
    const std::string countFile = (work / "npages.txt").string();
    big = (work / "big.pdf").string();
    long have = 0;
    if (RunProgram({"qpdf", "--show-npages", mergedFile}, countFile) == 0) {
      if (FILE* f = fopen(countFile.c_str(), "r")) {
        if (fscanf(f, "%ld", &have) != 1) have = 0;
        fclose(f);
      }
    }
    std::vector<std::string> take = {"qpdf", "--empty", "--pages"};
    for (long left = pages; have > 0 && left > 0; left -= have) {
      take.push_back(mergedFile);
      take.push_back("1-" + std::to_string(std::min(left, have)));
    }
    take.push_back("--");
    take.push_back(big);
    const int cut = have > 0 ? RunProgram(take) : -1;
    if (cut != 0 && cut != 3) {
      std::cerr << "cannot make a " << pages << "-page input (too few pages in the inputs?)\n";
      return 1;
    }
  }
  // The split writes each output linearized, as every save of a new document does by default: beside
  // qpdf's plain split, qpdf's linearized split does the same work.
  RunComparison split({"split", "qpdf --split-pages --linearize", "qpdf --split-pages"});
  int splitPages = 0;
  const bool splitDone = RunRounds(split, rounds, [&](size_t side, int) {
    const fs::path folder = work / ("side" + std::to_string(side));
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (side == 0) return TimeMs([&] { return Split(big, folder, splitPages); });
    std::vector<std::string> args = {"qpdf", "--split-pages", big, (folder / "page-%d.pdf").string()};
    if (side == 1) args.insert(args.begin() + 2, "--linearize");
    // qpdf answers 3 when it warned about the input.
    return TimeMs([&] {
      const int code = RunProgram(args);
      return code == 0 || code == 3;
    });
  });
  if (!splitDone) {
    std::cerr << "split failed\n";
    return 1;
  }
  std::cout << split.Report("split of " + std::to_string(splitPages) + " pages (" + fs::path(big).filename().string() +
                            ") into single pages",
                            {"the split's outputs are linearized (the save flags of a new document)"});
  fs::remove_all(work);
  return 0;
}
