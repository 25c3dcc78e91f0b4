// Helpers of the word finder's tests: one-page documents written by the test (standard fonts, a
// rotation, a content stream, optionally a form), and the words the finder reports for them.
#pragma once

#include "testkit/WordCompare.h"
#include "tests/host/api/PdfSupport.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wordstest {

// Fonts every fixture page has: F1 Helvetica, F2 Times-Roman, F3 Helvetica-Bold (all WinAnsi), F4
// Helvetica with code 1 as the fi ligature glyph, F5 to F8 (below); and, when given, the form Fm1.
struct PageSpec {
  PageSpec(std::string c, int r = 0) : content(std::move(c)), rotate(r) {}
  std::string content;
  int rotate = 0;
  std::string form;  // content of Fm1
  std::string formMatrix = "[1 0 0 1 0 0]";
};

inline void WritePdf(const std::string& path, const std::vector<PageSpec>& pages) {
  QPDF q;
  q.emptyPDF();
  auto font = [&](const char* text) { return q.makeIndirectObject(QPDFObjectHandle::parse(text)); };
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  fonts.replaceKey("/F2", font("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"));
  fonts.replaceKey("/F3", font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"));
  fonts.replaceKey("/F4", font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                               "/WinAnsiEncoding /Differences [1 /fi] >> >>"));
  // F5: Helvetica whose ToUnicode map reads A as U+1D400 (outside the BMP) and B as "ffi".
  QPDFObjectHandle toUnicode = q.makeIndirectObject(QPDFObjectHandle::newStream(
      &q, "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def 1 begincodespacerange "
          "<00> <FF> endcodespacerange 3 beginbfchar <41> <D835DC00> <42> <006600660069> <78> <0078> endbfchar "
          "1 beginbfrange <79> <7A> <0079> endbfrange endcmap end end"));
  QPDFObjectHandle f5 = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f5.replaceKey("/ToUnicode", toUnicode);
  fonts.replaceKey("/F5", q.makeIndirectObject(f5));
  // F6: a vertical composite font (Identity-V); CIDs 1, 2, 3 read as U+65E5 U+672C U+8A9E.
  QPDFObjectHandle cidMap = q.makeIndirectObject(QPDFObjectHandle::newStream(
      &q, "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /V def 1 begincodespacerange "
          "<0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <65E5> <0002> <672C> <0003> <8A9E> endbfchar "
          "endcmap end end"));
  QPDFObjectHandle f6 = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /TestVertical /Encoding /Identity-V /DescendantFonts [<< /Type /Font "
      "/Subtype /CIDFontType2 /BaseFont /TestVertical /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
      "/Supplement 0 >> /DW 1000 >>] >>");
  f6.replaceKey("/ToUnicode", cidMap);
  fonts.replaceKey("/F6", q.makeIndirectObject(f6));
  // F7 and F8: Type 3 fonts without ToUnicode whose glyphs have numbered names, drawing boxes. F7
  // numbers every glyph from code 1 on (a72 a105 a33 g3: "Hi!" and a control code); F8 numbers
  // some and names others (g3 cid123 index45 uni00E9 u1F600 smiley from code 65 on).
  auto type3 = [&](const char* differences, int first, int count) {
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle box = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "500 0 0 0 400 700 d1 0 0 400 700 re f"));
    std::string widths = "[";
    QPDFObjectHandle diff = QPDFObjectHandle::parse(differences);
    for (auto& item : diff.aitems()) {
      if (item.isName()) procs.replaceKey(item.getName(), box);
    }
    for (int i = 0; i < count; ++i) widths += " 500";
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 700] /FirstChar " +
        std::to_string(first) + " /LastChar " + std::to_string(first + count - 1) + " /Widths " + widths + "] >>");
    QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
    encoding.replaceKey("/Differences", diff);
    font.replaceKey("/Encoding", encoding);
    font.replaceKey("/CharProcs", procs);
    return q.makeIndirectObject(font);
  };
  fonts.replaceKey("/F7", type3("[1 /a72 /a105 /a33 /g3]", 1, 4));
  fonts.replaceKey("/F8", type3("[65 /g3 /cid123 /index45 /uni00E9 /u1F600 /smiley]", 65, 6));
  for (const PageSpec& layout : pages) {
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    if (!layout.form.empty()) {
      QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, layout.form);
      form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
      form.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse(layout.formMatrix));
      QPDFObjectHandle formResources = QPDFObjectHandle::newDictionary();
      formResources.replaceKey("/Font", fonts);
      form.getDict().replaceKey("/Resources", formResources);
      QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
      xobjects.replaceKey("/Fm1", q.makeIndirectObject(form));
      resources.replaceKey("/XObject", xobjects);
    }
    page.replaceKey("/Resources", resources);
    if (layout.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(layout.rotate));
    page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, layout.content)));
    QPDFPageDocumentHelper(q).addPage(page, false);
  }
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  w.write();
}

// A document written into the tree and opened by the host; closed with the holder.
struct TestDoc {
  TestDoc(const qvtest::TempTree& tree, const std::vector<PageSpec>& pages, const std::string& name = "words.pdf") {
    WritePdf(tree.Linux(name), pages);
    pdftest::Path p(tree.WindowsW(name));
    doc = hostimpl::PDDocOpen(p.name, nullptr, nullptr, 1);
  }
  ~TestDoc() {
    if (doc) hostimpl::PDDocClose(doc);
  }
  TestDoc(const TestDoc&) = delete;
  TestDoc& operator=(const TestDoc&) = delete;
  PDDoc doc = nullptr;
};

struct Word {
  std::string text;
  ASUns16 attr = 0;
  ASFixedQuad quad{};
  PDWord handle = nullptr;
};

inline std::string TextOf(PDWord w) {
  ASText t = hostimpl::ASTextNew();
  hostimpl::PDWordGetASText(w, 0, t);
  std::string s = Utf8(host::TextValue(t));
  hostimpl::ASTextDestroy(t);
  return s;
}

inline Word Describe(PDWord w) {
  Word out;
  out.handle = w;
  out.text = TextOf(w);
  out.attr = hostimpl::PDWordGetAttr(w);
  hostimpl::PDWordGetNthQuad(w, 0, &out.quad);
  return out;
}

// The words of a page in content order, or in position order from the sorted table.
inline std::vector<Word> WordsOf(PDDoc doc, int page, bool positionOrder = false) {
  PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, 0, nullptr);
  PDWord first = nullptr;
  PDWord* sorted = nullptr;
  ASInt32 n = 0;
  hostimpl::PDWordFinderAcquireWordList(wf, page, &first, &sorted, nullptr, &n);
  std::vector<Word> out;
  for (ASInt32 i = 0; i < n; ++i) out.push_back(Describe(positionOrder ? sorted[i] : hostimpl::PDWordFinderGetNthWord(wf, i)));
  hostimpl::PDWordFinderReleaseWordList(wf, page);
  hostimpl::PDWordFinderDestroy(wf);
  return out;
}

inline std::vector<std::string> Texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text);
  return out;
}

inline double Pt(ASFixed f) { return f / 65536.0; }

// Quad corners in points: tl, tr, bl, br as (h, v) pairs.
struct QuadPt {
  double tlh, tlv, trh, trv, blh, blv, brh, brv;
};
inline QuadPt Points(const ASFixedQuad& q) {
  return QuadPt{Pt(q.tl.h), Pt(q.tl.v), Pt(q.tr.h), Pt(q.tr.v), Pt(q.bl.h), Pt(q.bl.v), Pt(q.br.h), Pt(q.br.v)};
}

}  // namespace wordstest
