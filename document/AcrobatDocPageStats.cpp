// CAcrobatDoc::GetPageContentStats: which of the first pages have text and which have no images.
#include "document/AcrobatDoc.h"

#include <algorithm>

#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

bool CAcrobatDoc::GetPageContentStats(int pageLimit, CPageContentStats& stats) const {
  stats = CPageContentStats();
  if (!m_pdDoc) return false;
  const PDWordFinder wordFinder = PDDocCreateWordFinder(m_pdDoc, nullptr, nullptr, nullptr, 0, WXE_XY_SORT, nullptr);
  const int pages = std::min(GetNumPages(), pageLimit);
  for (int i = 0; i < pages; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    ++stats.pagesRead;
    if (page.HasText(wordFinder)) ++stats.pagesWithText;
    ASFixedRect unused;
    if (page.HasNoImages(unused)) ++stats.pagesWithoutImages;
  }
  PDWordFinderDestroy(wordFinder);
  return true;
}
