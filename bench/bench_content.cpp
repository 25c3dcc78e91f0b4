// Parsing page content into elements against QPDF's own tokenizer on the same streams.
//   bench_content [PATH...]   (folders or PDF files; default: the committed content fixtures)
// Takes the content of up to 100 pages (repeating pages when there are fewer); the headline is the ratio
// of the whole runs (all pages tokenized with QPDFTokenizer alone, all parsed into elements), over 15
// rounds that interleave the two.
#include "host/engine/content/ContentParser.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <dirent.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRun.h"

namespace {

struct PageData {
  std::shared_ptr<QPDF> doc;
  std::string bytes;
  QPDFObjectHandle resources;
};

void AddFile(const std::string& path, std::vector<PageData>& pages) {
  auto qpdf = std::make_shared<QPDF>();
  try {
    qpdf->setSuppressWarnings(true);
    qpdf->processFile(path.c_str());
    for (auto& page : QPDFPageDocumentHelper(*qpdf).getAllPages()) {
      if (pages.size() >= 100) return;
      QPDFObjectHandle obj = page.getObjectHandle();
      pages.push_back(PageData{qpdf, host::content::PageContentBytes(obj), host::content::PageResources(obj)});
    }
  } catch (std::exception& e) {
    std::cerr << path << ": skipped: " << e.what() << "\n";
  }
}

void Collect(const std::string& path, std::vector<PageData>& pages) {
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    AddFile(path, pages);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") names.push_back(path + "/" + n);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) AddFile(n, pages);
}

// The tokenizer alone, called as the parser calls it (one context string, a cheap test for ID).
size_t Tokenize(const std::string& data) {
  auto input = std::make_shared<BufferInputSource>("content", data);
  const std::string context = "content";
  QPDFTokenizer tok;
  tok.allowEOF();
  size_t n = 0;
  for (;;) {
    QPDFTokenizer::Token t = tok.readToken(input, context, true);
    if (t.getType() == QPDFTokenizer::tt_eof || t.getType() == QPDFTokenizer::tt_bad) break;
    ++n;
    if (t.getType() == QPDFTokenizer::tt_word && t.getValue().size() == 2 && t.getValue()[0] == 'I' &&
        t.getValue()[1] == 'D') {
      char ch;
      input->read(&ch, 1);
      tok.expectInlineImage(input);
      tok.readToken(input, context, true);
    }
  }
  return n;
}

double ThreadMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// CPU time of this thread: a busy machine stretches wall time far more than the work measured.
template <class F>
double Time(F f) {
  double start = ThreadMs();
  f();
  return ThreadMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  std::vector<PageData> pages;
  if (argc < 2) {
    Collect(QV_SOURCE_DIR "/tests/data/content", pages);
  } else {
    for (int i = 1; i < argc; ++i) Collect(argv[i], pages);
  }
  if (pages.empty()) {
    std::cerr << "no pages\n";
    return 1;
  }
  for (size_t i = 0; pages.size() < 100; ++i) pages.push_back(pages[i]);
  size_t bytes = 0;
  for (const auto& p : pages) bytes += p.bytes.size();
  size_t tokens = 0;
  size_t elements = 0;
  auto tokenize = [&] {
    tokens = 0;
    for (const auto& p : pages) tokens += Tokenize(p.bytes);
  };
  auto parse = [&] {
    elements = 0;
    // Fonts are read once per document in each round, as a document's page model does.
    std::map<QPDF*, std::shared_ptr<host::content::FontCache>> fonts;
    for (const auto& p : pages) {
      auto& cache = fonts[p.doc.get()];
      if (!cache) cache = std::make_shared<host::content::FontCache>();
      elements += static_cast<size_t>(host::content::ContentParser::Parse(p.bytes, p.resources, cache)->Count());
    }
  };
  // Rounds interleave the two, so that a busy machine slows both alike; times are CPU times of the thread.
  RunComparison comparison({"content parser", "QPDF tokenizer"});
  RunRounds(comparison, 15, [&](size_t side, int) { return side == 0 ? Time(parse) : Time(tokenize); });
  char sizes[160];
  std::snprintf(sizes, sizeof sizes, "%zu pages, %zu bytes, %zu tokens, %zu top-level elements", pages.size(), bytes,
                tokens, elements);
  std::cout << comparison.Report("content of " + std::to_string(pages.size()) + " pages, CPU time",
                                 {"target: tokenizer / parser at least 1/1.5 = 0.67x", sizes});
  return 0;
}
