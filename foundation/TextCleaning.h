// In-place tidying of texts taken from documents, the clipboard or files: blank lines, spaces, line
// breaks, classes of characters, trailing zeros of decimals and trailing characters.
#pragma once

#include "platform/mfc/Mfc.h"

void CollapseBlankLines(CString& text);
// Runs of line breaks with only blanks or tabs between become one CR; breaks at the start and end go.
void CollapseBlankLinesW(CStringW& text);
bool CollapseSpaces(CString& text);
bool CollapseSpacesW(CStringW& text);
bool CutAtLineBreak(CString& text);
bool CutAtLineBreakW(CStringW& text);
void ReplaceLineBreaksW(CStringW& text, WCHAR replacement);
bool StripNonAlnum(CString& text);
bool StripNonAlnumW(CStringW& text);
bool ReplaceNonAlnum(CString& text, char replacement);
bool ReplaceNonAlnumW(CStringW& text, WCHAR replacement);
bool ControlToSpace(CString& text);
bool ControlToSpaceW(CStringW& text);
bool ReplaceNonPrintableW(CStringW& text, WCHAR replacement);
void PunctuationToSpace(CString& text);
void PunctuationToSpaceW(CStringW& text);
void StripTrailingZeros(CString& text);
void StripTrailingZerosW(CStringW& text);
void RemoveWhiteSpace(CString& text);
void RemoveWhiteSpaceW(CStringW& text);
CString TrimAfterLastAlnum(const CString& text);
CStringW TrimAfterLastAlnumW(const CStringW& text);
CStringW TrimTrailingCharsW(const CStringW& text, const CStringW& characters);
