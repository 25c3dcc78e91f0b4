// CTextSearchRule: one rule of a text search (a plain text or a pattern with case and whole-word options,
// an optional page area and font filter, a format for what it finds, and what to do with a document in
// which it found something), with its compiled expression and the texts it found while a search runs.
// CFindTextEntryW: one found text.
//
// Cabinet form: one key per field (SaveToCab, LoadFromCab); the action code is stored XML-escaped so that
// it holds no line breaks. The rule owns its CustomFields cabinet; a copy gets a duplicate of it, and the
// compiled expression is never copied (each search compiles its rules afresh).
#pragma once

#include "document/PageSelection.h"
#include "foundation/FontCriteria.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;

struct CFindTextEntryW {
  int Page = -1;  // 0-based
  CStringW FoundText;
  CStringW Source;  // the searched document's path, or the search term
  int TermIndex = -1;
  ULONGLONG TermData = 0;
  ASFixedRect BoundingRect{};
  int RuleIndex = -1;  // the rule that found it, where entries of several rules share a list
};
typedef CArray<CFindTextEntryW, const CFindTextEntryW&> CFindTextEntryWArray;

class CTextSearchRule {
 public:
  CTextSearchRule();
  CTextSearchRule(const CTextSearchRule& other);
  CTextSearchRule& operator=(const CTextSearchRule& other);
  ~CTextSearchRule();

  // Every field to its default; Expression and Matches stay.
  void Reset();
  bool SaveToCab(ASCab cab) const;
  // A missing key gives the field's default.
  bool LoadFromCab(ASCab cab);
  bool SaveToSubCab(const char* key, ASCab parent) const;
  // False, and the rule reset, when the parent holds no cabinet under the key.
  bool LoadFromSubCab(const char* key, ASCab parent);
  // Before each document's search: all pages drop any odd/even subset; the ends resolve against the
  // document.
  void ResolvePageRange(const CAcrobatDoc& doc);
  bool IsPageIncluded(int pageIndex) const { return PageRange.IsPageIncluded(pageIndex); }
  // One line for rule lists: the area's edges in the host's unit, or the whole page.
  void GetAreaDescription(CString& text) const;

  bool MatchCase;
  bool WholeWords;
  bool CountLineEnds;  // line breaks searched as newline characters rather than blanks
  bool UseRegExp;
  CPageSelection PageRange;
  CStringW RegExp;
  CStringW Format;  // replacement template for each found text; empty keeps the text
  LONG UserData;
  CStringW Description;
  CFontCriteria FontFilter;
  ASFixedRect Area;  // in the page's displayed coordinates (rotated, top-left origin)
  bool UseArea;
  CStringW ActionCode;  // script run on a document in which the rule found text
  bool ExecuteCode;
  bool StopSearchOnMatch;  // the rules after this one are not tried on a page where it found text
  bool CopyFile;
  CStringW CopyFolder;
  CStringW Suffix;
  CStringW Prefix;
  ASCab CustomFields;  // owned; may be null
  CRegularExpression Expression;
  CFindTextEntryWArray Matches;

 private:
  void DestroyCustomFields();
};
typedef CArray<CTextSearchRule, const CTextSearchRule&> CTextSearchRuleArray;
