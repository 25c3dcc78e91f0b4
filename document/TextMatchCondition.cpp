#include "document/TextMatchCondition.h"

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

CTextMatchCondition::CTextMatchCondition()
    : UseRegExp(false),
      WholeWords(false),
      MatchCase(false),
      PrevBreakPage(false),
      UseAreaFilter(false),
      Area{0, 0, 0, 0},
      ExcludeSeparatorPages(false),
      CombineIntoOneDocumentBasedOnText(false),
      IncludePagesBeforeFirstMatch(true),
      AllowDuplicateSplitPages(false) {}

bool CTextMatchCondition::Write(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "IncludePagesBeforeFirstMatch", IncludePagesBeforeFirstMatch);
  ASCabPutBool(cab, "CombineIntoOneDocumentBasedOnText", CombineIntoOneDocumentBasedOnText);
  ASCabPutBool(cab, "ExcludeSeparatorPages", ExcludeSeparatorPages);
  ASCabPutBool(cab, "PrevBreakPage", PrevBreakPage);
  ASCabPutBool(cab, "UseRegExp", UseRegExp);
  ASCabPutBool(cab, "AllowDuplicateSplitPages", AllowDuplicateSplitPages);
  ASCabPutBool(cab, "MatchCase", MatchCase);
  ASCabPutBool(cab, "WholeWords", WholeWords);
  PutCabStringW("Pattern", cab, Pattern);
  ASCabPutBool(cab, "UseAreaFilter", UseAreaFilter);
  ASCabPutDouble(cab, "AreaLeft", ASFixedToFloat(Area.left));
  ASCabPutDouble(cab, "AreaRight", ASFixedToFloat(Area.right));
  ASCabPutDouble(cab, "AreaTop", ASFixedToFloat(Area.top));
  ASCabPutDouble(cab, "AreaBottom", ASFixedToFloat(Area.bottom));
  return true;
}

bool CTextMatchCondition::Read(ASCab cab) {
  IncludePagesBeforeFirstMatch = ASCabGetBool(cab, "IncludePagesBeforeFirstMatch", true) != 0;
  CombineIntoOneDocumentBasedOnText = ASCabGetBool(cab, "CombineIntoOneDocumentBasedOnText", false) != 0;
  ExcludeSeparatorPages = ASCabGetBool(cab, "ExcludeSeparatorPages", false) != 0;
  PrevBreakPage = ASCabGetBool(cab, "PrevBreakPage", false) != 0;
  UseRegExp = ASCabGetBool(cab, "UseRegExp", false) != 0;
  AllowDuplicateSplitPages = ASCabGetBool(cab, "AllowDuplicateSplitPages", false) != 0;
  MatchCase = ASCabGetBool(cab, "MatchCase", false) != 0;
  WholeWords = ASCabGetBool(cab, "WholeWords", false) != 0;
  Pattern = GetCabStringW("Pattern", cab, CStringW());
  UseAreaFilter = ASCabGetBool(cab, "UseAreaFilter", false) != 0;
  Area.left = FloatToASFixed(ASCabGetDouble(cab, "AreaLeft", 0.0));
  Area.right = FloatToASFixed(ASCabGetDouble(cab, "AreaRight", 0.0));
  Area.top = FloatToASFixed(ASCabGetDouble(cab, "AreaTop", 0.0));
  Area.bottom = FloatToASFixed(ASCabGetDouble(cab, "AreaBottom", 0.0));
  return true;
}
