// Tests of the text search: the plug-in's real handshake against the host linked into the test, documents
// written by the tests (one page per content stream, the word tests' standard fonts) or copied from
// tests/data/search, opened through the document wrapper, and searchers that load their pages.
#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "PluginSession.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "document/AcrobatDoc.h"
#include "search/TextSearcher.h"
#include "tests/host/api/words/WordSupport.h"

namespace searchtest {

using wordstest::PageSpec;

// One line of text: "BT /F<font> <size> Tf <x> <y> Td (<text>) Tj ET". The text is a PDF string body.
inline std::string Line(int font, double size, double x, double y, const std::string& text) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << "BT /F" << font << ' ' << size << " Tf " << x << ' ' << y << " Td (" << text << ") Tj ET\n";
  return s.str();
}

inline std::string Utf8(const CStringW& text) { return std::string(CString(text).GetString()); }

// Points of a fixed-point value.
inline double Pt(ASFixed value) { return value / 65536.0; }

}  // namespace searchtest

class SearchHost : public qvtest::PluginSession {
 protected:
  // Pages written into the tree and opened through the document wrapper; open until the test ends.
  PDDoc OpenPages(const std::vector<searchtest::PageSpec>& pages, const std::string& name = "pages.pdf") {
    wordstest::WritePdf(m_tree.Linux(name), pages);
    return OpenFile(name);
  }
  // Adds the font F7 to the fonts of every page: Helvetica whose ToUnicode map reads code 0x41 as the
  // soft hyphen (a format character the word finder marks ignorable) and a-z as themselves.
  void AddSoftHyphenFont(const std::string& name) {
    QPDF q;
    q.processFile(m_tree.Linux(name).c_str());
    QPDFObjectHandle map = q.makeIndirectObject(QPDFObjectHandle::newStream(
        &q,
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /S def 1 begincodespacerange "
        "<00> <FF> endcodespacerange 1 beginbfchar <41> <00AD> endbfchar 1 beginbfrange <61> <7A> "
        "<0061> endbfrange endcmap end end"));
    QPDFObjectHandle font =
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    font.replaceKey("/ToUnicode", map);
    QPDFObjectHandle f7 = q.makeIndirectObject(font);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
      page.getObjectHandle().getKey("/Resources").getKey("/Font").replaceKey("/F7", f7);
    }
    QPDFWriter w(q, m_tree.Linux(name + ".tmp").c_str());
    w.setStaticID(true);
    w.write();
    std::rename(m_tree.Linux(name + ".tmp").c_str(), m_tree.Linux(name).c_str());
  }
  // A file of the tree (or copied there) opened through the document wrapper.
  PDDoc OpenFile(const std::string& name) {
    auto doc = std::make_unique<CAcrobatDoc>();
    EXPECT_TRUE(doc->OpenW(CStringW(m_tree.WindowsW(name).c_str()))) << name;
    m_docs.push_back(std::move(doc));
    return m_docs.back()->m_pdDoc;
  }
  PDDoc OpenFixture(const std::string& fixture) {
    m_tree.Write(fixture, qvtest::ReadBytes(qvtest::DataPath("search/" + fixture)));
    return OpenFile(fixture);
  }
  CAcrobatDoc& Fixture(const std::string& fixture) {
    OpenFixture(fixture);
    return *m_docs.back();
  }
  // Saved into the tree and checked by qpdf; the saved file's path.
  std::string Save(CAcrobatDoc& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
  // The page text of one page as a searcher set up by `configure` builds it.
  template <typename Configure>
  CStringW PageTextOf(PDDoc doc, int page, Configure configure) {
    CTextSearcher searcher;
    configure(searcher);
    searcher.BeginSearch(doc, 4);
    searcher.SearchPage(page);
    return searcher.GetPageText();
  }
  CStringW W(const std::string& relative) const { return CStringW(m_tree.WindowsW(relative).c_str()); }
  CString N(const std::string& relative) const { return CString(m_tree.Windows(relative).c_str()); }

  qvtest::TempTree m_tree;
  std::vector<std::unique_ptr<CAcrobatDoc>> m_docs;
};
