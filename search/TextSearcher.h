// CTextSearcher: the engine under every text search. It turns the words the host's word finder reports for
// one page into one wide string, the page text, with a character index that leads from every UTF-16 unit of
// it back to the host word and the word position it came from; searches run over the page text (patterns,
// or the keyword automaton for term lists) and the index gives each hit its character quads.
//
// Calling order: construct, set the options, BeginSearch, then per page SearchPage, searches,
// ReleasePageWords, and EndSearch (also run by BeginSearch and the destructor). All on the host's thread;
// callbacks are called synchronously from inside the searches.
//
// Positions are UTF-16 unit indexes of the page text throughout. Word positions (CWordCharIndex::Position)
// are the host's per-word positions, which for a Unicode word finder count bytes of UTF-16 big-endian
// text: every character of a word is as many positions as it has bytes.
#pragma once

#include "foundation/FontCriteria.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "search/KeywordTree.h"

class CRegularExpression;

// One UTF-16 unit of the page text: the host word and position it came from and the unit written. Entries
// without a word are separators the searcher wrote (tab, space, line feed): position 0, character 0.
struct CWordCharIndex {
  PDWord Word = nullptr;
  ASInt32 Position = 0;
  WCHAR Character = 0;
};
typedef CArray<CWordCharIndex, const CWordCharIndex&> CWordCharIndexArray;
typedef CArray<ASFixedQuad, const ASFixedQuad&> CFixedQuadArray;

// An include or exclude area in page space. An empty list of filters means the whole page.
struct CLocationFilter {
  bool Include = true;
  ASFixedRect Rect{};
  // tolerance >= 1.0: the quad's box lies inside Rect, edges included; below: the overlap ratio of box and
  // Rect is at least the tolerance.
  bool Matches(const ASFixedQuad& quad, double tolerance) const;
};
typedef CArray<CLocationFilter, const CLocationFilter&> CLocationFilterArray;

class CSearchHit {
 public:
  void GetBoundingRect(ASFixedRect& rect) const;
  // The Character of the Chars entries first..last; true when that is not empty.
  bool GetText(int first, int last, CStringW& out) const;

  int Start = 0;         // page-text index of the first character
  int Length = 0;        // page-text characters from the first to the last, both included
  int SearchOffset = 0;  // where the search that found the hit started
  CWordCharIndexArray Chars;
  CFixedQuadArray Quads;
  PDWordFinder WordFinder = nullptr;  // for callbacks that ask the host about the words
};

// code: the term's code in term searches, the caller's tag in pattern searches, empty in FindQuadsOnPage.
// The result is not used by the searches.
typedef bool (*SearchHitProc)(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code,
                              const CStringW& pageText, void* clientData);
// One entry per word a match touches (the entry of the word's first character in the match).
typedef bool (*SearchWordsProc)(CAcrobatPage& page, CWordCharIndexArray& words, LPCWSTR matchText, LPCWSTR tag,
                                const CStringW& pageText, void* clientData);
typedef bool (*SearchHitGroupsProc)(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code,
                                    const CStringW& pageText, CMapStringWToStringW& groups, void* clientData);

class CTextSearcher {
 public:
  // The hash buckets of the term map.
  static const UINT kTermBuckets = 1021;
  // Growth step of the character index.
  static const INT_PTR kCharIndexStep = 10240;

  CTextSearcher();
  ~CTextSearcher();
  CTextSearcher(const CTextSearcher&) = delete;
  CTextSearcher& operator=(const CTextSearcher&) = delete;

  // Search over one document: a Unicode word finder with the given flags, and the automaton built from the
  // terms (lower-cased unless MatchCase). False without a document.
  bool BeginSearch(PDDoc document, ASUns16 wordFinderFlags);
  // Destroys the word finder and the automaton; a page still loaded is given back first, so that no page
  // outlives the search. Terms and options stay.
  bool EndSearch();

  // Loads the words of page n of the current document into the page text.
  void SearchPage(int pageNumber);
  bool ReleasePageWords(int pageNumber);
  void ResetPageText();
  // Appends one word with the separators after it; called for each word while a page loads.
  void OnWord(PDWordFinder wordFinder, PDWord word);

  // Pattern hits on the loaded page (the page number is not used): every match, cut into runs at characters
  // the areas reject and where the area changes; the callback is called once per run.
  bool FindQuadsOnPage(CRegularExpression& expression, int pageNumber, SearchHitProc callback,
                       const CLocationFilterArray& areas, void* clientData);
  bool FindQuadsOnPageWithGroups(CRegularExpression& expression, int pageNumber, SearchHitGroupsProc callback,
                                 const CLocationFilterArray& areas, const CStringWArray& groupNames, void* clientData);

  // Searches of one page that load it themselves (the pattern searches in content order, the term search in
  // position order when PositionOrder) and give it back, except SearchPages and FindWithinMatches when told
  // that SearchPage loaded it. False without a search, a word finder or a callback, or after a host
  // exception (the hits reported so far stand).
  //
  // Terms: each occurrence once, longest terms first; one whose first character lies in an earlier hit is
  // dropped. The callback gets the term's code.
  bool SearchDocument(int pageNumber, SearchHitProc callback, void* clientData);
  // Pattern hits (one callback per match, the tag as its code).
  bool SearchPages(bool pageLoaded, CRegularExpression& expression, LPCWSTR tag, int pageNumber, SearchHitProc callback,
                   const CLocationFilterArray& areas, void* clientData);
  bool FindOnPageInAreas(CRegularExpression& expression, LPCWSTR tag, int pageNumber, SearchHitProc callback,
                         const CLocationFilterArray& areas, void* clientData);
  bool FindOnPage(CRegularExpression& expression, LPCWSTR tag, int pageNumber, SearchHitProc callback,
                  void* clientData);
  // Hits of the inner pattern inside the matches of the outer one; SearchPages when the outer one is not
  // compiled.
  bool FindWithinMatches(bool pageLoaded, CRegularExpression& inner, CRegularExpression& outer, LPCWSTR tag,
                         int pageNumber, SearchHitProc callback, const CLocationFilterArray& areas, void* clientData);
  // The words under each match.
  bool FindWordsOnPage(CRegularExpression& expression, LPCWSTR tag, int pageNumber, SearchWordsProc callback,
                       void* clientData);

  // The hit over page-text characters first..last: the characters the areas accept (and separators between
  // them); false when none is left or the text is excluded.
  bool BuildHit(int first, int last, const CLocationFilterArray& areas, CSearchHit& hit);
  // True when the quad passes the list; index: the filter that decided (0 for an empty list).
  bool IsQuadInAreas(const ASFixedQuad& quad, const CLocationFilterArray& areas, int& index) const;

  // Terms and exclusions.
  void AddTerm(const CStringW& term, const CStringW& code);
  void AddTerms(const CStringWArray& terms);
  void AddTermsWithCodes(const CStringWArray& terms, const CStringWArray& codes);
  bool HasTerm(const CStringW& term) const;
  bool LookupTerm(const CStringW& term, CStringW& code) const;
  // The code of a term behind a handle the automaton reports (CSearchMatch::Handle).
  bool GetTermCode(const void* handle, CStringW& code) const;
  // One term per line (UTF-8 or a text with byte-order mark), all with the code.
  bool LoadTermsFromTextFile(const CString& path, const CString& code);
  // One term and its code per tab-separated record after the header record.
  bool LoadTermsFromTabFile(const CString& path);
  void GetTermsText(CStringW& out) const;
  void RemoveAllTerms();
  // The lines of the text (separated by carriage returns); true when there is at least one.
  bool SetExclusions(const CStringW& text);
  bool IsExcluded(const CStringW& text) const;
  bool LoadExclusions(ASCab cab);
  bool SaveExclusions(ASCab cab) const;

  // Page-text utilities.
  // Overwrites every character of every match with the mask; the length stays. False for a pattern that
  // does not compile.
  bool MaskPageText(const CStringW& pattern, bool isRegex, bool matchCase, WCHAR mask);
  // A new UTF-8 file with byte-order mark; nothing is reported.
  void SavePageText(const CStringW& path) const;

  // Redaction dictionaries (one cabinet each). Loading replaces terms, name, description and exclusions only
  // when the whole dictionary reads; enciphered entries that do not open fail the load.
  bool LoadDictionary(ASCab cab);
  bool SaveDictionary(ASCab cab, bool encipher) const;
  bool LoadDictionaryCopy(const CTextSearcher& other);

  const CStringW& GetPageText() const { return m_pageText; }
  const CWordCharIndexArray& GetCharIndex() const { return m_charIndex; }
  int GetPageNumber() const { return m_pageNumber; }
  ASInt16 GetPageRotation() const { return m_pageRotation; }
  PDDoc GetDocument() const { return m_document; }
  PDWordFinder GetWordFinder() const { return m_wordFinder; }
  CAcrobatPage& GetPage() { return m_page; }
  const CKeywordTree& GetKeywords() const { return m_keywords; }
  const CMapStringWToStringW& GetTerms() const { return m_terms; }
  const CMapStringWToStringW& GetExclusions() const { return m_exclusions; }

  // Options.
  bool MatchCase;
  bool WholeWords;
  bool NewlineAtLineEnd;
  bool WholeLines;
  bool TabsAtGaps;
  bool PositionOrder;
  CFontCriteria FontCriteria;
  bool UseExclusions;
  double AreaTolerance;

  // The loaded redaction dictionary.
  CStringW DictionaryName;
  CStringW DictionaryDescription;
  // The pass phrase of enciphered dictionaries; empty: the user's own, made on first use and kept
  // protected (GetDictionaryPassPhrase).
  CStringW DictionaryPassPhrase;

 private:
  void Append(WCHAR c, PDWord word, ASInt32 position);
  bool IsTabGap(PDWord word);
  bool PageTextEndsLine() const;
  // SearchPage with the given word order.
  void LoadPage(int pageNumber, bool positionOrder);
  // Every non-empty match of the expression in text, from `from` on, each next one from the previous end;
  // report(position, length, searchedFrom) for each.
  template <typename Report>
  static void ForEachMatch(CRegularExpression& expression, const CStringW& text, Report report);
  // The hits of every match of the expression, one callback per run.
  template <typename FindNext, typename Report>
  bool ReportMatchRuns(const CLocationFilterArray& areas, FindNext findNext, Report report);
  // DictionaryPassPhrase, else the user's own.
  bool GetPassPhrase(CStringW& phrase) const;

  CMapStringWToStringW m_exclusions;
  CMapStringWToStringW m_terms;
  PDDoc m_document;
  CAcrobatPage m_page;
  int m_pageNumber;
  ASInt16 m_pageRotation;
  ASFixedRect m_previousWordBox;
  PDWordFinder m_wordFinder;
  PDWordProc m_wordProc;
  SearchWordsProc m_wordListProc;
  void* m_clientData;
  CKeywordTree m_keywords;
  CStringW m_pageText;
  CWordCharIndexArray m_charIndex;
};

// Host word callback while a page loads: OnWord on the searcher given as client data; always true.
ASBool TextSearcherWordProc(PDWordFinder wordFinder, PDWord word, ASInt32 pageNumber, void* clientData);
// The text of one word and the separators the searcher writes after it. Raw: for words with leading or
// trailing punctuation, the host's string of the word in the host encoding (words of a narrow word finder).
void GetWordTextWithBreaks(PDWord word, CStringW& out, bool newlineAtLineEnd, bool raw);
// While the text holds two spaces in a row, every pair becomes one space.
void CollapseDoubleSpaces(CStringW& text);
