// Removing and reordering pages: deletion by range, list, map or page anchors (optionally leaving stub
// pages), single moves, interleaving, reversal, and removal of every bookmark. A document never ends up without a page.
#include <algorithm>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/PageAnchors.h"
#include "foundation/ProgressPump.h"
#include "page/AcrobatPage.h"
#include "page/TextStamp.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Deletes and reorders pages by zero-based index through the host. Anchor deletion resolves its
// references into a page map, the map becomes a rising list, and the list is deleted from its end
// so that the remaining indices stay valid. The range moves advance a target position as pages are
// placed. Where a call sits between DURING and HANDLER, an error raised by the host becomes a
// false result, and changes made before it remain.
const char kAllPagesDeletedText[] = "All pages from this document have been deleted";

// Plain 0-degree filled text centred on the page.
void DrawCentredText(PDDoc doc, int page, const CStringW& text, int fontSize) {
  CTextStamp stamp(fontSize);
  stamp.SetTextW(text);
  stamp.RenderMode = 0;
  stamp.Angle = 0;
  stamp.FontSize = fontSize;
  stamp.DrawOnPage(doc, page, false);
}

}  // namespace

// Both ends are included, so first equal to last removes one page.
bool CAcrobatDoc::DeletePages(int first, int last) {
  if (!m_pdDoc) return false;
  bool ok = false;
  DURING
    PDDocDeletePages(m_pdDoc, first, last, nullptr, nullptr);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

// The list must rise and hold no duplicates when pages are really deleted. For 2 and 5, page 5
// goes first and page 2 keeps its number; the other way round, page 5 would have become 4. Stubs
// leave the numbering alone, so order does not matter there.
bool CAcrobatDoc::DeletePageList(const CDWordArray& pages, bool showProgress, bool replaceWithStub, const WCHAR* stubText) {
  if (!m_pdDoc) return false;
  const ProgressOperation progress(showProgress ? GetProgressMonitor() : nullptr, m_pProgressClientData,
                                   static_cast<ASInt32>(pages.GetSize()), "Deleting pages...");
  bool ok = false;
  DURING
    for (INT_PTR k = pages.GetSize() - 1; k >= 0; --k) {
      const int p = static_cast<int>(pages[k]);
      // The page count is read afresh because it shrinks during the loop; indices outside it are
      // passed over.
      if (p < 0 || p >= GetNumPages()) continue;
      if (showProgress) StepProgress(static_cast<ASInt32>(pages.GetSize() - k));
      if (!replaceWithStub) {
        // The host keeps one page: the last one goes only after a notice page took its place.
        if (GetNumPages() == 1) {
          // With one page left, p is 0. The blank page is appended as page 1, receives the notice,
          // and becomes page 0 after the deletion below.
          InsertBlankPage(-1);
          DrawCentredText(m_pdDoc, 1, CStringW(kAllPagesDeletedText), 16);
        }
        PDDocDeletePages(m_pdDoc, p, p, nullptr, nullptr);
        continue;
      }
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      page.Clear();
      page.CommitContent();
      // The emptied content is committed and the page closed before the text is drawn, since the
      // drawing reaches the page again through the document. Without a stub text the page stays
      // empty.
      page.Close();
      if (stubText && *stubText) DrawCentredText(m_pdDoc, p, CStringW(stubText), 12);
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

// Walking the page numbers instead of the map yields the rising, duplicate-free list that
// DeletePageList needs. Keys outside the document drop out, and the mapped values are ignored.
bool CAcrobatDoc::DeletePagesInMap(const CPageIndexMap& pages, bool showProgress) {
  CDWordArray list;
  const int count = GetNumPages();
  for (int i = 0; i < count; ++i) {
    int value = 0;
    if (pages.Lookup(i, value)) list.Add(static_cast<DWORD>(i));
  }
  return DeletePageList(list, showProgress, false, nullptr);
}

// All anchors are resolved before the first deletion, so they refer to the original numbering. A
// bad anchor adds a message and the remaining pairs go on; deletedCount is the drop in the page
// count.
bool CAcrobatDoc::DeletePagesByAnchors(const CArray<CPageAnchorPair>& pairs, int& deletedCount, CStringWArray& errors) {
  deletedCount = 0;
  errors.RemoveAll();
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  CPageIndexMap marked;
  auto invalid = [&](const CString& anchor) {
    CStringW message;
    message.Format(u"Invalid page reference: %s", CStringW(anchor).GetString());
    errors.Add(message);
  };
  auto mark = [&](int from, int to) {
    // Accepts the ends in either order and cuts the range to the document.
    for (int i = std::max(0, std::min(from, to)); i <= std::max(from, to) && i < count; ++i) marked[i] = 1;
  };
  for (INT_PTR k = 0; k < pairs.GetSize(); ++k) {
    const CPageAnchorPair& pair = pairs[k];
    int from = -1, to = -1;
    if (!ResolvePageAnchor(pair.From, from)) {
      invalid(pair.From);
      continue;
    }
    if (pair.To.IsEmpty()) {
      if (from < 0 || from >= count) {
        invalid(pair.From);
      } else {
        mark(from, from);
      }
      continue;
    }
    if (!ResolvePageAnchor(pair.To, to)) {
      invalid(pair.To);
      continue;
    }
    // A range reaching outside is reported, yet its inner part is still marked: in 10 pages, 7 to
    // 12 gives a message and marks 7, 8 and 9.
    if (from < 0 || from >= count || to < 0 || to >= count) invalid(pair.To);
    mark(from, to);
  }
  const bool ok = DeletePagesInMap(marked, false);
  deletedCount = count - GetNumPages();
  return ok;
}

// No handler here, so an error raised by the host reaches the caller.
void CAcrobatDoc::MovePage(int after, int page) {
  if (m_pdDoc) PDDocMovePage(m_pdDoc, after, page);
}

// Interleaves a later run of pages into the earlier ones. For A B C D E F with start -1, step 1,
// firstPage 3, lastPage 5 and one page per group, D goes behind A and E behind B, giving A D B E C
// F.
bool CAcrobatDoc::MovePageRange(int start, int step, int firstPage, int lastPage, int pagesPerGroup) {
  if (!m_pdDoc) return false;
  int target = start + step;
  int source = firstPage;
  bool ok = false;
  DURING
    while (target + 1 < source && source <= lastPage) {
      for (int moved = 0; moved < pagesPerGroup && source <= lastPage && target + 1 < source; ++moved) {
        PDDocMovePage(m_pdDoc, target, source);
        ++source;
        ++target;
      }
      target += step;
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

// Reverses the range, both ends included: the page at last is taken repeatedly and set behind
// those already placed. A B C D becomes D A B C, D C A B, then D C B A. With first 0, the first
// target is -1, the host's position before page one.
bool CAcrobatDoc::MovePages(int first, int last) {
  if (!m_pdDoc || first < 0 || last >= GetNumPages()) return false;
  bool ok = false;
  DURING
    for (int j = 0; j < last - first; ++j) PDDocMovePage(m_pdDoc, first - 1 + j, last);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

// The same reversal as MovePages, counted from 1 to suit the progress display; first + k - 2
// equals first - 1 for the first move.
bool CAcrobatDoc::MovePagesWithProgress(int first, int last) {
  if (!m_pdDoc || first < 0 || last >= GetNumPages()) return false;
  const int n = last - first;
  const ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, n, "Moving pages...");
  bool ok = false;
  DURING
    for (int k = 1; k <= n; ++k) {
      StepProgress(k);
      PDDocMovePage(m_pdDoc, first + k - 2, last);
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

void CAcrobatDoc::RemoveAllBookmarks() {
  if (!m_pdDoc) return;
  DURING
    PDBookmark root = PDDocGetBookmarkRoot(m_pdDoc);
    while (PDBookmarkHasChildren(root)) {
      PDBookmark child = PDBookmarkGetFirstChild(root);
      // Destroying a bookmark takes its descendants along, so working on the root's first child is
      // enough. An invalid child ends the loop, which could otherwise run forever.
      if (!PDBookmarkIsValid(child)) break;
      PDBookmarkDestroy(child);
    }
  HANDLER
  END_HANDLER
}
