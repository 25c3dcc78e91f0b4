// Planning a split of real PDFs at the pages one regular expression finds (CAcrobatDoc::FindSplitPages,
// mode 2, caseless) against `pdfgrep -n -i -P` with the same expression, run once per file. Each side
// opens its file itself. The headline is the ratio of the whole runs, over rounds that interleave the two
// sides; per-file medians beside it, then the files whose page lists differ.
//
//   bench_split [--files N] [--rounds R] [PATH...]   (folders or PDF files)
//
// Defaults: each given file once (N files, cycling through them, with --files), else 200 files from the
// committed search fixtures; 3 rounds. Build it in a Release folder.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "document/PageRanges.h"
#include "host/api/core/HostFacts.h"
#include "platform/win/PathMap.h"

namespace {

const char kPattern[] = "(?:page|section|total) \\d+";

// The split pages of the file (1-based, as pdfgrep numbers them); false when it does not open.
bool PlanSplit(const std::string& path, std::set<int>& pages) {
  CAcrobatDoc doc;
  if (!doc.OpenW(CStringW(QvLinuxToWindowsPath(path).c_str()))) return false;
  CTextMatchCondition condition;
  condition.Pattern = CStringW(kPattern);
  condition.UseRegExp = true;
  CDWordArray found;
  CStringArray texts;
  if (!doc.FindSplitPages(found, texts, 2, 0, condition)) return false;
  for (INT_PTR i = 0; i < found.GetSize(); ++i) pages.insert(static_cast<int>(found[i]) + 1);
  return true;
}

// The pages with a match as pdfgrep reports them ("N:line"); false when it fails (1 means no match).
bool PdfGrep(const std::string& path, const std::string& output, std::set<int>& pages) {
  const int code = RunProgram({"pdfgrep", "-n", "-i", "-P", kPattern, path}, output);
  if (code != 0 && code != 1) return false;
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) pages.insert(std::atoi(line.substr(0, colon).c_str()));
  }
  return true;
}

std::string List(const std::set<int>& pages) {
  std::ostringstream s;
  for (int p : pages) s << (s.tellp() > 0 ? "," : "") << p;
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 0;
  int rounds = 3;
  BenchOptions options("bench_split [--files N] [--rounds R] [PATH...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  std::vector<std::string> inputs;
  const int parsed = options.Parse(argc, argv, inputs);
  if (parsed >= 0) return parsed;
  std::vector<std::string> distinct;
  for (const std::string& input : inputs) CollectPdfFiles(input, distinct);
  if (count == 0) count = inputs.empty() ? 200 : static_cast<int>(distinct.size());
  const std::vector<std::string> files = CycleBenchFiles(inputs, std::string(QV_SOURCE_DIR) + "/tests/data/search", count);
  if (files.empty()) {
    std::cerr << "no PDF files\n";
    return 2;
  }

  host::ResetFacts();
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;
  const std::string grepOutput = std::filesystem::temp_directory_path() / ("bench_split_pdfgrep." + std::to_string(getpid()));

  // Files that either side cannot read are left out of the timed rounds; the page lists are compared once.
  std::vector<std::string> usable;
  std::vector<std::string> notes;
  int differing = 0;
  for (const std::string& file : files) {
    std::set<int> a, b;
    if (!PlanSplit(file, a) || !PdfGrep(file, grepOutput, b)) continue;
    usable.push_back(file);
    if (a != b) {
      ++differing;
      notes.push_back(file + ": split pages " + List(a) + ", pdfgrep " + List(b));
    }
  }
  if (usable.empty()) {
    std::cerr << "no file could be searched\n";
    return 1;
  }
  RunComparison comparison({"split plan", "pdfgrep -n"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int) {
    return TimeEachFile(comparison, side, usable, [&](const std::string& file) {
      std::set<int> pages;
      return side == 0 ? PlanSplit(file, pages) : PdfGrep(file, grepOutput, pages);
    });
  });
  std::remove(grepOutput.c_str());
  extension.Unload();
  if (!ran) {
    std::cerr << "a file could no longer be searched\n";
    return 1;
  }
  notes.insert(notes.begin(), "page lists differing: " + std::to_string(differing) + " of " + std::to_string(usable.size()));
  std::cout << comparison.Report("split plan of " + std::to_string(usable.size()) + " files (" +
                                     std::to_string(files.size() - usable.size()) + " skipped: not read by both)",
                                 notes);
  return 0;
}
