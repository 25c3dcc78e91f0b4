// Query files: search terms in a delimited text file, one record a term (text, then note fields) or a
// directive of one field ("color=RRGGBB", "header=author", "matchcase=yes|no", "wholewords=yes|no") that
// holds for the terms after it. They become highlight items for CAcrobatDoc::SearchAndComment.
#pragma once

#include "document/PageRanges.h"
#include "document/PageSelection.h"
#include "platform/mfc/Mfc.h"

struct CSearchQueryOptions {
  WCHAR Separator = u',';
  COLORREF Colour = 255;  // until a colour directive
  bool MatchCase = false;
  bool WholeWords = false;
  CPageSelection Pages;
  CStringW QueryFile;
};

// The items of the file in order (appended), and the match-case and whole-words switches in force after
// its last record. False when the file cannot be opened.
bool ReadSearchQueryFile(const CSearchQueryOptions& options, CHighlightTextArray& items, bool& matchCase,
                         bool& wholeWords);
