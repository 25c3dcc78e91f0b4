// Requests that insert, replace or delete pages of a document, named by pages of the document as it was
// before any request was applied (CAcrobatDoc::InsertOrReplacePages).
#pragma once

#include "platform/mfc/Mfc.h"

struct CPageInsertionItem {
  enum Kind { kDelete = 0, kInsertBefore = 1, kReplace = 2 };

  CString Path;             // the PDF file pages come from
  int FirstSourcePage = 0;  // 0-based
  int PageCount = 0;
  int TargetPage = 0;       // 0-based, before any request
  int DeleteCount = 0;      // pages deleted from the target page (kind kDelete)
  int Kind = kInsertBefore;
};

struct CPageInsertionList {
  CArray<CPageInsertionItem, const CPageInsertionItem&> Items;
  CStringArray Messages;
};
