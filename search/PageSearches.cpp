// The searches of one page beyond FindQuadsOnPage: terms through the keyword automaton, pattern hits
// (inside the matches of a second pattern too) and the words under each match.
#include <algorithm>

#include "document/XBitArray.h"
#include "foundation/RegularExpression.h"
#include "foundation/StringEscaping.h"
#include "platform/hostapi/HostFrame.h"
#include "search/TermBoundaries.h"
#include "search/TextSearcher.h"

template <typename Report>
void CTextSearcher::ForEachMatch(CRegularExpression& expression, const CStringW& text, Report report) {
  int from = 0, position = -1, length = 0;
  while (from <= text.GetLength() && expression.FindW(text, from, 0, position, length) && length > 0) {
    report(position, length, from);
    from = position + length;
  }
}

bool CTextSearcher::SearchDocument(int pageNumber, SearchHitProc callback, void* clientData) {
  if (!m_document || !m_wordFinder || !callback) return false;
  m_clientData = clientData;
  ResetPageText();
  bool ok = true;
  DURING
    LoadPage(pageNumber, PositionOrder);
    const int length = m_pageText.GetLength();
    CStringW searched = m_pageText;
    if (!MatchCase) MakeLowerInvariant(searched);
    CSearchMatchArray matches;
    if (length > 0 && m_keywords.FindAll(searched, matches)) {
      // Longest terms first: the coverage bits then drop the shorter terms that start inside them.
      CKeywordTree::SortMatches(matches, false);
      CXBitArray covered(static_cast<ULONGLONG>(length));
      const CLocationFilterArray wholePage;
      for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
        const CSearchMatch& match = matches[i];
        CStringW code;
        if (!GetTermCode(match.Handle, code)) continue;
        const int end = match.End;
        const int start = std::max(end - match.TermLength + 1, 0);
        if (WholeLines && !IsWholeLineOccurrence(m_pageText, start, end)) continue;
        if (WholeWords && !IsWholeWordOccurrence(m_pageText, start, end)) continue;
        CSearchHit hit;
        if (!BuildHit(start, end, wholePage, hit)) continue;
        if (!covered.IsBitClear(static_cast<ULONGLONG>(hit.Start))) continue;
        hit.SearchOffset = hit.Start;
        callback(m_page, hit, m_pageText.Mid(hit.Start, hit.Length), code, m_pageText, clientData);
        covered.SetBits(static_cast<ULONGLONG>(hit.Start), static_cast<ULONGLONG>(hit.Length), 1);
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  ReleasePageWords(pageNumber);
  m_wordListProc = nullptr;
  return ok;
}

bool CTextSearcher::SearchPages(bool pageLoaded, CRegularExpression& expression, LPCWSTR tag, int pageNumber,
                                SearchHitProc callback, const CLocationFilterArray& areas, void* clientData) {
  CRegularExpression none;
  return FindWithinMatches(pageLoaded, expression, none, tag, pageNumber, callback, areas, clientData);
}

bool CTextSearcher::FindOnPageInAreas(CRegularExpression& expression, LPCWSTR tag, int pageNumber,
                                      SearchHitProc callback, const CLocationFilterArray& areas, void* clientData) {
  return SearchPages(false, expression, tag, pageNumber, callback, areas, clientData);
}

bool CTextSearcher::FindOnPage(CRegularExpression& expression, LPCWSTR tag, int pageNumber, SearchHitProc callback,
                               void* clientData) {
  return FindOnPageInAreas(expression, tag, pageNumber, callback, CLocationFilterArray(), clientData);
}

bool CTextSearcher::FindWithinMatches(bool pageLoaded, CRegularExpression& inner, CRegularExpression& outer,
                                      LPCWSTR tag, int pageNumber, SearchHitProc callback,
                                      const CLocationFilterArray& areas, void* clientData) {
  if (!m_document || !m_wordFinder || !callback) return false;
  m_clientData = clientData;
  bool ok = true;
  DURING
    if (!pageLoaded) LoadPage(pageNumber, false);
    auto report = [&](int first, int length, int searchedFrom) {
      CSearchHit hit;
      if (!BuildHit(first, first + length - 1, areas, hit)) return;
      hit.SearchOffset = searchedFrom;
      callback(m_page, hit, m_pageText.Mid(hit.Start, hit.Length), tag, m_pageText, clientData);
    };
    if (!m_pageText.IsEmpty()) {
      if (!outer.IsCompiled()) {
        ForEachMatch(inner, m_pageText, [&](int position, int length, int from) {
          report(std::max(position, 0), length + std::min(position, 0), from);
        });
      } else {
        ForEachMatch(outer, m_pageText, [&](int outerPosition, int outerLength, int) {
          const int base = std::max(outerPosition, 0);
          const CStringW part = m_pageText.Mid(base, outerLength);
          ForEachMatch(inner, part, [&](int position, int length, int from) {
            report(base + position, length, base + from);
          });
        });
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  if (!pageLoaded) ReleasePageWords(pageNumber);
  m_wordListProc = nullptr;
  return ok;
}

bool CTextSearcher::FindWordsOnPage(CRegularExpression& expression, LPCWSTR tag, int pageNumber,
                                    SearchWordsProc callback, void* clientData) {
  if (!m_document || !m_wordFinder || !callback) return false;
  m_wordListProc = callback;
  m_clientData = clientData;
  bool ok = true;
  DURING
    LoadPage(pageNumber, false);
    if (!m_pageText.IsEmpty()) {
      ForEachMatch(expression, m_pageText, [&](int position, int length, int) {
        const int first = std::max(position, 0);
        CWordCharIndexArray words;
        PDWord previous = nullptr;
        for (int k = first; k <= position + length - 1 && k < m_charIndex.GetSize(); ++k) {
          const CWordCharIndex& entry = m_charIndex[k];
          // Separators belong to no word: a stretch of one word gives one entry.
          if (entry.Word && entry.Word != previous) words.Add(entry);
          previous = entry.Word;
        }
        m_wordListProc(m_page, words, m_pageText.Mid(first, length), tag, m_pageText, clientData);
      });
    }
  HANDLER
    ok = false;
  END_HANDLER
  ReleasePageWords(pageNumber);
  m_wordListProc = nullptr;
  return ok;
}
