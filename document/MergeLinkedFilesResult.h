// Options and results of gathering a document's linked files into the document.
#pragma once

#include "platform/mfc/Mfc.h"

struct CMergeLinkedFilesResult {
  bool m_bAddBookmarks = false;  // a top-level bookmark for every appended file
  bool m_bAdjustLinks = false;   // links and bookmarks to appended files lead into the document afterwards
  bool m_bSkipNonPdf = false;    // files that are not PDF are not converted
  CStringW m_strReport;
  int m_nAppended = 0;
  int m_nFailed = 0;
  int m_nLinksAdjusted = 0;
  int m_nBookmarksAdjusted = 0;
  CStringArray m_arrRefusedExtensions;  // extensions never converted

  // The results emptied; the options stay.
  void Reset() {
    m_strReport.Empty();
    m_nAppended = m_nFailed = m_nLinksAdjusted = m_nBookmarksAdjusted = 0;
  }
};
