// The host word finder against poppler's own in-process word extraction (poppler-cpp's
// page::text_list) on page 1 of each file.
//   bench_words [--runs N] [PATH...]   (folders or PDF files; default: the committed word fixtures)
// Takes page 1 of up to 100 files (repeating files when there are fewer). Each side reads every
// page N times from a cold word cache (the document's fonts read again; standard fonts described by
// their dictionary alone stay shared, as in real use) with the document already open; prints the
// median time per page of each side, their ratio and the pages on which the word finder was slower.
// Build it in a Release folder: poppler is the system's optimised library.
#include "host/core/HostImpl.h"
#include "host/core/HostPath.h"
#include "host/pdf/PdfDocument.h"
#include "host/words/WordCache.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

void Collect(const std::string& path, std::vector<std::string>& files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    files.push_back(path);
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = path + "/" + n;
    struct stat s2;
    if (stat(full.c_str(), &s2) == 0 && S_ISDIR(s2.st_mode)) names.push_back(full);
    else if (n.size() > 4 && (n.substr(n.size() - 4) == ".pdf" || n.substr(n.size() - 4) == ".PDF")) names.push_back(full);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) Collect(n, files);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Now() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ASBool UserPassword(PDDoc doc) { return host::AuthorizeDocument(doc, "user"); }

PDDoc OpenHost(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  std::string absolute = full ? full : path;
  std::free(full);
  std::u16string windows = u"Z:";
  for (char c : absolute) windows += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  ASPathName p = host::NewPath(windows);
  PDDoc doc = nullptr;
  try {
    doc = hostimpl::PDDocOpen(p, nullptr, UserPassword, 1);
  } catch (...) {
    doc = nullptr;
  }
  host::ReleasePath(p);
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else Collect(a, files);
  }
  if (files.empty()) Collect(std::string(QV_SOURCE_DIR) + "/tests/data/words", files);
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
