// Search and mark: every place a term or an expression is found gets a text-markup annotation; the
// view's text selection gets a highlight.
#include "document/AcrobatDoc.h"
#include "document/FeatureSettings.h"
#include "document/OperationScopes.h"
#include "document/PageSelection.h"
#include "foundation/ColorValue.h"
#include "foundation/Escaping.h"
#include "foundation/MachineFacts.h"
#include "foundation/ProgressPump.h"
#include "foundation/RegularExpression.h"
#include "foundation/SearchPatterns.h"
#include "foundation/StringEscaping.h"
#include "page/AcrobatPage.h"
#include "search/SearchHitCallbacks.h"
#include "search/SearchQueryFile.h"
#include "search/TextMarkup.h"
#include "search/TextSearcher.h"
#include "tools/TextSelections.h"

namespace {

// Word flags of the searches that mark text.
const ASUns16 kMarkingWordFlags = 2;
const char kSearchingText[] = "Searching document...";

// Inline options of a search item: colour, note, author, subject.
const char16_t* const kOptionPatterns[] = {u",[ ]*{color:([A-Z0-9]+)}", u",[ ]*{note:([^}]+)}",
                                           u",[ ]*{author:([^}]+)}", u",[ ]*{subject:([^}]+)}"};

// The marking terms carry their data as one comma-separated string, so a comma inside a note,
// author or subject would otherwise end its field early.
CStringW WithEscapedCommas(const CStringW& text) {
  CStringW escaped = text;
  EncodeCharAsEntityW(u',', escaped);
  return escaped;
}

// The option's value (group 1) when the item's text carries it; every occurrence is taken out of the text.
bool TakeOption(CRegularExpression& option, CStringW& work, CStringW& value) {
  // The text stays untouched when the option is missing. The patterns include the comma before the
  // brace, so "contract, {color:FF0000}" leaves "contract" with nothing dangling.
  if (!option.GetGroupW(work, 0, 1, value)) return false;
  CStringW rest;
  option.ReplaceW(u"", work, rest);
  work = rest;
  return true;
}

// Sets the author in both cases: without the user name it becomes empty, so a name from an earlier
// run does not carry over.
void SetAuthorForRun(bool userNameAsAuthor) {
  SetAnnotationAuthor(userNameAsAuthor ? CStringW(GetUserNameString()) : CStringW());
}

// The host's cancel procedure, asked once per page.
class CancelCheck {
 public:
  // The host writes m_data while m_proc is being initialised. This relies on m_data being declared
  // first: in the other order its nullptr initialiser would run afterwards and wipe the host's
  // value. Without a cancel procedure, Cancelled is always false.
  CancelCheck() : m_proc(AVAppGetCancelProc(&m_data)) {}
  bool Cancelled() const { return m_proc != nullptr && m_proc(m_data); }

 private:
  void* m_data = nullptr;
  ASCancelProc m_proc;
};

// Each page of first..last that the selection includes, with progress, a cancel check and pending
// messages dispatched before it; a cancel ends the walk.
template <typename PageWork>
void ForEachSelectedPage(ASProgressMonitor monitor, void* monitorData, const CPageSelection& selection, int first,
                         int last, PageWork work) {
  ProgressOperation progress(monitor, monitorData, last - first + 1, kSearchingText);
  const CancelCheck cancel;
  for (int p = first; p <= last; ++p) {
    if (!selection.IsPageIncluded(p)) continue;
    // Progress follows the position in the range, not the number of pages searched, so pages left
    // out by the selection still move it on. For pages 3 to 10 the total is 8, and page 5 reports
    // 2.
    progress.Step(p - first);
    // A cancel only ends the loop. The callers still end their search and return true, with the
    // hits of the pages done so far in their count.
    if (cancel.Cancelled()) break;
    PumpWaitingMessages(nullptr);
    work(p);
  }
}

}  // namespace

// Turns each item into a search term with a code string that the hit callback receives, then
// searches page by page. All terms are added before BeginSearch. True means that the search ran,
// even with no hits; the number found is in count.
bool CAcrobatDoc::SearchAndComment(const CHighlightTextArray& items, const CPageSelection& pages, bool matchCase,
                                   bool wholeWords, bool addComments, UINT& count, bool userNameAsAuthor,
                                   UINT markupKind) {
  count = 0;
  if (!m_pdDoc || items.GetSize() == 0) return false;
  CPageSelection selection(pages);
  int first = 0, last = -1;
  selection.GetPageRange(m_pdDoc, first, last);
  // A negative last page means that the selection set no end, so the walk goes to the document's
  // last page.
  if (last < 0) last = GetNumPages() - 1;
  CTextSearcher searcher;
  searcher.MatchCase = matchCase;
  searcher.WholeWords = wholeWords;
  searcher.NewlineAtLineEnd = false;
  SetAuthorForRun(userNameAsAuthor);
  CRegularExpression options[4];
  // The order is that of kOptionPatterns: index 0 is the colour, and 1 to 3 fill texts[0] to
  // texts[2] with note, author and subject.
  for (int k = 0; k < 4; ++k) options[k].CompileW(kOptionPatterns[k]);

  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    const CHighlightText& item = items[i];
    COLORREF color = static_cast<COLORREF>(item.Color);
    CStringW work = item.Text, value;
    CStringW texts[3] = {WithEscapedCommas(item.Note), CStringW(), CStringW()};  // note, author, subject
    // Inline options win over the item's own fields: a colour here replaces item.Color, and a note
    // below replaces item.Note.
    if (TakeOption(options[0], work, value)) color = ParseHexColor(CString(value));
    for (int k = 1; k < 4; ++k) {
      if (TakeOption(options[k], work, value)) texts[k - 1] = WithEscapedCommas(value);
    }
    CStringW code;
    // The code is colour, page, note, author, subject. Colour 255 with note "a" and no page gives
    // "255,-1,a,,"; on page 4 it gives "255,4,a,,". Any negative page is written as -1.
    if (item.PageNum < 0) {
      code.Format(u"%d,-1,%s,%s,%s", static_cast<int>(color), texts[0].GetString(), texts[1].GetString(),
                  texts[2].GetString());
    } else {
      code.Format(u"%d,%d,%s,%s,%s", static_cast<int>(color), item.PageNum, texts[0].GetString(),
                  texts[1].GetString(), texts[2].GetString());
    }
    // Trimmed only now, as taking the options out can leave blanks at the ends. An item made of
    // nothing but options ends up empty and is skipped.
    work.Trim();
    if (work.IsEmpty()) continue;
    CStringW existing;
    if (searcher.LookupTerm(work, existing)) {
      // The same term again: only its page joins the term's page list, newest first.
      const int comma = existing.Find(u',');
      if (comma < 0) continue;
      CStringW page;
      page.Format(u"%d;", item.PageNum);
      // The page list is the second field, so the new page goes right after the first comma:
      // "255,4,a,," with page 7 becomes "255,7;4,a,,". The repeated item's own colour, note,
      // author and subject are not used.
      existing.Insert(comma + 1, page);
      searcher.AddTerm(work, existing);
    } else {
      searcher.AddTerm(work, code);
    }
  }
  if (!searcher.BeginSearch(m_pdDoc, kMarkingWordFlags)) return false;
  ForEachSelectedPage(GetProgressMonitor(), m_pProgressClientData, selection, first, last, [&](int p) {
    // A fresh context for each page, so its Count holds that page's hits alone and can be added to
    // the total.
    CMarkupHitContext context;
    context.AddComments = addComments;
    context.Type = markupKind;
    searcher.SearchDocument(p, AddTermMarkupProc, &context);
    count += context.Count;
  });
  searcher.EndSearch();
  return true;
}

// Marks with highlights, always adds comments and leaves the author empty. When the query file
// cannot be read, hitCount stays 0.
bool CAcrobatDoc::SearchAndCommentFromFile(const CSearchQueryOptions& options, int& hitCount) {
  hitCount = 0;
  CHighlightTextArray items;
  bool matchCase = false, wholeWords = false;
  if (!ReadSearchQueryFile(options, items, matchCase, wholeWords)) return false;
  UINT count = 0;
  const bool ok = SearchAndComment(items, options.Pages, matchCase, wholeWords, true, count, false, kMarkupHighlight);
  hitCount = static_cast<int>(count);
  return ok;
}

bool CAcrobatDoc::AddTooltipButtonsForTerms(const CHighlightTextArray& terms, int firstPage, int lastPage,
                                            bool matchCase, bool wholeWords, int& hitCount) {
  hitCount = 0;
  // Both page numbers are inclusive, so first 5 with last 4 is an empty range and is refused.
  if (!m_pdDoc || terms.GetSize() == 0 || lastPage - firstPage + 1 <= 0) return false;
  if (lastPage >= GetNumPages()) lastPage = GetNumPages() - 1;
  CTextSearcher searcher;
  searcher.MatchCase = matchCase;
  searcher.WholeWords = wholeWords;
  searcher.NewlineAtLineEnd = false;
  searcher.TabsAtGaps = true;
  SetAuthorForRun(true);
  for (INT_PTR i = 0; i < terms.GetSize(); ++i) {
    CStringW text = terms[i].Text;
    text.Trim();
    // The note is handed over as it stands, without escaping commas: here it is the term's whole
    // code, not one field of a list.
    if (!text.IsEmpty()) searcher.AddTerm(text, terms[i].Note);
  }
  if (!searcher.BeginSearch(m_pdDoc, kMarkingWordFlags)) return false;
  const CPageSelection every;
  ForEachSelectedPage(GetProgressMonitor(), m_pProgressClientData, every, firstPage, lastPage, [&](int p) {
    UINT buttons = 0;
    searcher.SearchDocument(p, AddTermButtonsProc, &buttons);
    hitCount += static_cast<int>(buttons);
  });
  searcher.EndSearch();
  return true;
}

bool CAcrobatDoc::HighlightItems(const CHighlightSettings& settings, UINT& count, bool userNameAsAuthor) {
  return SearchAndComment(settings.Items, settings.Pages, settings.MatchCase, settings.MatchWholeWords,
                          settings.AddComments, count, userNameAsAuthor, static_cast<UINT>(settings.Type));
}

// Wraps the page numbers in a page selection so that a plain range takes the same path as a
// selection from the settings. The markup is always a highlight; HighlightItems is the way to
// choose another kind.
bool CAcrobatDoc::SearchAndCommentRange(const CHighlightTextArray& items, int firstPage, int lastPage,
                                        bool matchCase, bool wholeWords, bool addComments, UINT& count,
                                        bool userNameAsAuthor) {
  CPageSelection range;
  range.PageSelection = 2;
  range.PageSubset = 0;
  range.FirstPage = firstPage;
  range.LastPage = lastPage;
  range.FirstPageExpression.Empty();
  range.LastPageExpression.Empty();
  range.Valid = true;
  return SearchAndComment(items, range, matchCase, wholeWords, addComments, count, userNameAsAuthor, kMarkupHighlight);
}

bool CAcrobatDoc::HighlightRegexList(const CHighlightSettings& settings, UINT& count, bool userNameAsAuthor) {
  count = 0;
  if (!m_pdDoc || settings.Regex.IsEmpty()) return false;
  CPageSelection selection(settings.Pages);
  int first = 0, last = -1;
  selection.GetPageRange(m_pdDoc, first, last);
  if (last < 0) last = GetNumPages() - 1;
  CTextSearcher searcher;
  searcher.MatchCase = settings.MatchCase;
  searcher.WholeWords = settings.MatchWholeWords;
  searcher.NewlineAtLineEnd = false;
  searcher.FontCriteria = settings.FontFilter;
  CRegularExpressionList expressions;
  // Once the list is built, this function has to free it: each later return is preceded by
  // FreeRegexList.
  if (!BuildRegexList(expressions, settings.Regex, true, settings.MatchCase, settings.MatchWholeWords)) return false;
  CStringW code;
  // The code holds the colour alone, for example "255", without the page, note, author and subject
  // fields that SearchAndComment writes.
  code.Format(u"%d", settings.Color);
  SetAuthorForRun(userNameAsAuthor);
  if (!searcher.BeginSearch(m_pdDoc, kMarkingWordFlags)) {
    FreeRegexList(expressions);
    return false;
  }
  ForEachSelectedPage(GetProgressMonitor(), m_pProgressClientData, selection, first, last, [&](int p) {
    // SearchPage and ReleasePageWords bracket the work on a page; all expressions run between
    // them, so the words are let go page by page and not kept for the whole document.
    searcher.SearchPage(p);
    CLocationFilterArray areas;
    CAcrobatPage page;
    if (settings.UseProcessingArea && GetPage(page, p)) {
      CLocationFilter filter;
      filter.Include = true;
      // The area is given in view coordinates and is converted anew for every page, because the
      // conversion depends on the page.
      page.ViewToPageRect(settings.Area, filter.Rect);
      areas.Add(filter);
    }
    for (INT_PTR k = 0; k < expressions.GetSize(); ++k) {
      CMarkupHitContext context;
      context.AddComments = settings.AddComments;
      context.Type = static_cast<UINT>(settings.Type);
      searcher.SearchPages(true, *expressions[k], code, p, AddTermMarkupProc, areas, &context);
      count += context.Count;
    }
    searcher.ReleasePageWords(p);
  });
  searcher.EndSearch();
  FreeRegexList(expressions);
  return true;
}

bool CAcrobatDoc::HighlightViewSelection(AVDoc view, COLORREF color) {
  // The type has to be checked before the cast below, since the host returns the selection as an
  // untyped pointer whose meaning depends on that type.
  if (!view || AVDocGetSelectionType(view) != ASAtomFromString("Text")) return false;
  return HighlightTextSelect(view, static_cast<PDTextSelect>(AVDocGetSelection(view)), color);
}

bool CAcrobatDoc::HighlightTextSelect(AVDoc view, PDTextSelect selection, COLORREF color) {
  if (!m_pdDoc) return false;
  CPageTextSelectionArray quads;
  if (!GetTextSelectQuads(view, selection, quads)) return false;
  // Each quad left after merging gets its own annotation, so merging has to come before the loop.
  MergeSelectionQuads(quads);
  CColorValue value;
  value.SetFromColorRef(color);
  for (INT_PTR i = 0; i < quads.GetSize(); ++i) {
    const CPageTextSelection& q = quads[i];
    CAcrobatPage page;
    // A page that cannot be opened loses only its own marks; the other quads are still done and
    // the result is still true.
    if (!GetPage(page, q.Page)) continue;
    CFixedArray numbers;
    const ASInt16 rotate = page.GetRotate();
    if (rotate == 0 || rotate == 90 || rotate == 180 || rotate == 270) {
      // Each quad gives eight numbers: the two top corners, then the two bottom ones, left before
      // right, and h before v.
      for (const ASFixedPoint& point : {q.TopLeft, q.TopRight, q.BottomLeft, q.BottomRight}) {
        numbers.Add(point.h);
        numbers.Add(point.v);
      }
    }
    page.AddQuadMarkupAnnot("Highlight", value, numbers);
  }
  // Cleared last, since the quads are read from the selection; the caller should not use the
  // selection after this call.
  AVDocClearSelection(view, true);
  return true;
}
