// CActionParseResult: one action of the action text form described field by field, as the parser leaves
// it and the builder and the list writer take it; the view-mode mapping and the coordinate reader that
// the text form shares with them.
//
// View modes: 0 inherit zoom, 1 fit page, 2 fit width, 3 fit visible width, 4 actual size, 6 explicit
// view (FitType, Rect and Zoom of the record). 0x80000000 in a side of Rect means not given.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CActionParseResult {
 public:
  CActionParseResult();
  ~CActionParseResult();
  CActionParseResult(const CActionParseResult& other) = default;
  CActionParseResult& operator=(const CActionParseResult& other);
  void Reset();

  // The list form: the items of one action joined by commas, free text with its commas, line breaks and
  // ampersands written as numeric character references. False (text not to be used) for kinds 0, 4, 5,
  // 6, 8, 9 and 13.
  bool GetListDescription(CStringW& text) const;
  bool GetListDescriptionA(CStringA& text) const;

  // Readable summaries: a kind label and one detail text, or a kind label and one entry of lines. False
  // ("Unknown") for kinds they do not describe.
  bool GetSummary(CStringW& kindText, CStringW& detail) const;
  bool GetSummaryA(CStringA& kindText, CStringA& detail) const;
  bool GetSummaryLines(CStringA& kindText, CStringArray& lines) const;

  int Kind;
  int PageIndex;
  int ViewMode;
  ASFixedRect Rect;
  ASFixed Zoom;
  ASAtom FitType;
  CStringW Uri;
  CStringW FilePath;
  CStringW DestName;
  CStringW Reserved;
  CStringW MenuItem;
  CStringW Script;
  CStringW Attachment;
  int NewWindow;
};

typedef CArray<CActionParseResult, const CActionParseResult&> CActionParseResultArray;

// The fit type of a view mode; *zoom receives 0 or 1.0. Mode 6 and unknown modes as the table says.
ASAtom GetFitTypeForViewMode(int viewMode, ASFixed* zoom);
// A coordinate or zoom as the text form writes it (the text is trimmed in place): "NULL" in any case is
// not given (0x80000000); a number below -32767 is not given, above 32767 is 0x7FFFFFFF; fractions kept.
ASFixed ParseFixedText(CString& text);

// Writers' escapes of the text form: "&" first (`times` times, for the items the parser decodes twice),
// then each character of `chars`, and the white space at the end that the parser would trim, as numeric
// character references.
void EscapeActionTextW(CStringW& text, int times, const WCHAR* chars);
// The explicit view item "{fit;left;right;top;bottom;zoom}"; the fit type's name is escaped (its "&",
// separator, ";" and braces) so that the parser reads back the same name. An empty name for no fit type.
CStringW ExplicitViewText(ASAtom fitType, const ASFixedRect& rect, ASFixed zoom, WCHAR separator);
