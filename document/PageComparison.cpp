// Normalising page texts for comparison and describing the comparison settings.
#include "document/PageComparison.h"

#include "foundation/CharClasses.h"
#include "foundation/TextSplitting.h"

namespace {

// Printable, neither blank nor letter nor digit: punctuation and symbols alike.
bool IsPunctuationW(WCHAR c) { return IsPrintableCharW(c) && !IsAlnumCharW(c) && !IsSpaceCharW(c); }

}  // namespace

void CPageCompareSettings::NormalizeText(CStringW& text) const {
  if (IgnoreCase) text.MakeLower();
  if (!IgnorePunctuation && !IgnoreNonAlphanumeric) return;
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    const WCHAR c = text[i];
    if (c == u' ' || c == u'\n') continue;
    if ((IgnorePunctuation && IsPunctuationW(c)) || (IgnoreNonAlphanumeric && !IsAlnumCharW(c))) text.Delete(i);
  }
}

void CPageCompareSettings::Describe(CString& text) const {
  text.Format("Allowed page length difference: %d character(s)", AllowedLengthDifference);
  CString line;
  line.Format("\nAllowed page text difference: %d word(s)", AllowedWordDifference);
  text += line;
  line.Format("\nMinimal similarity: %d%%", static_cast<int>(MinimalSimilarity * 100.0));
  text += line;
  if (!IgnoreCase && !IgnoreNonAlphanumeric && !IgnorePunctuation) return;
  CString ignored;
  auto add = [&ignored](const char* what) {
    if (!ignored.IsEmpty()) ignored += ", ";
    ignored += what;
  };
  if (IgnoreCase) add("text case");
  if (IgnoreNonAlphanumeric) add("non-alphanumeric");
  if (IgnorePunctuation) add("punctuation");
  text += "\nIgnore: " + ignored;
}

void CPageCompareSettings::DescribeLines(CStringArray& lines) const {
  lines.RemoveAll();
  CString text;
  Describe(text);
  SplitString(text, "\n\r", lines);
}
