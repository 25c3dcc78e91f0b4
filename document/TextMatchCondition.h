// A text condition that finds a page: the pattern with its match options and an optional page area (view
// space, points). Written to and read from a host cabinet under the field names; a reader takes the default
// of every missing key.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CTextMatchCondition {
 public:
  CTextMatchCondition();

  // Empties the cabinet and writes every field.
  bool Write(ASCab cab) const;
  bool Read(ASCab cab);

  CStringW Pattern;
  bool UseRegExp;
  bool WholeWords;
  bool MatchCase;
  bool PrevBreakPage;
  bool UseAreaFilter;
  ASFixedRect Area;  // AreaLeft, AreaTop, AreaRight, AreaBottom
  bool ExcludeSeparatorPages;
  bool CombineIntoOneDocumentBasedOnText;
  bool IncludePagesBeforeFirstMatch;
  bool AllowDuplicateSplitPages;
};
