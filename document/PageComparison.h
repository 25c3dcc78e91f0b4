// Settings and results of finding pages that repeat earlier pages of a document (by text or by image).
#pragma once

#include "platform/mfc/Mfc.h"

struct CPageCompareSettings {
  // 1 compares page images; any other value compares page texts.
  int Mode = 0;
  // The text measure of CTextSimilarity: 1 shared over all distinct words, 2 cosine of word counts,
  // 3 identical texts, 4 cosine of the smaller counts.
  int Method = 2;
  bool IgnoreCase = false;
  bool IgnorePunctuation = false;
  bool SkipBlankPages = false;
  int IgnoreNonAlphanumeric = 0;
  // Characters of normalised text; pages whose lengths differ by more are never compared.
  int AllowedLengthDifference = 0;
  // Distinct words of the earlier page the later page may lack before the comparison gives up.
  int AllowedWordDifference = 0;
  // Pairs at or above it are reported (0..1).
  double MinimalSimilarity = 0.8;
  // Image mode: the coarseness of the rendering (0.1..1, 1 the finest).
  double ImageSimilarity = 1.0;

  // Lower-cased and stripped of punctuation or of what is not a letter or digit, as the switches say;
  // blanks and line feeds always stay.
  void NormalizeText(CStringW& text) const;
  // Lines joined by line feeds: the tolerances, the minimal similarity and what is ignored.
  void Describe(CString& text) const;
  void DescribeLines(CStringArray& lines) const;
};

// A later page that resembles an earlier one.
struct CSimilarPagePair {
  int FirstPage = 0;
  int SecondPage = 0;
  CString FirstLabel;
  CString SecondLabel;
  int DifferentWords = 0;
  int AllWords = 0;
  int SharedWords = 0;
  double Similarity = 0.0;
  CString Note;  // " Blank Page" for two blank pages
  CStringW Report;
};
