// CFontCriteria: the font filter of text search. A word passes when the font of its style has a name that
// contains FontName (case ignored, the subset prefix never part of it) and, or, a size within the
// tolerance of FontSize. Kept in a sub-cabinet with one key per field.
//
// Word positions are the host's per-word positions (PDWordGetStyleTransition, PDWordGetNthCharStyle).
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CFontCriteria {
 public:
  CFontCriteria();
  ~CFontCriteria();

  void Reset();
  // Empty when no test is on.
  void Describe(CString& out) const;
  bool MatchesStyle(PDStyle style) const;
  // The style of the word's first character; true when no test is on or there is no word.
  bool MatchesWord(PDWordFinder wordFinder, PDWord word) const;
  // [start, end) of the word's positions from the first passing style run to the failing run after the
  // last passing one (end -1: to the end of the word); false when no style passes.
  bool GetMatchingCharRange(PDWordFinder wordFinder, PDWord word, int& start, int& end) const;
  bool IsActive() const { return MatchFontName || MatchFontSize; }

  bool LoadFromSubCab(const char* key, ASCab cab);
  bool SaveToSubCab(const char* key, ASCab cab) const;

  bool MatchFontName;
  CString FontName;
  bool MatchFontSize;
  double FontSize;
  double FontSizeTolerance;
};

// The host's name of the font without its subset prefix; the atom of that name.
ASAtom GetFontName(PDFont font, CString& name);
// Removes "ABCDEF+" style prefixes: everything up to the first "+" when it stands at index 2 or later.
void StripFontSubsetPrefix(CString& name);
