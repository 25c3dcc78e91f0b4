// Named destinations at scale, in generated documents. Resolving every bookmark of a document whose
// bookmarks lead to N named destinations (default 32,000) through the bookmark and action calls, beside
// `qpdf --json=2 --json-key=outlines`, which resolves each outline item's destination to its page; the
// resolving alone is printed too. Then merges of 50, 100 and 200 generated inputs, each with its own
// named destinations and a few bookmarks to them, beside `qpdf --empty --pages`: a merge that carries the
// names in time linear in their number keeps its time per input flat as the count doubles.
//
//   bench_names [--names N] [--pages P] [--rounds R] [--inputs-names M] [--merges "50 100 200"]
//
// Defaults: 32,000 names over 100 pages, 3 rounds; 500 names, 10 bookmarks and 5 pages per merge input
// (few bookmarks, so that the merge's time is the names').
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/BenchMerge.h"
#include "bench/BenchOptions.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchPrograms.h"
#include "bench/BenchRun.h"
#include "bench/BenchTiming.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"

namespace {

namespace fs = std::filesystem;

std::string NameOf(const std::string& prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%06d", prefix.c_str(), i);
  return text;
}

// A document of `pages` pages whose name tree holds `names` destinations "<prefix>NNNNNN" (name i to page
// i mod pages), in leaves of 64 under nodes of 64 kids as writers lay them out, and bookmarks with a GoTo
// action by name to the first `bookmarks` names, in the order of the names.
bool MakeNamesDocument(const std::string& path, int pages, int names, int bookmarks, const std::string& prefix) {
  QPDF q;
  q.emptyPDF();
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 300] >>"));
    page.replaceKey("/Contents", q.newStream("BT /F1 24 Tf 20 150 Td (" + std::to_string(i + 1) + ") Tj ET"));
    q.addPage(page, false);
  }
  const std::vector<QPDFObjectHandle> all = q.getAllPages();
  auto range = [](QPDFObjectHandle low, QPDFObjectHandle high) { return QPDFObjectHandle::newArray({low, high}); };
  std::vector<QPDFObjectHandle> level;
  for (int first = 0; first < names; first += 64) {
    QPDFObjectHandle leaf = QPDFObjectHandle::newArray();
    const int last = std::min(names, first + 64) - 1;
    for (int i = first; i <= last; ++i) {
      leaf.appendItem(QPDFObjectHandle::newString(NameOf(prefix, i)));
      QPDFObjectHandle dest = QPDFObjectHandle::parse("[null /XYZ 0 300 0]");
      dest.setArrayItem(0, all[static_cast<size_t>(i % pages)]);
      leaf.appendItem(dest);
    }
    level.push_back(q.makeIndirectObject(QPDFObjectHandle::newDictionary(
        {{"/Names", leaf},
         {"/Limits", range(QPDFObjectHandle::newString(NameOf(prefix, first)), QPDFObjectHandle::newString(NameOf(prefix, last)))}})));
  }
  while (level.size() > 64) {
    std::vector<QPDFObjectHandle> up;
    for (size_t first = 0; first < level.size(); first += 64) {
      const size_t last = std::min(level.size(), first + 64) - 1;
      QPDFObjectHandle kids = QPDFObjectHandle::newArray(
          std::vector<QPDFObjectHandle>(level.begin() + static_cast<long>(first), level.begin() + static_cast<long>(last) + 1));
      up.push_back(q.makeIndirectObject(QPDFObjectHandle::newDictionary(
          {{"/Kids", kids},
           {"/Limits", range(level[first].getKey("/Limits").getArrayItem(0), level[last].getKey("/Limits").getArrayItem(1))}})));
    }
    level = up;
  }
  QPDFObjectHandle tree = q.makeIndirectObject(QPDFObjectHandle::newDictionary({{"/Kids", QPDFObjectHandle::newArray(level)}}));
  q.getRoot().replaceKey("/Names", QPDFObjectHandle::newDictionary({{"/Dests", tree}}));

  QPDFObjectHandle outlines = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QPDFObjectHandle previous;
  for (int i = 0; i < std::min(names, bookmarks); ++i) {
    const std::string name = NameOf(prefix, i);
    QPDFObjectHandle item = q.makeIndirectObject(QPDFObjectHandle::newDictionary(
        {{"/Title", QPDFObjectHandle::newString(name)},
         {"/Parent", outlines},
         {"/A", QPDFObjectHandle::newDictionary({{"/S", QPDFObjectHandle::newName("/GoTo")}, {"/D", QPDFObjectHandle::newString(name)}})}}));
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    } else {
      outlines.replaceKey("/First", item);
    }
    previous = item;
  }
  if (previous.isInitialized()) {
    outlines.replaceKey("/Last", previous);
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(std::min(names, bookmarks)));
    q.getRoot().replaceKey("/Outlines", outlines);
  }
  QPDFWriter writer(q, path.c_str());
  writer.write();
  return true;
}

struct Resolved {
  int pages = 1;
  int seen = 0;
  int right = 0;  // led to the page the bookmark's name was made for
};

bool ResolveOne(PDBookmark bookmark, void* data) {
  auto* resolved = static_cast<Resolved*>(data);
  CAcrobatBookmark item(bookmark);
  int page = -1;
  ++resolved->seen;
  CString title;
  item.GetTitle(title, false);
  const int index = std::atoi(title.GetString() + 1);
  if (item.GetDestPageNum(page) && page == index % resolved->pages) ++resolved->right;
  return true;
}

// Opens the document and resolves every bookmark to its page; `resolveMs` receives the resolving alone.
bool ResolveAll(const std::string& path, int pages, int names, double& resolveMs) {
  CAcrobatDoc doc;
  if (!doc.OpenW(BenchWindowsPath(path))) return false;
  const BenchClock::time_point start = BenchClock::now();
  PDBookmark root{};
  doc.GetBookmarkRoot(root);
  Resolved resolved;
  resolved.pages = pages;
  CAcrobatBookmark::EnumDescendants(root, ResolveOne, &resolved, true);
  resolveMs = Ms(start, BenchClock::now());
  if (resolved.seen != names || resolved.right != names) {
    std::cerr << "resolved " << resolved.right << " of " << resolved.seen << " bookmarks to their pages, expected " << names << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int names = 32000, pages = 100, rounds = 3, inputNames = 500;
  std::string merges = "50 100 200";
  std::vector<std::string> given;
  BenchOptions options("bench_names [--names N] [--pages P] [--rounds R] [--inputs-names M] [--merges \"50 100 200\"]\n");
  options.Count("--names", &names);
  options.Count("--pages", &pages);
  options.Count("--rounds", &rounds);
  options.Count("--inputs-names", &inputNames);
  options.Text("--merges", &merges);
  const int parsed = options.Parse(argc, argv, given);
  if (parsed >= 0) return parsed;
  if (!given.empty()) {
    std::cerr << "bench_names makes its own inputs\n";
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("bench_names." + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string big = (work / "names.pdf").string();
  MakeNamesDocument(big, pages, names, names, "d");
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;

  RunComparison resolve({"resolve bookmarks", "qpdf --json outlines"});
  std::vector<double> resolveOnly;
  const bool resolvedAll = RunRounds(resolve, rounds, [&](size_t side, int) {
    if (side == 0) {
      double ms = 0;
      const double whole = TimeMs([&] { return ResolveAll(big, pages, names, ms); });
      resolveOnly.push_back(ms);
      return whole;
    }
    return TimeMs([&] {
      return RunProgram({"qpdf", "--json=2", "--json-key=outlines", big}, (work / "outlines.json").string()) == 0;
    });
  });
  if (!resolvedAll) {
    std::cerr << "resolving failed\n";
    return 1;
  }
  char line[160];
  std::snprintf(line, sizeof line, "the resolving alone (after the open): %.1f ms median (%.1f .. %.1f)", Median(resolveOnly),
                *std::min_element(resolveOnly.begin(), resolveOnly.end()), *std::max_element(resolveOnly.begin(), resolveOnly.end()));
  std::cout << resolve.Report("every bookmark of a document with " + std::to_string(names) + " named destinations (" +
                                  std::to_string(pages) + " pages), opened and resolved to its page",
                              {line, "qpdf writes the outline items as JSON, each with its destination's page"});

  std::istringstream counts(merges);
  int count = 0;
  std::vector<std::string> inputs;
  while (counts >> count) {
    if (count < 1) continue;
    for (int i = static_cast<int>(inputs.size()); i < count; ++i) {
      const std::string input = (work / ("in" + std::to_string(i) + ".pdf")).string();
      MakeNamesDocument(input, 5, inputNames, 10, "f" + std::to_string(i) + "-");
      inputs.push_back(input);
    }
    const std::vector<std::string> these(inputs.begin(), inputs.begin() + count);
    std::vector<std::string> qpdfMerge = {"qpdf", "--empty", "--pages"};
    qpdfMerge.insert(qpdfMerge.end(), these.begin(), these.end());
    qpdfMerge.push_back("--");
    qpdfMerge.push_back((work / "qpdf-merged.pdf").string());
    RunComparison merge({"merge", "qpdf --empty --pages"});
    const bool merged = RunRounds(merge, rounds, [&](size_t side, int) {
      if (side == 0) return TimeMs([&] { return MergeFiles(these, (work / "merged.pdf").string()); });
      return TimeMs([&] { return RunProgram(qpdfMerge) == 0; });
    });
    if (!merged) {
      std::cerr << "merge of " << count << " inputs failed\n";
      return 1;
    }
    std::snprintf(line, sizeof line, "per input: merge %.1f ms, qpdf %.1f ms", merge.MedianRun(0) / count,
                  merge.MedianRun(1) / count);
    std::cout << merge.Report("merge of " + std::to_string(count) + " inputs with " + std::to_string(inputNames) +
                                  " named destinations and 10 bookmarks each (" + std::to_string(count * inputNames) + " names)",
                              {line, "qpdf carries neither the bookmarks nor the named destinations"});
  }
  fs::remove_all(work);
  return 0;
}
