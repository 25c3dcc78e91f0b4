// Copying chosen pages of a document into another: extraction into a new document (by page map or page
// list), appending pages to an existing one, page intervals with odd, even and reverse options, and a
// summary of the page boxes.
#include <cstdlib>

#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/PageAnchors.h"
#include "foundation/FileNames.h"
#include "foundation/FixedGeometry.h"
#include "foundation/ProgressPump.h"
#include "foundation/StringEscaping.h"
#include "foundation/UniqueNames.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The host's "after the last page" position.
const int kAfterLastPage = -2;

// A first page made in a target without pages, so that the host has a page to insert after; it goes
// once the pages are in.
class TemporaryFirstPage {
 public:
  // Does nothing when the target already has pages. Otherwise the page takes the media box of the
  // given source page, or 612 by 792 points if that page cannot be opened. Construct it before the
  // first insertion.
  TemporaryFirstPage(CAcrobatDoc& target, CAcrobatDoc& source, int sourcePage) : m_target(target) {
    if (target.GetNumPages() > 0) return;
    CAcrobatPage page;
    ASFixedRect box{0, Int32ToFixed(792), Int32ToFixed(612), 0};
    if (source.GetPage(page, sourcePage)) page.GetMediaBox(box);
    CAcrobatPage made;
    m_made = target.CreatePage(made, -1, box);
  }
  // Removes the page; the caller had every page appended.
  void Remove() {
    // The temporary page is still page 0 because the copies were all put after the last page.
    // Nothing is removed if none was made. The destructor does not do this, so each user has to
    // call it.
    if (m_made) m_target.DeletePages(0, 0);
  }

 private:
  CAcrobatDoc& m_target;
  bool m_made = false;
};

// Besides testing, this registers the cancellation text with the host. Without a cancel procedure
// the answer is always false.
bool CanceledByUser(ASCancelProc cancel, void* data) {
  if (!cancel || !cancel(data)) return false;
  ASRegisterErrorString(1, kCanceledByUserText);
  return true;
}

// Bookmarks of the source that lead into copied pages follow them, with the source's properties.
void CarryOverBookmarksAndProperties(CAcrobatDoc& source, CAcrobatDoc& target, CPageIndexMap& copies) {
  if (source.HasBookmarks()) {
    PDBookmark sourceRoot, targetRoot;
    // The map must already hold the target position of the copied pages. An error while copying
    // bookmarks is dropped, so the pages stay and the properties are still copied.
    DURING
      source.CopyBookmarkSubtree(target, copies, target.GetBookmarkRoot(targetRoot), source.GetBookmarkRoot(sourceRoot));
    HANDLER
    END_HANDLER
  }
  target.CopyDocumentProperties(source);
}

// Carries the state through the untyped pointer of the bookmark walk. It owns nothing, so what it
// points to must outlive the walk.
struct BookmarkPageMarks {
  CAcrobatDoc* Doc;
  const CMapStringWToStringW* Titles;  // empty: every bookmark counts
  CPageIndexMap* Pages;
};

// Applied to the wanted titles and to the bookmark titles alike, so " Intro " matches "intro".
CStringW FoldedTitle(CStringW title) {
  MakeLowerInvariant(title);
  title.Trim();
  return title;
}

// Returns true even for a title that does not match, so one mismatch does not stop the walk. The
// stored 0 just marks the page; ExtractPagesInMap later puts the target position there.
bool MarkBookmarkPagesProc(PDBookmark bookmark, void* data) {
  auto& marks = *static_cast<BookmarkPageMarks*>(data);
  if (!marks.Titles->IsEmpty()) {
    CStringW title, unused;
    CAcrobatBookmark(bookmark).GetTitleW(title, false);
    if (!marks.Titles->Lookup(FoldedTitle(title), unused)) return true;
  }
  int page = -1;
  if (marks.Doc->GetBookmarkPage(bookmark, page)) (*marks.Pages)[page] = 0;
  return true;
}

// Compares instead of subtracting, because an unsigned difference wraps: 3 - 5 would be
// 4294967294.
int CompareDWord(const void* a, const void* b) {
  const DWORD x = *static_cast<const DWORD*>(a), y = *static_cast<const DWORD*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// Copies in source order and rewrites the map: on input its keys are the source pages, and on
// output the values are their positions in the target. Keys 4 and 7 end up as 0 and 1.
bool CAcrobatDoc::ExtractPagesInMap(CAcrobatDoc& target, CPageIndexMap& pages, bool showProgress) {
  if (!m_pdDoc) return false;
  // Nothing to extract counts as success, and the target is not created in that case.
  if (pages.IsEmpty()) return true;
  const int count = GetNumPages();
  CString text;
  text.Format("Extracting %d pages...", static_cast<int>(pages.GetCount()));
  const ProgressOperation progress(showProgress ? GetProgressMonitor() : nullptr, m_pProgressClientData, count, text);
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  if (!target.CreateNew()) return false;
  int extracted = 0;
  bool canceled = false;
  for (int i = 0; i < count; ++i) {
    if (showProgress) StepProgress(i);
    if (CanceledByUser(cancel, cancelData)) {
      canceled = true;
      break;
    }
    int value = 0;
    if (!pages.Lookup(i, value)) continue;
    // The position advances only after a successful insertion, so a page that fails leaves no gap
    // in the numbering.
    if (target.InsertPagesWithFlags(*this, kAfterLastPage, i, 1, 0)) pages[i] = extracted++;
  }
  PDDocSetFlags(target.m_pdDoc, 3);
  if (target.GetNumPages() > 0) CarryOverBookmarksAndProperties(*this, target, pages);
  // A cancelled extraction is no extraction, whatever it copied.
  return !canceled && target.GetNumPages() > 0;
}

// Going through a map loses list order and repeats: 7, 4, 7 extracts page 4, then page 7.
bool CAcrobatDoc::ExtractPages(CAcrobatDoc& target, const CDWordArray& pages, bool showProgress) {
  CPageIndexMap map;
  for (INT_PTR i = 0; i < pages.GetSize(); ++i) map[static_cast<int>(pages[i])] = 0;
  return ExtractPagesInMap(target, map, showProgress);
}

// Keeps the order of the list unless sort is set, which sorts the caller's own array in place.
bool CAcrobatDoc::ExtractPageList(CAcrobatDoc& target, CDWordArray& pages, bool sort, bool allowDuplicates,
                                  bool showProgress) {
  if (!m_pdDoc) return false;
  if (pages.IsEmpty()) return true;
  if (sort) std::qsort(pages.GetData(), static_cast<size_t>(pages.GetSize()), sizeof(DWORD), CompareDWord);
  CString text;
  text.Format("Extracting %d pages...", static_cast<int>(pages.GetSize()));
  const ProgressOperation progress(showProgress ? GetProgressMonitor() : nullptr, m_pProgressClientData,
                                   GetNumPages(), text);
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  if (!target.CreateNew()) return false;
  CPageIndexMap copies;
  int copied = 0;
  bool canceled = false;
  if (GetNumPages() > 0) {
    for (INT_PTR k = 0; k < pages.GetSize(); ++k) {
      if (showProgress) StepProgress(static_cast<ASInt32>(k));
      if (CanceledByUser(cancel, cancelData)) {
        canceled = true;
        break;
      }
      const int page = static_cast<int>(pages[k]);
      int first = 0;
      // Only successful copies are recorded, so a page whose insertion failed is tried again if
      // the list repeats it.
      if (!allowDuplicates && copies.Lookup(page, first)) continue;
      if (!target.InsertPagesWithFlags(*this, kAfterLastPage, page, 1, 0)) continue;
      // Bookmarks follow the first copy. For 5, 2, 5 with duplicates allowed, page 5 maps to 0 and
      // page 2 to 1, while the third copy just advances the counter.
      if (!copies.Lookup(page, first)) copies[page] = copied;
      ++copied;
    }
  }
  PDDocSetFlags(target.m_pdDoc, 3);
  if (copied > 0) CarryOverBookmarksAndProperties(*this, target, copies);
  return !canceled && copied > 0;
}

// With no bookmark leading to a page, the map stays empty, so the result is true and the target is
// left as it was.
bool CAcrobatDoc::ExtractBookmarkedPages(CAcrobatDoc& target, bool useTitles, const CStringWArray& titles) {
  if (!m_pdDoc || !HasBookmarks()) return false;
  CMapStringWToStringW titleSet;
  if (useTitles) {
    for (INT_PTR i = 0; i < titles.GetSize(); ++i) {
      const CStringW title = FoldedTitle(titles[i]);
      // Blank titles are left out. If no title remains, the set is empty and every bookmark
      // counts, as when useTitles is false.
      if (!title.IsEmpty()) titleSet[title] = CStringW();
    }
  }
  CPageIndexMap pages;
  BookmarkPageMarks marks{this, &titleSet, &pages};
  PDBookmark root;
  CAcrobatBookmark::EnumDescendants(GetBookmarkRoot(root), MarkBookmarkPagesProc, &marks, true);
  return ExtractPagesInMap(target, pages, true);
}

// Fails without an output folder. The trailing backslash is added to the member itself, so
// OutputFolder may be changed afterwards.
bool CPageTextQuery::GetOutputPath(const WCHAR* name, CStringW& path) {
  if (OutputFolder.IsEmpty()) return false;
  AddTrailingBackslashW(OutputFolder);
  path = OutputFolder + Prefix + CStringW(name) + Suffix + u".pdf";
  if (!OverwriteExisting) MakeUniqueFileNameParenW(path);
  return true;
}

// Here the map's value names the source page and its key gives the order: 0 to 8 and 1 to 3
// appends page 8, then page 3. Keys from the page count upwards are not reached. The first failure
// ends the work and leaves the pages already appended.
bool CAcrobatDoc::AppendPagesInMap(CAcrobatDoc& target, const CPageIndexMap& pages) {
  if (!m_pdDoc || !target.m_pdDoc) return false;
  TemporaryFirstPage temporary(target, *this, 0);
  const int count = GetNumPages();
  for (int i = 0; i < count; ++i) {
    int page = 0;
    if (!pages.Lookup(i, page)) continue;
    if (!target.InsertPagesWithFlags(*this, kAfterLastPage, page, 1, 0)) return false;
  }
  temporary.Remove();
  return true;
}

// Keeps list order and repeats; the target must already be open, as it is not created here.
bool CAcrobatDoc::AppendPageList(CAcrobatDoc& target, const CDWordArray& pages) {
  if (!m_pdDoc || !target.m_pdDoc) return false;
  TemporaryFirstPage temporary(target, *this, 0);
  for (INT_PTR k = 0; k < pages.GetSize(); ++k) {
    if (!target.InsertPagesWithFlags(*this, kAfterLastPage, static_cast<int>(pages[k]), 1, 0)) return false;
  }
  temporary.Remove();
  return true;
}

// Bit 1 selects odd pages, bit 2 even ones, both or neither all of them; bit 4 reverses the order
// and bit 16 counts start from the end. In 10 pages, start 2 with bit 16 becomes index 7. With
// keepPlaceholder, a temporary first page stays in for the caller to deal with.
bool CAcrobatDoc::InsertPageSubset(CAcrobatDoc& target, int start, int count, int options, bool keepPlaceholder) {
  if (!m_pdDoc || !target.m_pdDoc) return false;
  const int n = GetNumPages();
  if (options & 16) start = std::max(0, n - start - 1);
  TemporaryFirstPage temporary(target, *this, start);
  auto done = [&](bool ok) {
    if (ok && !keepPlaceholder) temporary.Remove();
    return ok;
  };
  // All pages in forward order can go in one host call instead of page by page.
  if (options == 0 || options == 3) return done(target.InsertPagesWithFlags(*this, kAfterLastPage, start, count, 0));
  // f is the one-based page number, on which odd and even are judged. A start of the wrong parity
  // moves up by one.
  int f = start + 1;
  int step = 1;
  if ((options & 3) != 3) {
    if ((options & 2) && (f % 2) == 1) {
      ++f;
      step = 2;
    } else if ((options & 1) && (f % 2) == 0) {
      ++f;
      step = 2;
    } else if (options & 3) {
      step = 2;
    }
  }
  const int first = f - 1;
  const int span = start + count - f;
  // Moving the start can leave nothing: a single odd page with even pages wanted. That is a
  // success.
  if (span < 0) return done(true);
  // Rounds down to the last index of the right parity, which the reverse loop needs as its start.
  // Start 0, count 5, even pages: first is 1, span 3, last 3, so pages 2 and 4 are copied.
  const int last = first + (span / step) * step;
  if (options & 4) {
    for (int i = last; i >= first; i -= step) {
      if (!target.InsertPagesWithFlags(*this, kAfterLastPage, i, 1, 0)) return false;
    }
  } else {
    for (int i = first; i <= last; i += step) {
      if (!target.InsertPagesWithFlags(*this, kAfterLastPage, i, 1, 0)) return false;
    }
  }
  return done(true);
}

// Both counters restart at 0, while cropUnion is not touched for a document without pages.
void CAcrobatDoc::GetPageBoxSummary(ASFixedRect& cropUnion, int& trimBoxPages, int& bleedBoxPages) {
  trimBoxPages = 0;
  bleedBoxPages = 0;
  const int count = GetNumPages();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    ASFixedRect crop{};
    page.GetCropBox(crop);
    // Page 0 replaces whatever the caller passed in, so old contents do not widen the union.
    if (i == 0) {
      cropUnion = crop;
    } else {
      UnionFixedRect(cropUnion, crop, cropUnion);
    }
    ASFixedRect box{};
    if (PDPageGetBox(page.GetPage(), ASAtomFromString("TrimBox"), &box)) ++trimBoxPages;
    if (PDPageGetBox(page.GetPage(), ASAtomFromString("BleedBox"), &box)) ++bleedBoxPages;
  }
}
