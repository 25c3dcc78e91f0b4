// A contents page made from a document's bookmarks by the host's HTML converter and put in front of it,
// after a cover: pages read by pdftotext, links and bookmarks by QPDF, qpdf --check.
#include "document/AcrobatDoc.h"

#include <map>
#include <sstream>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "DocumentHost.h"

namespace {

struct Links {
  std::set<int> goTo;          // target page indexes of GoTo links on the front pages
  std::set<std::string> uris;  // URIs left on them
};

// Links on the pages from..to - 1.
Links PageLinks(QPDF& q, int from, int to) {
  std::map<QPDFObjGen, int> index;
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  for (size_t i = 0; i < pages.size(); ++i) index[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i);
  Links links;
  for (int p = from; p < to; ++p) {
    for (QPDFAnnotationObjectHelper& a : pages[p].getAnnotations("/Link")) {
      QPDFObjectHandle action = a.getObjectHandle().getKey("/A");
      QPDFObjectHandle dest = a.getObjectHandle().getKey("/Dest");
      if (action.isDictionary() && action.getKey("/S").isName() && action.getKey("/S").getName() == "/URI") {
        links.uris.insert(action.getKey("/URI").getUTF8Value());
      } else {
        if (action.isDictionary()) dest = action.getKey("/D");
        if (dest.isArray() && dest.getArrayNItems() > 0) links.goTo.insert(index[dest.getArrayItem(0).getObjGen()]);
      }
    }
  }
  return links;
}

class ContentsPage : public DocumentHost {
 protected:
  // The outlined fixture opened as m_book; its page count.
  int OpenBook() {
    Copy("rl_outlines_labels.pdf", "book.pdf");
    EXPECT_TRUE(m_book.OpenW(W("book.pdf")));
    return m_book.GetNumPages();
  }
  CAcrobatDoc m_book;
};

TEST_F(ContentsPage, BookmarksListedInFrontAfterTheCoverWithWorkingLinks) {
  Copy("groff_ms_gropdf.pdf", "cover.pdf");  // one page with a web link
  const int ownPages = OpenBook();
  CAcrobatDoc& doc = m_book;
  ASSERT_TRUE(doc.CreateTableOfContents(u"  ", u"<h1>In this book</h1>", u"", u"Table of Contents", W("cover.pdf"), true));
  const int front = doc.GetNumPages() - ownPages;
  EXPECT_EQ(front % 2, 0) << "padded to an even count";
  ASSERT_GE(front, 2);
  ASSERT_TRUE(doc.SaveAsW(W("with contents.pdf")));
  doc.Close();
  EXPECT_TRUE(qvtest::QpdfCheck(L("with contents.pdf")));

  // Cover first, then the list with the bookmarks' titles and their new page numbers.
  const std::string first = qvtest::RunProgram({"pdftotext", "-f", "1", "-l", "1", L("with contents.pdf"), "-"}).output;
  EXPECT_NE(first.find("Pump Station Operating Notes"), std::string::npos);
  const std::string list = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", std::to_string(front),
                                               L("with contents.pdf"), "-"})
                               .output;
  EXPECT_NE(list.find("In this book"), std::string::npos);
  QPDF q;
  q.processFile(L("with contents.pdf").c_str());
  QPDF original;
  original.processFile(L("book.pdf").c_str());
  std::set<int> bookmarkPages;
  std::vector<QPDFOutlineObjectHelper> queue = QPDFOutlineDocumentHelper(original).getTopLevelOutlines();
  std::map<QPDFObjGen, int> originalIndex;
  std::vector<QPDFPageObjectHelper> originalPages = QPDFPageDocumentHelper(original).getAllPages();
  for (size_t i = 0; i < originalPages.size(); ++i) originalIndex[originalPages[i].getObjectHandle().getObjGen()] = static_cast<int>(i);
  while (!queue.empty()) {
    QPDFOutlineObjectHelper item = queue.back();
    queue.pop_back();
    // Word by word: the default style sheet sets dot leaders between them.
    std::istringstream words(item.getTitle());
    for (std::string word; words >> word;) EXPECT_NE(list.find(word), std::string::npos) << item.getTitle();
    const int page = originalIndex[item.getDestPage().getObjGen()];
    bookmarkPages.insert(page + front);
    EXPECT_NE(list.find(std::to_string(page + 1 + front)), std::string::npos) << item.getTitle();
    for (QPDFOutlineObjectHelper& kid : item.getKids()) queue.push_back(kid);
  }
  ASSERT_FALSE(bookmarkPages.empty());
  // Each entry links to its bookmark's page (moved by the pages in front); the cover's web link stays.
  const Links links = PageLinks(q, 1, front);
  EXPECT_EQ(links.goTo, bookmarkPages);
  EXPECT_TRUE(links.uris.empty()) << "no placeholder left";
  EXPECT_EQ(PageLinks(q, 0, 1).uris, (std::set<std::string>{"https://example.com/pumps"}));
  // A first bookmark leads to the front.
  std::vector<QPDFOutlineObjectHelper> top = QPDFOutlineDocumentHelper(q).getTopLevelOutlines();
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front().getTitle(), "Table of Contents");
  EXPECT_EQ(top.front().getDestPage().getObjGen(), QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().getObjGen());
}

TEST_F(ContentsPage, WithoutACoverTheListIsPaddedByABlankPage) {
  const int ownPages = OpenBook();
  CAcrobatDoc& doc = m_book;
  // A cover that does not open is left out; the one page of the list gets a blank page behind it.
  ASSERT_TRUE(doc.CreateTableOfContents(u"", u"", u"", u"", W("no cover.pdf"), true));
  const int front = doc.GetNumPages() - ownPages;
  ASSERT_EQ(front, 2);
  ASSERT_TRUE(doc.SaveAsW(W("plain.pdf")));
  doc.Close();
  EXPECT_TRUE(qvtest::QpdfCheck(L("plain.pdf")));
  const std::string list = qvtest::RunProgram({"pdftotext", "-f", "1", "-l", "1", L("plain.pdf"), "-"}).output;
  EXPECT_NE(list.find("Contents"), std::string::npos);  // the default header
  EXPECT_NE(list.find("Scope"), std::string::npos);
  QPDF q;
  q.processFile(L("plain.pdf").c_str());
  EXPECT_NE(QPDFOutlineDocumentHelper(q).getTopLevelOutlines().front().getTitle(), "");
  const Links links = PageLinks(q, 0, front);
  EXPECT_TRUE(links.uris.empty());  // no placeholder left unresolved
  EXPECT_EQ(links.goTo, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));  // every page has an entry; moved by two
  const std::string blank = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", "2", L("plain.pdf"), "-"}).output;
  EXPECT_EQ(blank.find_first_not_of(" \n\f"), std::string::npos) << blank;

  CAcrobatDoc none;
  EXPECT_FALSE(none.CreateTableOfContents(u"", u"", u"", u"", u"", false));
}

}  // namespace
