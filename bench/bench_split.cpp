// Planning a split of real PDFs at the pages one regular expression finds (CAcrobatDoc::FindSplitPages,
// mode 2, caseless) against `pdfgrep -n -i -P` with the same expression, run once per file. Each side
// opens its file itself. Prints the whole-run and per-file median times of both sides, their ratios, and
// the files whose page lists differ.
//
//   bench_split [--files N] [PATH...]   (folders or PDF files; default: the committed search fixtures)
//
// Up to N files (default 200; files repeat when there are fewer). Build it in a Release folder.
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
  int count = 200;
  BenchOptions options("bench_split [--files N] [PATH...]\n");
  options.Count("--files", &count);
  std::vector<std::string> inputs;
  const int parsed = options.Parse(argc, argv, inputs);
  if (parsed >= 0) return parsed;
  const std::vector<std::string> files = CycleBenchFiles(inputs, std::string(QV_SOURCE_DIR) + "/tests/data/search", count);
  if (files.empty()) {
    std::cerr << "no PDF files\n";
    return 2;
  }

  host::ResetFacts();
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;
  const std::string grepOutput = std::filesystem::temp_directory_path() / "bench_split_pdfgrep.txt";

  std::vector<double> ours, theirs;
  int differing = 0, skipped = 0;
  for (const std::string& file : files) {
    std::set<int> a, b;
    const auto t0 = BenchClock::now();
    const bool planned = PlanSplit(file, a);
    const auto t1 = BenchClock::now();
    const bool grepped = PdfGrep(file, grepOutput, b);
    const auto t2 = BenchClock::now();
    if (!planned || !grepped) {
      ++skipped;
      continue;
    }
    ours.push_back(Ms(t0, t1));
    theirs.push_back(Ms(t1, t2));
    if (a != b) {
      ++differing;
      std::cout << file << ": split pages " << List(a) << ", pdfgrep " << List(b) << "\n";
    }
  }
  std::remove(grepOutput.c_str());
  extension.Unload();
  if (ours.empty()) {
    std::cerr << "no file could be searched\n";
    return 1;
  }
  std::cout << "files: " << ours.size() << " (skipped " << skipped << "), page lists differing: " << differing << "\n";
  std::cout << "whole run: split plan " << Sum(ours) << " ms, pdfgrep " << Sum(theirs) << " ms, ratio "
            << Sum(theirs) / Sum(ours) << "\n";
  std::cout << "per-file median: split plan " << Median(ours) << " ms, pdfgrep " << Median(theirs) << " ms, ratio "
            << Median(theirs) / Median(ours) << "\n";
  return 0;
}
