// Stamps every page of a 500-page PDF with a centred text stamp (CTextStamp::DrawOnPage on all pages,
// then a full save), beside `qpdf --overlay` of a one-page stamp onto the same file. The headline is the
// ratio of the whole runs, over rounds that interleave the two sides.
//
//   bench_stamp [--pages N] [--rounds R] [page.pdf]
//
// Defaults: 500 pages made of the given one-page PDF repeated (tests/data/page/rl_base14_positions.pdf),
// 5 rounds.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/BenchRun.h"
#include "bench/BenchOptions.h"
#include "document/AcrobatDoc.h"
#include "host/api/core/Extension.h"
#include "host/api/core/TableRegistry.h"
#include "page/TextStamp.h"
#include "platform/win/PathMap.h"
#include "plugin/PlugInHandshake.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The first page of the source repeated.
void MakeBook(const std::string& source, int pages, const std::string& target) {
  QPDF in;
  in.processFile(source.c_str());
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper helper(out);
  QPDFObjectHandle first = QPDFPageDocumentHelper(in).getAllPages().at(0).getObjectHandle();
  for (int i = 0; i < pages; ++i) helper.addPage(out.copyForeignObject(first).shallowCopy(), false);
  QPDFWriter w(out, target.c_str());
  w.write();
}

void ConfigureStamp(CTextStamp& stamp) {
  stamp.SetText("CONFIDENTIAL Café");
  stamp.FontSize = 60;
  stamp.FontName = 5;
  stamp.RenderMode = 0;
  stamp.FillColor.SetRGB(0.8, 0.1, 0.1);
  stamp.FillOpacity = 0.3;
}

std::string Windows(const std::string& linuxPath) { return QvLinuxToWindowsPathA(linuxPath); }

// Opens, stamps all pages, saves; false on a failure.
bool StampAll(const std::string& in, const std::string& out) {
  CAcrobatDoc doc;
  if (!doc.Open(CString(Windows(in).c_str()))) return false;
  CTextStamp stamp;
  ConfigureStamp(stamp);
  if (!stamp.DrawOnPage(doc.m_pdDoc, 0, true)) return false;
  return doc.SaveAs(CString(Windows(out).c_str()));
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int pages = 500, rounds = 5;
  BenchOptions options("usage: bench_stamp [--pages N] [--rounds R] [page.pdf]\n");
  options.Count("--pages", &pages);
  options.Count("--rounds", &rounds);
  std::vector<std::string> inputs;
  const int parsed = options.Parse(argc, argv, inputs);
  if (parsed >= 0) return parsed;
  const std::string source =
      inputs.empty() ? std::string(QV_SOURCE_DIR) + "/tests/data/page/rl_base14_positions.pdf" : inputs[0];

  host::TableRegistry::Instance().ResetConfiguration();
  host::Extension extension;
  std::string failure;
  if (!extension.Handshake(&PlugInMain, failure) || !extension.Initialise(failure)) {
    std::cerr << "plug-in: " << failure << "\n";
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / ("bench_stamp." + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string book = (folder / "book.pdf").string(), blank = (folder / "blank.pdf").string();
  const std::string stampPdf = (folder / "stamp.pdf").string();
  MakeBook(source, pages, book);
  {
    // The peer's one-page stamp: the same stamp on a blank page of the same size.
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "")));
    QPDFPageDocumentHelper(q).addPage(q.makeIndirectObject(page), false);
    QPDFWriter w(q, blank.c_str());
    w.write();
    if (!StampAll(blank, stampPdf)) {
      std::cerr << "cannot make the one-page stamp\n";
      return 1;
    }
  }
  RunComparison comparison({"stamp", "qpdf --overlay"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) {
    const std::string out = (folder / ((side == 0 ? "ours" : "peer") + std::to_string(round) + ".pdf")).string();
    if (side == 0) return TimeMs([&] { return StampAll(book, out); });
    return TimeMs([&] { return RunProgram({"qpdf", book, "--overlay", stampPdf, "--repeat=1", "--", out}) == 0; });
  });
  if (!ran) {
    std::cerr << "stamping failed\n";
    return 1;
  }
  std::cout << comparison.Report("stamp on every page of " + std::to_string(pages) + " pages, then a full save");
  fs::remove_all(folder);
  return 0;
}
