// Text search of real PDFs: the text searcher with 20 terms (the keyword automaton) and one regular
// expression, caseless, on every page of each file, against `pdfgrep -o -i` run once per file with the
// same terms and expression. Prints the whole-run and per-file median times of both sides, their ratios,
// and the files whose hit counts differ by more than 10 %.
//
//   bench_search [--files N] [PATH...]   (folders or PDF files; default: the committed search fixtures)
//
// Up to N files (default 200; files repeat when there are fewer). Build it in a Release folder.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "foundation/RegularExpression.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "platform/win/PathMap.h"
#include "search/TextSearcher.h"

extern char** environ;

namespace {

const char* const kTerms[] = {"the",  "and",   "page",  "report", "total", "with", "from",  "this",  "for",   "number",
                              "text", "units", "first", "quarter", "link", "font", "section", "title", "result", "data"};
const char kPattern[] = "\\d+(?:[.,]\\d+)?";

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// pdfgrep's matches in the file (one output line per match); -1 when it does not run.
long PdfGrepFile(const std::string& path) {
  std::vector<std::string> args{"pdfgrep", "-o", "-i", "-P"};
  for (const char* term : kTerms) {
    args.push_back("-e");
    args.push_back(term);
  }
  args.push_back("-e");
  args.push_back(kPattern);
  args.push_back(path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "pdfgrep", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  long lines = 0;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) lines += std::count(buffer, buffer + n, '\n');
  close(out[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 200;
  BenchOptions options("bench_search [--files N] [PATH...]\n");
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

  std::vector<double> ours, theirs;
  double oursTotal = 0, theirsTotal = 0;
  int differing = 0, skipped = 0;
  for (const std::string& file : files) {
    double t0 = Now();
    const long a = SearchFile(file);
    double t1 = Now();
    const long b = PdfGrepFile(file);
    double t2 = Now();
    if (a < 0 || b < 0) {
      ++skipped;
      continue;
    }
    ours.push_back(t1 - t0);
    theirs.push_back(t2 - t1);
    oursTotal += t1 - t0;
    theirsTotal += t2 - t1;
    if (std::abs(a - b) > 0.1 * std::max(a, b)) {
      ++differing;
      std::cout << file << ": " << a << " hits, pdfgrep " << b << "\n";
    }
  }
  extension.Unload();
  if (ours.empty()) {
    std::cerr << "no file could be searched\n";
    return 1;
  }
  std::cout << "files: " << ours.size() << " (skipped " << skipped << "), counts differing by over 10 %: " << differing
            << "\n";
  std::cout << "whole run: searcher " << oursTotal << " ms, pdfgrep " << theirsTotal << " ms, ratio "
            << theirsTotal / oursTotal << "\n";
  std::cout << "per-file median: searcher " << Median(ours) << " ms, pdfgrep " << Median(theirs) << " ms, ratio "
            << Median(theirs) / Median(ours) << "\n";
  return 0;
}
