// Page assembly against qpdf: merges N real PDFs (default 200) into one document through the merge
// operation (each file opened once, appended, closed; bookmarks, links, fields renamed per input and named
// destinations carried)
// beside `qpdf --empty --pages f1 f2 ... -- out.pdf`, and splits a P-page document (default 500, made by
// qpdf from the inputs) into one file per page beside `qpdf --split-pages`. Prints, per task, the ratio of
// the best whole runs and the ratio of the medians over the rounds.
//
//   bench_assembly [--files N] [--pages P] [--rounds R] [file.pdf | folder ...]
//
// Defaults: 200 files, 500 pages, 3 rounds, inputs the unencrypted, undamaged PDFs of tests/data/pdf.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchPrograms.h"
#include "bench/BenchRun.h"
#include "bench/BenchTiming.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "library/MergeSettings.h"
#include "platform/win/PathMap.h"

namespace {

namespace fs = std::filesystem;

// A full save without linearization, as qpdf writes by default.
const ASUns16 kPlainSave = 0x21;

CStringW WindowsPath(const std::string& path) { return CStringW(QvLinuxToWindowsPath(path).c_str()); }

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

// The merge road as a user runs it: every input's pages, bookmarks and links, fields renamed per input.
bool Merge(const std::vector<std::string>& files, const std::string& output) {
  CAcrobatDoc target;
  if (!target.CreateNew()) return false;
  target.m_nSaveFlags = kPlainSave;
  CArray<CMergeOptions> inputs;
  for (const std::string& file : files) {
    CMergeOptions rec;
    rec.InputDocument = WindowsPath(file);
    rec.LastPage = -1;
    rec.NumPagesPerInsert = 1;
    inputs.Add(rec);
  }
  if (!target.MergeDocuments(0, -1, inputs, false, false, 0, false, true)) return false;
  return target.SaveAsW(WindowsPath(output));
}

bool Split(const std::string& input, const fs::path& folder) {
  CAcrobatDoc source;
  if (!source.OpenW(WindowsPath(input))) return false;
  const int pages = source.GetNumPages();
  for (int i = 0; i < pages; ++i) {
    CAcrobatDoc part;
    CDWordArray list;
    list.Add(static_cast<DWORD>(i));
    if (!source.ExtractPageList(part, list, false, false, false)) return false;
    part.m_nSaveFlags = kPlainSave;
    if (!part.SaveAsW(WindowsPath((folder / ("page-" + std::to_string(i + 1) + ".pdf")).string()))) return false;
  }
  return true;
}

template <class Work>
std::vector<double> TimeRounds(int rounds, Work work) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = BenchClock::now();
    if (!work()) return {};
    times.push_back(MicrosecondsSince(start) / 1000.0);
  }
  return times;
}

void Report(const std::string& task, const std::vector<double>& ours, const std::vector<double>& peer) {
  const double bestOurs = *std::min_element(ours.begin(), ours.end());
  const double bestPeer = *std::min_element(peer.begin(), peer.end());
  std::printf("%s: ours %.0f ms, qpdf %.0f ms (best); whole-run ratio %.2f, median ratio %.2f\n", task.c_str(),
              bestOurs, bestPeer, bestOurs / bestPeer, Median(ours) / Median(peer));
}

}  // namespace

int main(int argc, char** argv) {
  int files = 200, pages = 500, rounds = 3;
  BenchOptions options("bench_assembly [--files N] [--pages P] [--rounds R] [file.pdf | folder ...]\n");
  options.Count("--files", &files);
  options.Count("--pages", &pages);
  options.Count("--rounds", &rounds);
  std::vector<std::string> given;
  const int parsed = options.Parse(argc, argv, given);
  if (parsed >= 0) return parsed;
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
  const std::vector<double> mergeOurs = TimeRounds(rounds, [&] { return Merge(copies, (work / "merged.pdf").string()); });
  const std::vector<double> mergePeer = TimeRounds(rounds, [&] { return RunProgram(qpdfMerge) == 0; });
  if (mergeOurs.empty() || mergePeer.empty()) {
    std::cerr << "merge failed\n";
    return 1;
  }
  Report("merge of " + std::to_string(files) + " files", mergeOurs, mergePeer);

  // The split's input: the merged pages, four times over, cut to the page count.
  const std::string merged = (work / "qpdf-merged.pdf").string();
  const std::string four = (work / "four.pdf").string();
  const std::string big = (work / "big.pdf").string();
  const int made = RunProgram({"qpdf", "--empty", "--pages", merged, merged, merged, merged, "--", four});
  const int cut = RunProgram({"qpdf", "--empty", "--pages", four, "1-" + std::to_string(pages), "--", big});
  if ((made != 0 && made != 3) || (cut != 0 && cut != 3)) {
    std::cerr << "cannot make a " << pages << "-page input (too few pages in the inputs?)\n";
    return 1;
  }
  const std::vector<double> splitOurs = TimeRounds(rounds, [&] {
    fs::remove_all(work / "ours");
    fs::create_directories(work / "ours");
    return Split(big, work / "ours");
  });
  const std::vector<double> splitPeer = TimeRounds(rounds, [&] {
    fs::remove_all(work / "peer");
    fs::create_directories(work / "peer");
    return RunProgram({"qpdf", "--split-pages", big, (work / "peer" / "page-%d.pdf").string()}) == 0;
  });
  if (splitOurs.empty() || splitPeer.empty()) {
    std::cerr << "split failed\n";
    return 1;
  }
  Report("split of " + std::to_string(pages) + " pages", splitOurs, splitPeer);
  fs::remove_all(work);
  return 0;
}
