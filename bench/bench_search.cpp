// Text search of real PDFs: the text searcher with 20 terms (the keyword automaton) and one regular
// expression, caseless, on every page of each file, against `pdfgrep -c -i -P` run once per file with the
// same terms and expression. The headline is the ratio of the whole runs, over rounds that interleave the
// two sides; per-file medians beside it.
//
// pdfgrep given several patterns at once does not count each one's matches (a place that more than one
// pattern matches, or a line, counts once), so the hit counts are compared with pdfgrep run one pattern at
// a time (`-c` counts matches, not lines), untimed, on the first files: the files whose counts differ by
// more than 10 % are listed.
//
//   bench_search [--files N] [--rounds R] [--check C] [PATH...]   (folders or PDF files)
//
// Defaults: each given file once (N files, cycling through them, with --files), else 200 files from the
// committed search fixtures; 3 rounds; counts compared on the first C distinct files (20). Build it in a
// Release folder.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "foundation/RegularExpression.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "platform/win/PathMap.h"
#include "search/TextSearcher.h"

namespace {

const char* const kTerms[] = {"the",  "and",   "page",  "report", "total", "with", "from",  "this",  "for",   "number",
                              "text", "units", "first", "quarter", "link", "font", "section", "title", "result", "data"};
const char kPattern[] = "\\d+(?:[.,]\\d+)?";

bool CountHit(CAcrobatPage&, CSearchHit&, LPCWSTR, LPCWSTR, const CStringW&, void* count) {
  ++*static_cast<long*>(count);
  return true;
}

// Term and pattern hits on every page of the file; -1 when it does not open.
long SearchFile(const std::string& path) {
  CAcrobatDoc doc;
  if (!doc.OpenW(CStringW(QvLinuxToWindowsPath(path).c_str()))) return -1;
  CTextSearcher searcher;
  searcher.MatchCase = false;
  searcher.WholeWords = false;
  for (const char* term : kTerms) searcher.AddTerm(CStringW(term), CStringW(term));
  CRegularExpression expression;
  expression.CreateForSearchW(CStringW(kPattern), true, false, false);
  long hits = 0;
  searcher.BeginSearch(doc.m_pdDoc, 4);
  const int pages = doc.GetNumPages();
  for (int p = 0; p < pages; ++p) {
    searcher.SearchDocument(p, &CountHit, &hits);
    searcher.FindOnPage(expression, u"", p, &CountHit, &hits);
  }
  searcher.EndSearch();
  return hits;
}

// pdfgrep counting the matches of `patterns` in the file (into `output`); -1 when it fails.
long PdfGrepCount(const std::string& path, const std::vector<std::string>& patterns, const std::string& output) {
  std::vector<std::string> args{"pdfgrep", "-c", "-i", "-P"};
  for (const std::string& pattern : patterns) {
    args.push_back("-e");
    args.push_back(pattern);
  }
  args.push_back(path);
  const int code = RunProgram(args, output);
  if (code != 0 && code != 1) return -1;  // 1: no match
  if (output.empty()) return 0;
  std::ifstream in(output);
  long count = -1;
  in >> count;
  return count;
}

std::vector<std::string> AllPatterns() {
  std::vector<std::string> patterns(std::begin(kTerms), std::end(kTerms));
  patterns.push_back(kPattern);
  return patterns;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 0;
  int rounds = 3;
  int check = 20;
  BenchOptions options("bench_search [--files N] [--rounds R] [--check C] [PATH...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  options.Count("--check", &check);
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
  const std::string grepOutput = std::filesystem::temp_directory_path() / ("bench_search_pdfgrep." + std::to_string(getpid()));
  const std::vector<std::string> patterns = AllPatterns();

  // Files that either side cannot read are left out of the timed rounds.
  std::vector<std::string> usable;
  std::vector<long> hits;
  for (const std::string& file : files) {
    const long ours = SearchFile(file);
    if (ours < 0 || PdfGrepCount(file, {patterns.front()}, std::string()) < 0) continue;
    usable.push_back(file);
    hits.push_back(ours);
  }
  if (usable.empty()) {
    std::cerr << "no file could be searched\n";
    return 1;
  }

  RunComparison comparison({"searcher", "pdfgrep -c, all patterns"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int) {
    return TimeEachFile(comparison, side, usable, [&](const std::string& file) {
      return (side == 0 ? SearchFile(file) : PdfGrepCount(file, patterns, std::string())) >= 0;
    });
  });
  if (!ran) {
    std::cerr << "a file could no longer be searched\n";
    return 1;
  }

  // The counts, pdfgrep's one pattern at a time.
  std::set<std::string> checked;
  int differing = 0;
  std::vector<std::string> notes;
  for (size_t i = 0; i < usable.size() && checked.size() < static_cast<size_t>(check); ++i) {
    if (!checked.insert(usable[i]).second) continue;
    long theirs = 0;
    for (const std::string& pattern : patterns) theirs += std::max(0L, PdfGrepCount(usable[i], {pattern}, grepOutput));
    if (std::abs(hits[i] - theirs) > 0.1 * static_cast<double>(std::max(hits[i], theirs))) {
      ++differing;
      notes.push_back(usable[i] + ": " + std::to_string(hits[i]) + " hits, pdfgrep " + std::to_string(theirs));
    }
  }
  std::remove(grepOutput.c_str());
  extension.Unload();
  notes.insert(notes.begin(), "hit counts against pdfgrep one pattern at a time, on " + std::to_string(checked.size()) +
                                  " files: " + std::to_string(differing) + " differ by over 10 %");
  std::cout << comparison.Report("search of " + std::to_string(usable.size()) + " files (" +
                                     std::to_string(files.size() - usable.size()) +
                                     " skipped: not read by both) for 20 terms and 1 expression on every page",
                                 notes);
  return 0;
}
