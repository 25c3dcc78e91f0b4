// CAcrobatDoc::FingerprintPages: the text of a whole document, page by page through the host's Unicode
// word finder, and its bookmark titles fed into a text fingerprint.
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/BookmarkWalks.h"
#include "library/TextFingerprint.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

bool AddBookmarkTitleProc(PDBookmark bookmark, void* data) {
  const CAcrobatBookmark item(bookmark);
  if (data && item.IsValid()) {
    CStringW title;
    static_cast<CTextFingerprint*>(data)->AddText(item.GetTitleW(title, false));
  }
  return true;
}

bool CAcrobatDoc::FingerprintPages(CTextFingerprint& fingerprint, const ASFixedRect* area, bool useArea,
                                   bool includeExtras, const CString& separator,
                                   bool (*progress)(const CString&, int, int, void*), void* data) {
  fingerprint.Clear();
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  const PDWordFinder wordFinder = PDDocCreateWordFinderUCS(m_pdDoc, 0, WXE_XY_SORT, nullptr);
  const ASFixedRect viewArea = area ? *area : ASFixedRect{0, 0, 0, 0};
  auto pageText = [&](int index, CStringW& text) {
    CAcrobatPage page;
    if (!GetPage(page, index)) return false;
    // A page whose words cannot be read adds what was read before the failure.
    page.GetTextW(wordFinder, viewArea, useArea && area, text, includeExtras, 0.5);
    return true;
  };
  bool completed = false;
  // The word finder is destroyed whatever the walk raises.
  DURING
    completed = fingerprint.AddPageTexts(GetFilePath(), count, pageText, CStringW(separator), progress, data);
    // A stopped walk is thrown away: its bookmarks need no reading.
    PDBookmark root = NullBookmark();
    if (completed && includeExtras && PDBookmarkIsValid(GetBookmarkRoot(root)))
      CAcrobatBookmark::EnumDescendants(root, AddBookmarkTitleProc, &fingerprint, true);
  HANDLER
    PDWordFinderDestroy(wordFinder);
    RERAISE();
  END_HANDLER
  PDWordFinderDestroy(wordFinder);
  return completed;
}
