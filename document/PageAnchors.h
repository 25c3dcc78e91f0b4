// Page anchors: short texts that name a page of a document without knowing its number in advance
// (CAcrobatDoc::ResolvePageAnchor). Prefixes and keywords are recognised in any case; the name after a
// prefix keeps its case.
//   last                                   the last page
//   before, beforefirst, before first, asfirst   -1: the position before the first page
//   r:N                                    the N-th page counted from the end (r:1 is the last)
//   d:name, b:title, l:label               a named destination, a bookmark title, a page label, each with
//                                          an optional offset: "<<n" pages back, ">>n" pages on
//   N, -N                                  page N (from 1); -N counts from the end (clamped to the first)
#pragma once

#include "platform/mfc/Mfc.h"

// Splits the text after a prefix (from `start`) into the reference and the offset ("<<" before ">>").
// True when the reference is not empty; white space around it stays part of it.
bool ParsePageAnchorOffset(const CString& anchor, int start, CString& reference, int& offset);

// What pages are looked for by their text, and what becomes of them: the search fields serve finding,
// ReplaceWithStub and StubText the deletion of found pages, the rest their extraction into a file.
struct CPageTextQuery {
  CStringW Terms;  // one term per line
  bool UseRegExp = false;
  bool MatchCase = false;
  bool WholeWords = false;
  bool ReplaceWithStub = false;
  bool DeleteExtractedPages = false;
  bool KeepMatchOrder = false;
  bool OverwriteExisting = false;
  bool IgnoreLineEnds = false;
  bool AllowDuplicates = false;
  CStringW StubText;
  CStringW OutputFolder;
  CStringW Prefix;
  CStringW Suffix;

  // Prefix + name + Suffix + ".pdf" in OutputFolder (which gets its closing backslash), numbered " (n)"
  // unless OverwriteExisting; false without an OutputFolder.
  bool GetOutputPath(const WCHAR* name, CStringW& path);
};
