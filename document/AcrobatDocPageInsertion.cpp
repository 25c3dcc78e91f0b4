// Adding pages to a document: pages of another document or file, blank pages, pages of text lines, copies
// of a page, pages rebuilt from another page's elements; pages replaced from another document; private
// page marks; a merge's folder bookmarks.
#include "document/AcrobatDoc.h"

#include "document/AcrobatAction.h"
#include "document/BookmarkWalks.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Pages of a document without any: 612 by 828 points.
const ASFixedRect kBlankPageBox{0, 0, Int32ToFixed(612), Int32ToFixed(828)};

// The host call with the source's pages from `first`: nothing (and true) from past the source's end, a
// count reaching past it cut; false when the host raised.
template <class HostCall>
bool CopySourcePages(CAcrobatDoc& source, int first, int count, HostCall call) {
  const int n = source.GetNumPages();
  if (first >= n) return true;
  // With 10 pages, first 7 and count 5 would end at index 11, so count becomes 3.
  if (first + count - 1 >= n) count = n - first;
  bool ok = false;
  DURING
    call(source.m_pdDoc, first, count);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

}  // namespace

bool CAcrobatDoc::InsertPages(CAcrobatDoc& source, int after, int firstSourcePage, int count) {
  return InsertPagesWithFlags(source, after, firstSourcePage, count, 0);
}

// True does not prove that a page was added, since a start past the source's end copies nothing.
// Without an open document the host is not called.
bool CAcrobatDoc::InsertPagesWithFlags(CAcrobatDoc& source, int after, int firstSourcePage, int count, ASUns16 flags) {
  return m_pdDoc && CopySourcePages(source, firstSourcePage, count, [&](PDDoc from, int first, int n) {
    PDDocInsertPages(m_pdDoc, after, from, first, n, flags, nullptr, nullptr, nullptr, nullptr);
  });
}

// Pages are exchanged in place, so the page count stays the same. The count is cut to the source's
// end but not to this document's, so the replaced range must fit here.
bool CAcrobatDoc::ReplacePages(CAcrobatDoc& source, int firstPage, int firstSourcePage, int count) {
  return m_pdDoc && CopySourcePages(source, firstSourcePage, count, [&](PDDoc from, int first, int n) {
    PDDocReplacePages(m_pdDoc, firstPage, from, first, n, false, nullptr, nullptr, nullptr, nullptr);
  });
}

// If the file cannot be opened, the result is false before this document is touched.
bool CAcrobatDoc::ReplacePagesFromFile(const char* path, int firstPage, int firstSourcePage, int count) {
  CAcrobatDoc source;
  if (!source.Open(path)) return false;
  return ReplacePages(source, firstPage, firstSourcePage, count);
}

bool CAcrobatDoc::InsertFile(const char* path, int after, int firstSourcePage, int count) {
  CAcrobatDoc source;
  if (!source.Open(path)) return false;
  return InsertPages(source, after, firstSourcePage, count);
}

// Takes the whole file but puts it behind the page given by after, which need not be the last one.
bool CAcrobatDoc::AppendFile(const char* path, int after) {
  CAcrobatDoc source;
  if (!source.Open(path)) return false;
  return InsertPages(source, after, 0, source.GetNumPages());
}

// An index outside the document, negative ones included, means the end; DeletePageList relies on
// this when it passes -1. The new page takes the crop box of the page before it.
bool CAcrobatDoc::InsertBlankPage(int after) {
  const int count = GetNumPages();
  if (after < 0 || after >= count) after = count - 1;
  CAcrobatPage page;
  if (count == 0) return CreatePage(page, -1, kBlankPageBox);
  ASFixedRect box{};
  {
    CAcrobatPage neighbour;
    if (!GetPage(neighbour, after) || !neighbour.GetCropBox(box)) return false;
  }
  return CreatePage(page, after, box);
}

// Differs from InsertBlankPage for negative values: -1 puts the page in front of the first one
// instead of at the end.
bool CAcrobatDoc::InsertBlankPageEx(int after) {
  const int count = GetNumPages();
  if (after < 0) {
    after = -1;
  } else if (after >= count) {
    after = count - 1;
  }
  CAcrobatPage page;
  if (count == 0) return CreatePage(page, -1, kBlankPageBox);
  ASFixedRect box{};
  {
    CAcrobatPage neighbour;
    // In front of the first page there is no preceding neighbour, so page 0 lends its size.
    if (!GetPage(neighbour, after < 0 ? 0 : after) || !neighbour.GetCropBox(box)) return false;
  }
  return CreatePage(page, after, box);
}

// Creates the document if there is none; the page count less one is then -1, which puts the page
// first. The left margin is 10 points, whatever the unnamed parameter holds.
bool CAcrobatDoc::AppendTextPage(const CStringArray& lines, const ASFixedRect& mediaBox, ASFixed, ASFixed y) {
  if (!m_pdDoc && !CreateNew()) return false;
  CAcrobatPage page;
  if (!CreatePage(page, GetNumPages() - 1, mediaBox)) return false;
  return page.AddTextLines(Int32ToFixed(10), y, lines);
}

// The wide-character counterpart, with the same placement and margin.
bool CAcrobatDoc::AppendTextPageW(const CStringWArray& lines, const ASFixedRect& mediaBox, ASFixed, ASFixed y) {
  if (!m_pdDoc && !CreateNew()) return false;
  CAcrobatPage page;
  if (!CreatePage(page, GetNumPages() - 1, mediaBox)) return false;
  return page.AddTextLinesW(Int32ToFixed(10), y, lines);
}

// The new page is made first, then gets rotation and page entries, then content and annotations.
// If a later step fails, the new page stays in the document.
bool CAcrobatDoc::CopyPageContents(int after, int sourcePage) {
  if (!m_pdDoc) return false;
  CAcrobatPage source;
  if (!GetPage(source, sourcePage)) return false;
  ASFixedRect mediaBox{};
  if (!source.GetMediaBox(mediaBox)) return false;
  CAcrobatPage copy;
  if (!CreatePage(copy, after, mediaBox)) return false;
  bool ok = false;
  DURING
    PDPageSetRotate(copy.GetPage(), source.GetRotate());
    // Transition and display duration are page entries the copy takes as they are.
    CosObj from = PDPageGetCosObj(source.GetPage());
    CosObj to = PDPageGetCosObj(copy.GetPage());
    for (const char* key : {"Trans", "Dur"}) {
      CosObj value = CosDictGet(from, ASAtomFromString(key));
      // An entry the source lacks reads as null and is not written. The value is copied rather
      // than shared, so changing one page's entry leaves the other's alone.
      if (CosObjGetType(value) != CosNull) CosDictPut(to, ASAtomFromString(key), CosObjCopy(value, GetCosDoc(), true));
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok && copy.CopyContentAndAnnotsFrom(source, mediaBox, true);
}

bool CAcrobatDoc::CopyPageElementsToNewPage(CAcrobatDoc& source, int after, int sourcePage) {
  if (!m_pdDoc || !source.m_pdDoc) return false;
  CAcrobatPage from;
  if (!source.GetPage(from, sourcePage)) return false;
  ASFixedRect mediaBox{};
  CAcrobatPage page;
  if (!from.GetMediaBox(mediaBox) || !CreatePage(page, after, mediaBox)) return false;
  const int n = from.GetNumElements();
  for (int i = 0; i < n; ++i) {
    CAcrobatElement element;
    from.GetElement(i, element);
    // Adding behind position i - 1 keeps the stacking order: element 0 goes in front, element 1
    // behind it, and so on.
    page.AddElement(i - 1, element);
  }
  // The added elements reach the page itself only with this commit.
  page.CommitContent();
  return true;
}

// endPage is not included: 2 and 5 mark pages 2, 3 and 4. The first failure stops the loop, and
// pages marked before it keep their string.
bool CAcrobatDoc::SetPagesPrivateString(int firstPage, int endPage, const CString& text) {
  for (int i = firstPage; i < endPage; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) return false;
    if (!page.SetPrivateString(text.GetString())) return false;
  }
  return true;
}

void CAcrobatDoc::AddBookmarkAtLevel(const CString& title, int level, int page) {
  if (!m_pdDoc) return;
  PDBookmark parent = LastBookmarkAtDepth(PDDocGetBookmarkRoot(m_pdDoc), level);
  PDBookmark added = PDBookmarkAddNewChild(parent, "");
  // With a page outside the document, such as -1, the bookmark gets no action and serves as a
  // plain heading.
  if (page >= 0 && page < GetNumPages()) {
    PDViewDestination dest = CreateViewDestination(m_pdDoc, page, ASAtomFromString("XYZ"), nullptr, 0);
    PDBookmarkSetAction(added, PDActionNewFromDest(m_pdDoc, dest, m_pdDoc));
    // The destination is needed just to build the action, so it is destroyed once the action is
    // set.
    PDViewDestDestroy(dest);
  }
  PDBookmarkSetTitle(added, title.GetString(), title.GetLength());
}
