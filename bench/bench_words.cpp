// The host word finder against poppler's own in-process word extraction (poppler-cpp's
// page::text_list) on page 1 of each file.
//   bench_words [--runs N] [PATH...]   (folders or PDF files; default: the committed word fixtures)
// Takes page 1 of up to 100 files (repeating files when there are fewer). Each side reads every
// page N times (5) from a cold word cache (the document's fonts read again; standard fonts described by
// their dictionary alone stay shared, as in real use) with the document already open. The headline is
// the ratio of the whole runs over all pages, over the N rounds with the sides interleaved; per-page
// medians beside it, then the pages on which the word finder was slower.
// Build it in a Release folder: poppler is the system's optimised library.
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "host/api/HostImpl.h"
#include "host/api/pdf/DocHandles.h"
#include "host/api/words/WordCache.h"
#include "testkit/WordCompare.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PDDoc OpenHost(const std::string& path) {
  try {
    return wordstest::OpenHostDocument(path);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else CollectPdfFiles(a, files);
  }
  if (files.empty()) CollectPdfFiles(std::string(QV_SOURCE_DIR) + "/tests/data/words", files);
  std::vector<std::string> pages;
  for (size_t i = 0; pages.size() < 100 && !files.empty(); ++i) {
    pages.push_back(files[i % files.size()]);
    if (i + 1 >= files.size() && files.size() >= 100) break;
  }

  // Documents both sides read, open on both sides before the clocks start.
  std::vector<std::string> used;
  std::vector<PDDoc> docs;
  std::vector<std::unique_ptr<poppler::document>> popplerDocs;
  for (const std::string& f : pages) {
    PDDoc doc = OpenHost(f);
    std::unique_ptr<poppler::document> pdoc(poppler::document::load_from_file(f, "user", "user"));
    if (!doc || !pdoc || pdoc->pages() < 1 || hostimpl::PDDocGetNumPages(doc) < 1) {
      std::cerr << f << ": skipped (does not open on both sides)\n";
      if (doc) hostimpl::PDDocClose(doc);
      continue;
    }
    used.push_back(f);
    docs.push_back(doc);
    popplerDocs.push_back(std::move(pdoc));
  }
  RunComparison comparison({"word finder", "poppler text_list"});
  std::vector<std::vector<double>> oursPerPage(used.size()), theirsPerPage(used.size());
  long oursWords = 0, theirWords = 0;
  RunRounds(comparison, runs, [&](size_t side, int round) {
    double total = 0;
    for (size_t i = 0; i < used.size(); ++i) {
      const double t0 = Now();
      if (side == 0) {
        host::words::WordCache::Clear();
        PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(docs[i], WF_LATEST_VERSION, 0, nullptr);
        ASInt32 n = 0;
        hostimpl::PDWordFinderAcquireWordList(wf, 0, nullptr, nullptr, nullptr, &n);
        hostimpl::PDWordFinderReleaseWordList(wf, 0);
        hostimpl::PDWordFinderDestroy(wf);
        if (round == 0) oursWords += n;
      } else {
        std::unique_ptr<poppler::page> page(popplerDocs[i]->create_page(0));
        std::vector<poppler::text_box> boxes = page->text_list();
        if (round == 0) theirWords += static_cast<long>(boxes.size());
      }
      const double us = Now() - t0;
      (side == 0 ? oursPerPage : theirsPerPage)[i].push_back(us);
      comparison.AddFileTime(side, us / 1000.0);
      total += us / 1000.0;
    }
    return total;
  });
  for (PDDoc doc : docs) hostimpl::PDDocClose(doc);
  std::vector<std::string> notes = {"words: word finder " + std::to_string(oursWords) + ", poppler " +
                                    std::to_string(theirWords)};
  int slower = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    const double a = Median(oursPerPage[i]), b = Median(theirsPerPage[i]);
    if (a <= b) continue;
    ++slower;
    char line[64];
    std::snprintf(line, sizeof line, " %.1f us vs %.1f us", a, b);
    notes.push_back("slower: " + used[i] + line);
  }
  notes.insert(notes.begin() + 1, "pages where the word finder was slower: " + std::to_string(slower));
  std::cout << comparison.Report("words of page 1 of " + std::to_string(used.size()) + " files, each from a cold word cache",
                                 notes);
  return 0;
}
