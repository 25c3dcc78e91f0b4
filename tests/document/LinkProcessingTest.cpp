// The link walk and what is done with it: rewriting for split outputs, redirecting to appended files,
// listing external references, naming destinations after the text under links, placeholders, shifting
// and removal. Files are written object by object; results are read back through the host and with QPDF.
#include "document/AcrobatDoc.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <qpdf/QPDF.hh>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/NamedDestinations.h"
#include "document/PageSelection.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// A file of `pages` pages (612 x 792), each showing "Go" at (72, 700) and "Go" at (72, 600) in Helvetica 12.
// Page i is object 4 + i; objects of `extra` follow the pages' content streams and are numbered from
// FirstExtra(pages). annots[i] is page i's /Annots array content.
struct LinkedPdf {
  int pages;
  std::map<int, std::string> annots;
  std::vector<std::string> extra;
  std::string catalog;
  // Objects 1 to 3 are the catalog, the page tree and the font, followed by one object for each
  // page and one content stream for each page. With 8 pages, the pages are 4 to 11, the streams 12
  // to 19, and the first extra object is 20.
  static int FirstExtra(int pages) { return 4 + 2 * pages; }
  static std::string Page(int i) { return std::to_string(4 + i) + " 0 R"; }
  // The order of the push_back calls decides the object numbers, and the references in the strings
  // are written to match it. An object added anywhere but at the end shifts the numbers behind it
  // and breaks Page, FirstExtra and the /Contents entries.
  void Write(const std::string& path) const {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += Page(i) + " ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) {
      const auto a = annots.find(i);
      // A page that has no entry in annots gets no /Annots key at all, rather than an empty array.
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents " + std::to_string(4 + pages + i) + " 0 R" +
                        (a == annots.end() ? std::string() : " /Annots [" + a->second + "]") + " >>");
    }
    // The streams need a loop of their own: written together with the pages they would alternate
    // with them, and page i would no longer be object 4 + i.
    for (int i = 0; i < pages; ++i) {
      // Td moves relative to the start of the current line, so "0 -100" takes the second "Go" from
      // y 700 down to 600.
      const std::string content = "BT /F1 12 Tf 72 700 Td (Go) Tj 0 -100 Td (Go) Tj ET";
      objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    for (const std::string& e : extra) objects.push_back(e);
    qvtest::WritePdfObjects(path, objects);
  }
};

// The action is pasted in as raw PDF with its key, so a caller can pass any entry. The border
// width of 1 is there to be compared later, when a link must come through unchanged.
std::string Link(const std::string& rect, const std::string& action) {
  return "<< /Type /Annot /Subtype /Link /Rect [" + rect + "] /Border [0 0 1] " + action + " >>";
}

class LinkProcessing : public DocumentHost {
 protected:
  // The link's action after the document was saved and read back by QPDF.
  static QPDFObjectHandle SavedLinkAction(QPDF& pdf, int page, int index) {
    // The index counts through the whole /Annots array, so annotations other than links take up a
    // place as well.
    QPDFObjectHandle at = pdf.getAllPages().at(page);
    return at.getKey("/Annots").getArrayItem(index).getKey("/A");
  }
  // Packs two kinds of destination into one number. A page reference gives the index of that page
  // in the file, or -1 if no page matches; a plain page number, as used for a page in another
  // file, gives -100 minus that number. Page number 5 becomes -105, which can't be mistaken for a
  // local page.
  static int PageIndex(QPDF& pdf, QPDFObjectHandle dest) {
    const auto pages = pdf.getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].getObjGen() == dest.getArrayItem(0).getObjGen()) return static_cast<int>(i);
    }
    return dest.getArrayItem(0).isInteger() ? -100 - dest.getArrayItem(0).getIntValueAsInt() : -1;
  }
  // Saves through the host, then has qpdf check the structure of the file before a test looks into
  // it. The Linux path is returned because QPDF opens the file directly.
  std::string Save(CAcrobatDoc& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name))) << qvtest::RunProgram({"qpdf", "--check", L(name)}).output;
    return L(name);
  }
};

struct Visit {
  int page, index;
  bool first;
  // Lets a whole walk be compared as one vector, so order and repeats count as well as the visits
  // themselves.
  bool operator==(const Visit& o) const { return page == o.page && index == o.index && first == o.first; }
};

struct WalkRecord {
  std::vector<Visit> visits;
  // No page has the index -1, so the default lets a walk run to its end.
  int stopOnPage = -1;
};

bool RecordLinkProc(int page, int index, bool first, PDAnnot, void* data) {
  auto* record = static_cast<WalkRecord*>(data);
  record->visits.push_back({page, index, first});
  // Returning false ends the whole walk, not just the current page; the visit has been recorded by
  // then, so the stopping link is included.
  return page != record->stopOnPage;
}

// A page filter: false leaves out the links of page 4 while the walk goes on with the pages after
// it.
bool SkipPageFourProc(int page, void*) { return page != 4; }

TEST_F(LinkProcessing, TheWalkVisitsSelectedPagesFromTheirLastLinkAndStopsWhenAsked) {
  // Every page: a link, a note (not visited), a link.
  LinkedPdf pdf{8, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(8);
  pdf.extra = {Link("70 690 100 715", "/A << /S /URI /URI (https://example.org) >>"),
               "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (note) >>",
               Link("70 590 100 615", "/A << /S /URI /URI (https://example.org/2) >>")};
  const std::string refs = std::to_string(first) + " 0 R " + std::to_string(first + 1) + " 0 R " +
                           std::to_string(first + 2) + " 0 R";
  // The pages share the same three annotation objects, so each has links at index 0 and 2 with the
  // note between them.
  for (int i = 0; i < 8; ++i) pdf.annots[i] = refs;
  pdf.Write(L("walk.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("walk.pdf")));

  CPageSelection odd;
  odd.PageSelection = 2;
  odd.FirstPage = 0;
  odd.LastPage = -1;
  // The range from 0 to -1 covers the whole file, and the subset keeps pages 0, 2, 4 and 6. The
  // filter then takes out page 4, which leaves three pages with two links each.
  odd.PageSubset = 1;
  WalkRecord record;
  ASSERT_TRUE(doc.ProcessLinks(odd, RecordLinkProc, SkipPageFourProc, &record));
  // The index is the place in the annotation array, so the skipped note shows up as a jump from 2
  // to 0. The flag is set for the first link visited on a page, which is the last one in the
  // array.
  const std::vector<Visit> expected = {{0, 2, true}, {0, 0, false}, {2, 2, true}, {2, 0, false},
                                       {6, 2, true}, {6, 0, false}};
  EXPECT_EQ(record.visits, expected);

  CPageSelection all;
  WalkRecord stopped;
  stopped.stopOnPage = 3;
  // Being stopped by the callback is not a failure: the walk still returns true.
  ASSERT_TRUE(doc.ProcessLinks(all, RecordLinkProc, nullptr, &stopped));
  ASSERT_FALSE(stopped.visits.empty());
  EXPECT_EQ(stopped.visits.back().page, 3);
  // Pages 0 to 2 give two visits each, and page 3 gives one before the walk stops: 3 * 2 + 1 = 7.
  EXPECT_EQ(stopped.visits.size(), 7u);

  CPageSelection beyond;
  beyond.PageSelection = 2;
  // The pages run from 0 to 7, so this range is empty and the walk reports false without a single
  // callback.
  beyond.FirstPage = 8;
  WalkRecord none;
  EXPECT_FALSE(doc.ProcessLinks(beyond, RecordLinkProc, nullptr, &none));
  EXPECT_TRUE(none.visits.empty());
}

TEST_F(LinkProcessing, SplitLinksLeadToTheirPagesInThisOrAnotherOutputOrBackToTheSource) {
  // In place: page 0 is the leading page, output 0 holds pages 1-2, output 1 page 3, pages 4-5 go nowhere.
  LinkedPdf pdf{6, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(6);
  pdf.extra = {Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(2) + " /XYZ 72 500 0] >>"),
               Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(3) + " /Fit] >>"),
               Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(5) + " /Fit] >>"),
               Link("0 0 10 10", "/A << /S /URI /URI (https://example.org) >>")};
  for (int i = 0; i < 4; ++i) pdf.annots[1] += std::to_string(first + i) + " 0 R ";
  pdf.Write(L("split.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("split.pdf")));
  CGroupOfPageRangesArray groups;
  groups.SetSize(2);
  // The arguments are the first page and the number of pages: (1, 2) covers pages 1 and 2, and (3,
  // 1) below covers page 3 alone.
  groups[0].AddRange(1, 2, 0);
  groups[0].Filename = u"a.pdf";
  groups[1].AddRange(3, 1, 0);
  groups[1].Filename = u"b.pdf";
  // This object stands on the same PDDoc as doc, so the rewritten links land in doc itself and doc
  // is the one to save.
  CAcrobatDoc out(doc.m_pdDoc, true);
  ASSERT_TRUE(doc.AdjustLinks(out, 0, groups));
  QPDF saved;
  saved.processFile(Save(doc, "split-out.pdf").c_str());
  QPDFObjectHandle local = SavedLinkAction(saved, 1, 0);
  EXPECT_EQ(local.getKey("/S").getName(), "/GoTo");
  EXPECT_EQ(PageIndex(saved, local.getKey("/D")), 2);  // position 1, behind the leading page
  EXPECT_EQ(local.getKey("/D").getArrayItem(3).getNumericValue(), 500);
  QPDFObjectHandle other = SavedLinkAction(saved, 1, 1);
  EXPECT_EQ(other.getKey("/S").getName(), "/GoToR");
  // Page 3 of the source is the first page of output 1, so the link names page 0 there: -100 - 0.
  EXPECT_EQ(PageIndex(saved, other.getKey("/D")), -100);
  QPDFObjectHandle source = SavedLinkAction(saved, 1, 2);
  EXPECT_EQ(source.getKey("/S").getName(), "/GoToR");
  // Page 5 is in neither group, so the link goes back to the source file under its old number:
  // -100 - 5.
  EXPECT_EQ(PageIndex(saved, source.getKey("/D")), -105);
  EXPECT_EQ(SavedLinkAction(saved, 1, 3).getKey("/S").getName(), "/URI");
}

TEST_F(LinkProcessing, ANextPageLinkFollowsTheSourceOrderIntoTheOutput) {
  // Output 0 is made of source pages 10-19; its copy holds a leading page and a NextPage link on page 3.
  LinkedPdf source{20, {}, {}, ""};
  source.Write(L("twenty.pdf"));
  // A GoTo to a page of the output itself does not resolve in the source and stays as it is.
  LinkedPdf output{11, {}, {Link("0 0 10 10", "/A << /S /Named /N /NextPage >>"),
                            Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(5) + " /Fit] >>")}, ""};
  // Both links sit on page 3 of the output: the NextPage link at index 0 and the GoTo link at
  // index 1.
  output.annots[3] = std::to_string(LinkedPdf::FirstExtra(11)) + " 0 R " + std::to_string(LinkedPdf::FirstExtra(11) + 1) + " 0 R";
  output.Write(L("output.pdf"));
  CAcrobatDoc doc, out;
  ASSERT_TRUE(doc.OpenW(W("twenty.pdf")));
  ASSERT_TRUE(out.OpenW(W("output.pdf")));
  CGroupOfPageRangesArray groups;
  groups.SetSize(1);
  // Ten pages from page 10 on; with the leading page this makes the 11 pages of the output file.
  groups[0].AddRange(10, 10, 0);
  ASSERT_TRUE(doc.AdjustLinks(out, 0, groups));
  QPDF saved;
  saved.processFile(Save(out, "output-out.pdf").c_str());
  QPDFObjectHandle next = SavedLinkAction(saved, 3, 0);
  EXPECT_EQ(next.getKey("/S").getName(), "/GoTo");
  // Page 3 of the output is position 2 behind the leading page, which is source page 12. The next
  // source page is 13, at position 3 of the group, and so page 4 of the output.
  EXPECT_EQ(PageIndex(saved, next.getKey("/D")), 4);
  EXPECT_EQ(PageIndex(saved, SavedLinkAction(saved, 3, 1).getKey("/D")), 5);
}

TEST_F(LinkProcessing, ReferencesAreListedAndLinksToAppendedFilesLeadToTheirPages) {
  // The two targets are real files, and one has its extension in capitals so that the comparison
  // of names can be tried with other letter case.
  Copy("rl_invoice.pdf", "Other.PDF");
  Copy("rl_invoice.pdf", "notes.pdf");
  LinkedPdf pdf{8, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(8);
  pdf.extra = {Link("0 0 10 10", "/A << /S /GoToR /F (Other.PDF) /D [2 /Fit] >>"),
               Link("0 0 10 10", "/A << /S /Launch /F (notes.pdf) >>"),
               Link("0 0 10 10", "/A << /S /URI /URI (https://example.org/x) >>"),
               "<< /Type /Outlines /First " + std::to_string(first + 4) + " 0 R /Last " + std::to_string(first + 4) +
                   " 0 R /Count 1 >>",
               "<< /Title (other) /Parent " + std::to_string(first + 3) +
                   " 0 R /A << /S /GoToR /F (Other.PDF) /D [1 /Fit] >> >>"};
  pdf.catalog = "/Outlines " + std::to_string(first + 3) + " 0 R";
  pdf.annots[1] = std::to_string(first) + " 0 R " + std::to_string(first + 1) + " 0 R " + std::to_string(first + 2) + " 0 R";
  pdf.Write(L("refs.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("refs.pdf")));
  // (Letter case counts for the files on this system; the references compare without it.)

  CExternalReferenceArray references;
  ASSERT_TRUE(doc.GetExternalReferences(references));
  ASSERT_EQ(references.GetSize(), 3);
  // Each pair is Kind and Index: the GoToR link at index 0, the Launch link at index 1, then the
  // GoToR bookmark, which has no place on a page and gets -1. The URI link names no file and is
  // left out.
  const std::vector<std::tuple<int, int>> kinds = {{2, 0}, {3, 1}, {2, -1}};
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(references[i].Kind, std::get<0>(kinds[i])) << i;
    EXPECT_EQ(references[i].Index, std::get<1>(kinds[i])) << i;
    EXPECT_EQ(references[i].AppendedAtPage, -1);
    EXPECT_FALSE(references[i].Description.IsEmpty());
  }
  EXPECT_EQ(references[0].File, W("Other.PDF"));

  // Other.PDF appended at page 3 (named in other letter case); notes.pdf not appended.
  CExternalReferenceArray appended;
  CExternalReference other;
  other.File = W("other.pdf");
  // Page numbers in the old destinations are added to this one: the link to page 2 of Other.PDF
  // leads to 3 + 2 = 5, the bookmark to page 1 leads to 3 + 1 = 4.
  other.AppendedAtPage = 3;
  appended.Add(other);
  int links = 0, bookmarks = 0;
  ASSERT_TRUE(doc.RedirectLinksToAppendedFiles(appended, links, bookmarks));
  EXPECT_EQ(links, 1);
  EXPECT_EQ(bookmarks, 1);
  QPDF saved;
  saved.processFile(Save(doc, "refs-out.pdf").c_str());
  QPDFObjectHandle redirected = SavedLinkAction(saved, 1, 0);
  EXPECT_EQ(redirected.getKey("/S").getName(), "/GoTo");
  EXPECT_EQ(PageIndex(saved, redirected.getKey("/D")), 5);
  // Its file is not among the appended ones, so the link keeps its action and is not counted.
  EXPECT_EQ(SavedLinkAction(saved, 1, 1).getKey("/S").getName(), "/Launch");
  QPDFObjectHandle mark = saved.getRoot().getKey("/Outlines").getKey("/First").getKey("/A");
  EXPECT_EQ(PageIndex(saved, mark.getKey("/D")), 4);
}

TEST_F(LinkProcessing, GoToLinksAreNamedAfterTheTextUnderThem) {
  // Two links over "Go" to different pages, one over nothing, one named already.
  LinkedPdf pdf{3, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(3);
  pdf.extra = {Link("70 695 95 712", "/A << /S /GoTo /D [" + LinkedPdf::Page(1) + " /Fit] >>"),
               Link("70 595 95 612", "/A << /S /GoTo /D [" + LinkedPdf::Page(2) + " /Fit] >>"),
               Link("300 300 320 320", "/A << /S /GoTo /D [" + LinkedPdf::Page(2) + " /XYZ 0 400 0] >>"),
               Link("400 300 420 320", "/A << /S /GoTo /D (kept) >>"),
               "<< /Names [(kept) [" + LinkedPdf::Page(0) + " /Fit]] >>"};
  // The name "kept" has to exist before the conversion, so that the fourth link already leads to a
  // named destination.
  pdf.catalog = "/Names << /Dests " + std::to_string(first + 4) + " 0 R >>";
  for (int i = 0; i < 4; ++i) pdf.annots[0] += std::to_string(first + i) + " 0 R ";
  pdf.Write(L("names.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("names.pdf")));
  LinkNameCounts counts;
  ASSERT_TRUE(doc.ConvertLinksToNamedDests(CPageSelection(), counts));
  EXPECT_EQ(counts.Links, 4);
  // The three links with explicit destinations are converted; the fourth only adds to
  // AlreadyNamed.
  EXPECT_EQ(counts.Converted, 3);
  EXPECT_EQ(counts.AlreadyNamed, 1);
  // The walk goes from the last link: the lower "Go" is named first.
  const std::vector<std::pair<const char16_t*, int>> names = {{u"Go", 2}, {u"Go+", 1}, {u"Page 3", 2}, {u"kept", 0}};
  for (const auto& [name, page] : names) {
    int found = -1;
    EXPECT_TRUE(GetNamedDestinationPageIndexW(doc.m_pdDoc, name, found)) << CString(CStringW(name));
    EXPECT_EQ(found, page) << CString(CStringW(name));
  }
  QPDF saved;
  saved.processFile(Save(doc, "names-out.pdf").c_str());
  // The links now hold the name as a string in place of the page array, and index 1 is the lower
  // link, which was visited first.
  EXPECT_EQ(SavedLinkAction(saved, 0, 1).getKey("/D").getUTF8Value(), "Go");
  EXPECT_EQ(SavedLinkAction(saved, 0, 0).getKey("/D").getUTF8Value(), "Go+");
}

TEST_F(LinkProcessing, OnlyAddressesEndingInAPlaceholderTakeABookmarksAction) {
  LinkedPdf pdf{3, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(3);
  const int mark = first + 1;  // before the file is written
  pdf.extra = {"<< /Type /Outlines /First " + std::to_string(mark) + " 0 R /Last " + std::to_string(mark) +
                   " 0 R /Count 1 >>",
               "<< /Title (target) /Parent " + std::to_string(first) + " 0 R /A << /S /GoTo /D [" +
                   LinkedPdf::Page(2) + " /Fit] >> >>",
               Link("0 0 10 10", "/A << /S /URI /URI (https://example.org/placeholder) >>"),
               Link("0 0 10 10", "/A << /S /URI /URI (https://example.org/aaaa12/report) >>"),
               Link("0 0 10 10", "/A << /S /URI /URI (https://example.org/aaaa999) >>")};
  pdf.catalog = "/Outlines " + std::to_string(first) + " 0 R";
  for (int i = 2; i < 5; ++i) pdf.annots[0] += std::to_string(first + i) + " 0 R ";
  pdf.Write(L("placeholders.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("placeholders.pdf")));
  PDDoc pd = doc.m_pdDoc;
  // The written file numbers its objects anew: the first link gets the bookmark's number as it stands.
  PDBookmark root{};
  // The number has to be read from the open document; the one computed in mark is good only for
  // the references inside the written file.
  const int number = CAcrobatBookmark(PDBookmarkGetFirstChild(doc.GetBookmarkRoot(root))).GetObjectNumber();
  ASSERT_GT(number, 0);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  PDAnnot link{};
  page.GetAnnot(link, 0);
  // The address is set before the walk and ends in the bookmark's object number, which is what
  // ResolvePlaceholderLinkProc looks up.
  ASSERT_TRUE(CAcrobatAction(PDLinkAnnotGetAction(link), pd).SetURIW(CStringW(u"https://example.org/aaaa") +
                                                                      CStringW(std::to_string(number).c_str())));
  // The callback gets the address of a PDDoc as its data, so pd has to stay alive until the walk
  // is over.
  ASSERT_TRUE(doc.ProcessLinks(CPageSelection(), ResolvePlaceholderLinkProc, nullptr, &pd));
  QPDF saved;
  saved.processFile(Save(doc, "placeholders-out.pdf").c_str());
  QPDFObjectHandle firstPage = saved.getAllPages().at(0);
  QPDFObjectHandle annots = firstPage.getKey("/Annots");
  QPDFObjectHandle taken = annots.getArrayItem(0);
  EXPECT_EQ(taken.getKey("/A").getKey("/S").getName(), "/GoTo");
  // The bookmark leads to page 2, so a link that took over its action does the same.
  EXPECT_EQ(PageIndex(saved, taken.getKey("/A").getKey("/D")), 2);
  QPDFObjectHandle untouched = annots.getArrayItem(1);
  // Here text follows the digits, so the address doesn't count as a placeholder and the link keeps
  // both its action and its border.
  EXPECT_EQ(untouched.getKey("/A").getKey("/URI").getUTF8Value(), "https://example.org/aaaa12/report");
  EXPECT_EQ(untouched.getKey("/Border").getArrayItem(2).getNumericValue(), 1);
  // This address does end like a placeholder, but 999 leads to no bookmark in this small file, so
  // the link loses its action.
  EXPECT_FALSE(annots.getArrayItem(2).hasKey("/A"));
}

TEST_F(LinkProcessing, ShiftedLinksMoveWithinTheDocumentAndRemovalKeepsOtherAnnotations) {
  LinkedPdf pdf{6, {}, {}, ""};
  const int first = LinkedPdf::FirstExtra(6);
  pdf.extra = {Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(2) + " /Fit] >>"),
               Link("0 0 10 10", "/A << /S /GoTo /D [" + LinkedPdf::Page(5) + " /Fit] >>"),
               "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (note) >>",
               "<< /Type /Annot /Subtype /FileAttachment /Rect [30 0 50 20] /FS << /Type /Filespec /F (a.txt) >> >>"};
  for (int i = 0; i < 4; ++i) pdf.annots[0] += std::to_string(first + i) + " 0 R ";
  pdf.Write(L("shift.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("shift.pdf")));
  // The shift is 1 and the last valid page index is 5. A link to page 2 moves to 3, while one to
  // page 5 would reach 6 and stays at 5.
  CLinkShiftContext shift{1, 5, doc.m_pdDoc};
  ASSERT_TRUE(doc.ProcessLinks(CPageSelection(), ShiftLinkProc, nullptr, &shift));
  QPDF shifted;
  shifted.processFile(Save(doc, "shift-out.pdf").c_str());
  EXPECT_EQ(PageIndex(shifted, SavedLinkAction(shifted, 0, 0).getKey("/D")), 3);
  EXPECT_EQ(PageIndex(shifted, SavedLinkAction(shifted, 0, 1).getKey("/D")), 5);  // 6 is past the last page

  CAcrobatDoc again;
  // The file is opened afresh because the links of the first document have been shifted already;
  // it was saved under another name, so this one is unchanged.
  ASSERT_TRUE(again.OpenW(W("shift.pdf")));
  ASSERT_TRUE(again.RemoveLinksAndAttachments());
  QPDF removed;
  removed.processFile(Save(again, "removed.pdf").c_str());
  QPDFObjectHandle page = removed.getAllPages().at(0);
  QPDFObjectHandle annots = page.getKey("/Annots");
  // Of four annotations, the two links and the file attachment go, and the note is the one that
  // stays.
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Subtype").getName(), "/Text");
}

}  // namespace
