// The host word finder against poppler's own in-process word extraction (poppler-cpp's
// page::text_list) on page 1 of each file.
//   bench_words [--runs N] [PATH...]   (folders or PDF files; default: the committed word fixtures)
// Takes page 1 of up to 100 files (repeating files when there are fewer). Each side reads every
// page N times from a cold word cache (the document's fonts read again; standard fonts described by
// their dictionary alone stay shared, as in real use) with the document already open; prints the
// median time per page of each side, their ratio and the pages on which the word finder was slower.
// Build it in a Release folder: poppler is the system's optimised library.
#include "bench/PdfFileList.h"
#include "host/api/HostImpl.h"
#include "host/api/pdf/DocHandles.h"
#include "host/api/words/WordCache.h"
#include "tests/host/api/words/WordCompare.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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

  std::vector<double> ours, theirs;
  int slower = 0;
  long oursWords = 0, theirWords = 0;
  for (const std::string& f : pages) {
    PDDoc doc = OpenHost(f);
    std::unique_ptr<poppler::document> pdoc(poppler::document::load_from_file(f, "user", "user"));
    if (!doc || !pdoc || pdoc->pages() < 1 || hostimpl::PDDocGetNumPages(doc) < 1) {
      std::cerr << f << ": skipped (does not open on both sides)\n";
      if (doc) hostimpl::PDDocClose(doc);
      continue;
    }
    std::vector<double> a, b;
    for (int r = 0; r < runs; ++r) {
      host::words::WordCache::Clear();
      double t0 = Now();
      PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, 0, nullptr);
      ASInt32 n = 0;
      hostimpl::PDWordFinderAcquireWordList(wf, 0, nullptr, nullptr, nullptr, &n);
      hostimpl::PDWordFinderReleaseWordList(wf, 0);
      hostimpl::PDWordFinderDestroy(wf);
      a.push_back(Now() - t0);
      if (r == 0) oursWords += n;

      t0 = Now();
      std::unique_ptr<poppler::page> page(pdoc->create_page(0));
      std::vector<poppler::text_box> boxes = page->text_list();
      b.push_back(Now() - t0);
      if (r == 0) theirWords += static_cast<long>(boxes.size());
    }
    double ma = Median(a), mb = Median(b);
    ours.push_back(ma);
    theirs.push_back(mb);
    if (ma > mb) {
      ++slower;
      std::cout << "slower: " << f << std::fixed << std::setprecision(1) << " " << ma << " us vs " << mb << " us\n";
    }
    hostimpl::PDDocClose(doc);
  }
  double mo = Median(ours), mt = Median(theirs);
  double so = 0, st = 0;
  for (double v : ours) so += v;
  for (double v : theirs) st += v;
  std::cout << std::fixed << std::setprecision(1) << "pages " << ours.size() << "  word finder median " << mo
            << " us (total " << so / 1000.0 << " ms, " << oursWords << " words)  poppler text_list median " << mt
            << " us (total " << st / 1000.0 << " ms, " << theirWords << " words)  ratio " << std::setprecision(3)
            << (mt > 0 ? mo / mt : 0) << "  slower pages " << slower << "\n";
  return 0;
}
